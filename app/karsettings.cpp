/*
 * Wraps one INI-format QSettings: a read gives the caller's default for an absent key and turns
 * stored "true" or "false" text into a boolean, while a write goes straight to the store.
 */
#include "karsettings.h"

KarSettings::KarSettings(const QString& path)
    : QObject(nullptr)
    , m_settings(path, QSettings::IniFormat)
{
}

QVariant KarSettings::value(const QString& name, const QVariant& defaultValue) const
{
    // An absent key skips the conversion entirely.
    if (!m_settings.contains(name))
        return defaultValue;
    return fromIniText(m_settings.value(name));
}

void KarSettings::setValue(const QString& name, const QVariant& value)
{
    m_settings.setValue(name, value);
}

QString KarSettings::fileName() const
{
    return m_settings.fileName();
}

QVariant fromIniText(const QVariant& stored)
{
    // Only strings are examined, and the match is exact: "True" stays a string.
    if (stored.type() != QVariant::String)
        return stored;
    const QString text = stored.toString();
    if (text == QLatin1String("true"))
        return QVariant(true);
    if (text == QLatin1String("false"))
        return QVariant(false);
    return stored;
}
