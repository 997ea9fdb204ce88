#ifndef KARSETTINGS_H
#define KARSETTINGS_H

#include <QObject>
#include <QSettings>
#include <QVariant>

// The program's one settings store: an INI file that both the C++ side and
// the scene read and write.  The keys and their defaults are listed in
// settingskeys.h.
class KarSettings : public QObject
{
    Q_OBJECT
public:
    explicit KarSettings(const QString& path);

    // The stored value, or defaultValue when the key is absent.  The INI
    // format hands every scalar back as a string; "true" and "false" come
    // back as real booleans so that switches written by the scene read back
    // as switches.  Everything else is returned unchanged.
    Q_INVOKABLE QVariant value(const QString& name,
                               const QVariant& defaultValue = QVariant()) const;
    Q_INVOKABLE void setValue(const QString& name, const QVariant& value);

    QString fileName() const;

private:
    QSettings m_settings;
};

// The boolean reading of a stored INI text: "true" and "false" become bools,
// anything else passes through.
QVariant fromIniText(const QVariant& stored);

#endif // KARSETTINGS_H
