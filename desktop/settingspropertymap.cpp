/*
 * Keeps a QML property map in step with the settings store. The constructor fills one property per
 * table key from the store and then follows the store's change signal. A write from the scene
 * passes through updateValue() into the store.
 */
#include "settingspropertymap.h"

#include "karsettings.h"
#include "settingskeys.h"

SettingsPropertyMap::SettingsPropertyMap(KarSettings& settings, QObject* parent)
    : QQmlPropertyMap(this, parent)
    , m_settings(settings)
{
    // Filling every table key before the connect below means each name already exists when the
    // store first reports a change.
    for (const SettingsKeyInfo& info : settingsKeys())
        insert(info.name, m_settings.read(info.key));
    // Writes from the C++ side (the parts, the settings dialog) show in the
    // scene at once.
    connect(&m_settings, &KarSettings::valueChanged, this, &SettingsPropertyMap::follow);
}

QVariant SettingsPropertyMap::value(const QString& name, const QVariant& defaultValue) const
{
    return m_settings.value(name, defaultValue);
}

void SettingsPropertyMap::setValue(const QString& name, const QVariant& value)
{
    m_settings.setValue(name, value);
}

QVariant SettingsPropertyMap::updateValue(const QString& name, const QVariant& input)
{
    const SettingsKeyInfo* info = settingsKeyByName(name);
    if (!info)
        return input;
    // Marking the name makes follow() skip the store's echo of this same write. The property then
    // takes the value read back from the store, in the table's type, rather than the raw input.
    m_writing = name;
    m_settings.setValue(info->key, input);
    m_writing.clear();
    return m_settings.read(info->key);
}

void SettingsPropertyMap::follow(const QString& name, const QVariant& value)
{
    if (name != m_writing)
        insert(name, value);
}
