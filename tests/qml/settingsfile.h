#ifndef SETTINGSFILE_H
#define SETTINGSFILE_H

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class KarSettings;

// What a scene test needs of the real settings store beyond the scene's own
// use of it ("settingsFile"): a known content before a case, and the value
// a key holds afterwards, as the program reads it.
class SettingsFile : public QObject
{
    Q_OBJECT
public:
    // The kept keys are the test setup's (the device's address): reset()
    // leaves them as they are.
    SettingsFile(KarSettings& settings, const QStringList& kept = {},
                 QObject* parent = nullptr);

    // Every key of the settings table but the kept ones back to its
    // default, then the given values by INI key ("rpanel/width": 333),
    // stored as they are: a case may store what the program has to refuse
    // ("wide").
    Q_INVOKABLE void reset(const QVariantMap& stored = QVariantMap());
    // What the program reads under an INI key: the stored value in the
    // table's type, or the default.
    Q_INVOKABLE QVariant read(const QString& key) const;

private:
    KarSettings& m_settings;
    QStringList m_kept;
};

#endif // SETTINGSFILE_H
