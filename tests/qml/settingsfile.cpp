/*
 * Writes defaults and chosen values into the settings store and reads keys back through it.
 */
#include "settingsfile.h"

#include "karsettings.h"
#include "settingskeys.h"

SettingsFile::SettingsFile(KarSettings& settings, const QStringList& kept, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_kept(kept)
{ }

void SettingsFile::reset(const QVariantMap& stored)
{
    // Keys without a default (the window's geometry) are the program's,
    // which no scene reads.
    for (const SettingsKeyInfo& info : settingsKeys()) {
        if (info.defaultValue.isValid() && !m_kept.contains(info.key))
            m_settings.setValue(info.key, info.defaultValue);
    }
    // Stored values go in after the defaults and skip the kept check, so any given key, kept or
    // not, ends with the given value.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        m_settings.setValue(it.key(), it.value());
}

QVariant SettingsFile::read(const QString& key) const
{
    return m_settings.read(key);
}
