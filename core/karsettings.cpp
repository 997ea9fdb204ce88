/*
 * Keeps the settings in one INI file through QSettings and reads them two ways. value() returns
 * what is stored, with only "true" and "false" turned into booleans. read() checks a key of the
 * table against its type and falls back to the table's default. setValue() writes first and
 * signals after, so any listener that calls read() sees the new value.
 */
#include "karsettings.h"

#include "languages.h"
#include "settingskeys.h"

#include <QLocale>

KarSettings::KarSettings(const QString& path, QObject* parent)
    : QObject(parent)
    , m_settings(path, QSettings::IniFormat)
{
}

QVariant KarSettings::value(const QString& name, const QVariant& defaultValue) const
{
    if (!m_settings.contains(name))
        return defaultValue;
    return fromIniText(m_settings.value(name));
}

void KarSettings::setValue(const QString& name, const QVariant& value)
{
    m_settings.setValue(name, value);
    // The scene's property of that key and the parts follow every write.
    if (const SettingsKeyInfo* info = settingsKeyInfo(name))
        emit valueChanged(info->name, read(name));
    emit settingChanged(name);
}

QVariant KarSettings::read(const QString& key) const
{
    const SettingsKeyInfo* info = settingsKeyInfo(key);
    if (!info)
        return value(key);
    if (!m_settings.contains(key)) {
        if (key == QLatin1String(SettingsKey::Language))
            return QVariant(AppLanguage::forLocale(QLocale()));
        return info->defaultValue;
    }
    QVariant stored = fromIniText(m_settings.value(key));
    // A text such as "abc" converts to 0 without complaint; only a real
    // number, switch or rectangle counts.
    if (info->type == QMetaType::Bool && stored.type() != QVariant::Bool)
        return info->defaultValue;
    // Integers are tried as a 64-bit number first so that a negative text for an unsigned key is
    // caught: "-3" under "main/language" converts to -3 with ok set, and the default comes back
    // instead.
    if (info->type == QMetaType::Int || info->type == QMetaType::UInt) {
        bool ok = false;
        const qlonglong number = stored.toLongLong(&ok);
        if (!ok || (info->type == QMetaType::UInt && number < 0))
            return info->defaultValue;
    }
    if (!stored.convert(info->type))
        return info->defaultValue;
    return stored;
}

QString KarSettings::fileName() const
{
    return m_settings.fileName();
}

QVariant fromIniText(const QVariant& stored)
{
    if (stored.type() != QVariant::String)
        return stored;
    const QString text = stored.toString();
    // Only the exact lower-case texts match; "True" stays a string, which read() then refuses for
    // a switch.
    if (text == QLatin1String("true"))
        return QVariant(true);
    if (text == QLatin1String("false"))
        return QVariant(false);
    return stored;
}
