#ifndef KARSETTINGS_H
#define KARSETTINGS_H

#include <QQmlPropertyMap>
#include <QSettings>
#include <QVariant>

// The program's one settings store: an INI file that both the C++ side and
// the scene read and write.  The keys, their types and defaults are the
// table of settingskeys.h.
//
// The scene sees every key of that table as a property of this object,
// named by the table (karsettings.reservSectionVisible): it holds the
// stored value in the table's type, or the default, and writing it stores
// the value.  So no scene file repeats a key or a default.  value() and
// setValue() by key are for the C++ side and for keys outside the table.
class KarSettings : public QQmlPropertyMap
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

    // The value of a key of the table in the table's type: the stored value
    // when it converts, else the default.  Nothing stored under
    // "main/language" means a first start, whose language follows the
    // locale (QLocale(), the system's unless the program sets another).
    QVariant read(const QString& key) const;

    QString fileName() const;

signals:
    // A key was written, from either side (the scene's properties or
    // setValue()); read() already gives the new value.  The parts follow
    // the store through this rather than through whoever wrote it.
    void settingChanged(const QString& key);

protected:
    QVariant updateValue(const QString& name, const QVariant& input) override;

private:
    QSettings m_settings;
};

// The boolean reading of a stored INI text: "true" and "false" become bools,
// anything else passes through.
QVariant fromIniText(const QVariant& stored);

#endif // KARSETTINGS_H
