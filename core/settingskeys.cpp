/*
 * Holds the settings table as one static vector, built on the first call to settingsKeys(), and
 * looks rows up in it by a linear scan. The lookups return pointers into that vector, which lives
 * until the program ends, so callers may keep them. The table never changes after it is built.
 */
#include "settingskeys.h"

#include "languages.h"

#include <QRect>

const QVector<SettingsKeyInfo>& settingsKeys()
{
    using S = SettingsKeyInfo;
    // Each row gives, in order, the INI key, the scene's property name, the QMetaType id and the
    // default. Language stores the enumeration number of QLocale::Russian as an unsigned value.
    // Geometry has an invalid default, so read() gives an invalid QVariant for it until a
    // rectangle has been written.
    static const QVector<SettingsKeyInfo> table = {
        S{QString::fromLatin1(SettingsKey::Language), QStringLiteral("language"), QMetaType::UInt,
          QVariant(AppLanguage::Russian)},
        S{QString::fromLatin1(SettingsKey::Theme), QStringLiteral("theme"), QMetaType::QString,
          QVariant(QStringLiteral("white"))},
        S{QString::fromLatin1(SettingsKey::Geometry), QStringLiteral("geometry"), QMetaType::QRect,
          QVariant()},
        S{QString::fromLatin1(SettingsKey::WindowState), QStringLiteral("windowState"),
          QMetaType::Int, QVariant(0)},
        S{QString::fromLatin1(SettingsKey::DeviceIp), QStringLiteral("deviceIp"),
          QMetaType::QString, QVariant(QString::fromLatin1(DefaultDeviceIp))},
        S{QString::fromLatin1(SettingsKey::MelodyLevel), QStringLiteral("melodyLevel"), QMetaType::Int,
          QVariant(0)},
        S{QString::fromLatin1(SettingsKey::CapitalizeArtists), QStringLiteral("capitalizeArtists"),
          QMetaType::Bool, QVariant(true)},
        S{QString::fromLatin1(SettingsKey::FavouriteSectionVisible),
          QStringLiteral("favouriteSectionVisible"), QMetaType::Bool, QVariant(true)},
        S{QString::fromLatin1(SettingsKey::SongViewSortBy), QStringLiteral("songViewSortBy"),
          QMetaType::Int, QVariant(0)},
        S{QString::fromLatin1(SettingsKey::QueueSectionVisible),
          QStringLiteral("queueSectionVisible"), QMetaType::Bool, QVariant(true)},
        S{QString::fromLatin1(SettingsKey::BlacklistSectionVisible),
          QStringLiteral("blacklistSectionVisible"), QMetaType::Bool, QVariant(false)},
        S{QString::fromLatin1(SettingsKey::BlacklistSortBy), QStringLiteral("blacklistSortBy"),
          QMetaType::Int, QVariant(0)},
        S{QString::fromLatin1(SettingsKey::Top100SectionVisible),
          QStringLiteral("top100SectionVisible"), QMetaType::Bool, QVariant(true)},
        S{QString::fromLatin1(SettingsKey::BackgroundAudioSectionVisible),
          QStringLiteral("backgroundAudioSectionVisible"), QMetaType::Bool, QVariant(true)},
        S{QString::fromLatin1(SettingsKey::BackgroundAudioRandom), QStringLiteral("backgroundAudioRandom"),
          QMetaType::Bool, QVariant(false)},
        S{QString::fromLatin1(SettingsKey::BackgroundAudioVolume), QStringLiteral("backgroundAudioVolume"),
          QMetaType::Int, QVariant(50)},
        // The right-hand panel's minimum width.
        S{QString::fromLatin1(SettingsKey::RightPanelWidth), QStringLiteral("rightPanelWidth"),
          QMetaType::Int, QVariant(290)},
        S{QString::fromLatin1(SettingsKey::RequestsSectionVisible),
          QStringLiteral("requestsSectionVisible"), QMetaType::Bool, QVariant(false)},
        // Guests' requests are off until the host switches them on; the
        // room code is made then.
        S{QString::fromLatin1(SettingsKey::GuestsEnabled), QStringLiteral("guestsEnabled"),
          QMetaType::Bool, QVariant(false)},
        S{QString::fromLatin1(SettingsKey::GuestsListen), QStringLiteral("guestsListen"),
          QMetaType::QString, QVariant(QString::fromLatin1(DefaultGuestsListen))},
        S{QString::fromLatin1(SettingsKey::GuestsCode), QStringLiteral("guestsCode"),
          QMetaType::QString, QVariant(QString())},
        // The singer field keeps the last name typed, since one singer
        // often queues several songs in a row.
        S{QString::fromLatin1(SettingsKey::QueueRotation), QStringLiteral("queueRotation"),
          QMetaType::Bool, QVariant(false)},
        S{QString::fromLatin1(SettingsKey::QueueLastSinger), QStringLiteral("queueLastSinger"),
          QMetaType::QString, QVariant(QString())},
        // Equal hits of a word search come in the order of how much people
        // sing them, not only by title.
        S{QString::fromLatin1(SettingsKey::SearchPopularity), QStringLiteral("searchPopularity"),
          QMetaType::Bool, QVariant(true)},
    };
    return table;
}

const SettingsKeyInfo* settingsKeyInfo(const QString& key)
{
    // The comparison is exact and case-sensitive, so "Main/Language" is unknown and gets a null
    // result; read() and setValue() both run this scan on every call.
    for (const SettingsKeyInfo& info : settingsKeys()) {
        if (info.key == key)
            return &info;
    }
    // An unknown key ends here; read() then treats it as outside the table and returns value() as
    // stored.
    return nullptr;
}

const SettingsKeyInfo* settingsKeyByName(const QString& name)
{
    // Looks up by the scene's column instead: "queueRotation" finds the row of "queue/rotation".
    for (const SettingsKeyInfo& info : settingsKeys()) {
        if (info.name == name)
            return &info;
    }
    return nullptr;
}

QVariant settingsDefault(const QString& key)
{
    const SettingsKeyInfo* info = settingsKeyInfo(key);
    return info ? info->defaultValue : QVariant();
}
