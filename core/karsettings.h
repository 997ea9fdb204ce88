#ifndef KARSETTINGS_H
#define KARSETTINGS_H

#include <QObject>
#include <QSettings>
#include <QVariant>

// The program's one settings store: an INI file that both the C++ side and
// the scene read and write.  The keys, their types and defaults are the
// table of settingskeys.h.
//
// Plain Qt Core, so that every library and vynctl can keep its settings
// here.  The scene sees the table's keys as properties through a property
// map over this store (desktop/settingspropertymap.h); the parts follow
// valueChanged, which fires after every write of a key of the table,
// whoever wrote it.
class KarSettings : public QObject
{
    Q_OBJECT
public:
    explicit KarSettings(const QString& path, QObject* parent = nullptr);

    // The stored value, or defaultValue when the key is absent.  The INI
    // format hands every scalar back as a string; "true" and "false" come
    // back as real booleans so that switches written by the scene read back
    // as switches.  Everything else is returned unchanged.
    Q_INVOKABLE QVariant value(const QString& name,
                               const QVariant& defaultValue = QVariant()) const;
    Q_INVOKABLE void setValue(const QString& name, const QVariant& value);

    // The value of a key of the table in the table's type: the stored value
    // when it converts, else the default.  Nothing stored under
    // "main/language" means a first start, whose language follows the
    // locale (QLocale(), the system's unless the program sets another).
    QVariant read(const QString& key) const;

    QString fileName() const;

signals:
    // A key of the table was written: its name in the table
    // ("queueRotation") and its value as read() now gives it.
    void valueChanged(const QString& name, const QVariant& value);
    // Any key was written, of the table or not; read() already gives the
    // new value.  The parts follow the store through this rather than
    // through whoever wrote it.
    void settingChanged(const QString& key);

private:
    QSettings m_settings;
};

// The boolean reading of a stored INI text: "true" and "false" become bools,
// anything else passes through.
QVariant fromIniText(const QVariant& stored);

#endif // KARSETTINGS_H
