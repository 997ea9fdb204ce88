#ifndef SETTINGSPROPERTYMAP_H
#define SETTINGSPROPERTYMAP_H

#include <QQmlPropertyMap>

class KarSettings;

// The scene's view of the settings store: every key of the settings table
// is a property named by the table (karsettings.queueSectionVisible).  It
// holds the stored value in the table's type, or the default, and writing
// it stores the value.  So no scene file repeats a key or a default.
// value() and setValue() by key reach keys outside the table.
class SettingsPropertyMap : public QQmlPropertyMap
{
    Q_OBJECT
public:
    explicit SettingsPropertyMap(KarSettings& settings, QObject* parent = nullptr);

    Q_INVOKABLE QVariant value(const QString& name,
                               const QVariant& defaultValue = QVariant()) const;
    Q_INVOKABLE void setValue(const QString& name, const QVariant& value);

protected:
    QVariant updateValue(const QString& name, const QVariant& input) override;

private:
    void follow(const QString& name, const QVariant& value);

    KarSettings& m_settings;
    // The property the scene is writing now: the store's echo of that write
    // is the value updateValue() returns, so it is not inserted twice.
    QString m_writing;
};

#endif // SETTINGSPROPERTYMAP_H
