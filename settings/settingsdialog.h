#ifndef SETTINGSDIALOG_H
#define SETTINGSDIALOG_H

#include <QDialog>

class KarSettings;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The user settings.  Every choice is written to the settings store at
// once, and the controller and the scene follow the store; the dialog in
// turn shows whatever the store holds, whoever wrote it.  The notify
// signals tell of the choices as well.  The theme changes at once; the
// language only at the next start, which the restart notice tells the user.
class SettingsDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString ipAddress READ ipAddress WRITE setIpAddress NOTIFY ipAddressChanged)
    Q_PROPERTY(bool capitalizeArtistNames READ capitalizeArtistNames WRITE setCapitalizeArtistNames
                   NOTIFY capitalizeArtistNamesChanged)
    Q_PROPERTY(int melodyLevel READ melodyLevel WRITE setMelodyLevel NOTIFY melodyLevelChanged)
    Q_PROPERTY(bool rankByPopularity READ rankByPopularity WRITE setRankByPopularity NOTIFY
                   rankByPopularityChanged)
    Q_PROPERTY(int language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY themeChanged)

public:
    explicit SettingsDialog(KarSettings &settings);

    QString ipAddress() const;
    bool capitalizeArtistNames() const;
    int melodyLevel() const;
    bool rankByPopularity() const;
    int language() const;
    QString theme() const;

public slots:
    void setIpAddress(const QString &value);
    void setCapitalizeArtistNames(bool value);
    void setMelodyLevel(int value);
    void setRankByPopularity(bool value);
    void setLanguage(int value);
    void setTheme(const QString &value);

signals:
    void ipAddressChanged(QString value);
    void capitalizeArtistNamesChanged(bool value);
    void melodyLevelChanged(int value);
    void rankByPopularityChanged(bool value);
    void languageChanged(int value);
    void themeChanged(QString value);

private:
    void buildLayout();
    void connectWidgets();
    // Shows the stored value of a key (all the dialog's keys when empty)
    // without taking it for a choice.
    void load(const QString &key = QString());
    void store(const char *key, const QVariant &value);
    void showRestartNotice();

    KarSettings &m_settings;
    QLineEdit *m_ipEdit;
    QCheckBox *m_capitalizeCheck;
    QComboBox *m_melodyCombo;
    QCheckBox *m_popularityCheck;
    QButtonGroup *m_languageGroup;
    QComboBox *m_themeCombo;
    QLabel *m_restartNotice;
};

#endif // SETTINGSDIALOG_H
