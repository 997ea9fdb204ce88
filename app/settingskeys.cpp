/*
 * Holds the fixed table of settings keys with their defaults, built once on first use, and finds
 * one key's default by scanning that table.
 */
#include "settingskeys.h"

const QVector<SettingsKeyInfo>& settingsKeys()
{
    // A function-local static, so it is built on the first call, lives until exit, and every
    // caller gets the same entries in the same order; an invalid QVariant, as for the geometry
    // key, means the key has no default.
    static const QVector<SettingsKeyInfo> table = {
        {QString::fromLatin1(SettingsKey::Language), QVariant(LanguageRussian)},
        {QString::fromLatin1(SettingsKey::Theme), QVariant(QStringLiteral("white"))},
        {QString::fromLatin1(SettingsKey::Geometry), QVariant()},
        {QString::fromLatin1(SettingsKey::WindowState), QVariant(0)},
        {QString::fromLatin1(SettingsKey::DeviceIp),
         QVariant(QString::fromLatin1(DefaultDeviceIp))},
        {QString::fromLatin1(SettingsKey::Volume), QVariant(0)},
        {QString::fromLatin1(SettingsKey::CapitalizeArtists), QVariant(true)},
        {QString::fromLatin1(SettingsKey::FavouriteSectionVisible), QVariant(true)},
        {QString::fromLatin1(SettingsKey::SongViewSortBy), QVariant(0)},
        {QString::fromLatin1(SettingsKey::ReservSectionVisible), QVariant(true)},
        {QString::fromLatin1(SettingsKey::BlacklistSectionVisible), QVariant(false)},
        {QString::fromLatin1(SettingsKey::BlacklistSortBy), QVariant(0)},
        {QString::fromLatin1(SettingsKey::Top100SectionVisible), QVariant(true)},
        {QString::fromLatin1(SettingsKey::MulticastSectionVisible), QVariant(true)},
        {QString::fromLatin1(SettingsKey::MulticastRandom), QVariant(false)},
        {QString::fromLatin1(SettingsKey::MulticastVolume), QVariant(50)},
        // The right-hand panel's minimum width.
        {QString::fromLatin1(SettingsKey::RightPanelWidth), QVariant(290)},
    };
    return table;
}

QVariant settingsDefault(const QString& key)
{
    // A linear scan of the 17 entries with case-sensitive comparison; the first match wins, so a
    // key listed twice would give its earlier default.
    for (const SettingsKeyInfo& info : settingsKeys()) {
        if (info.key == key)
            return info.defaultValue;
    }
    // An unknown key gives an invalid QVariant, as the geometry key does, so a caller cannot tell
    // the two apart from the result.
    return QVariant();
}
