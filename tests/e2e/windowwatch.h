#ifndef WINDOWWATCH_H
#define WINDOWWATCH_H

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <memory>

// Follows the program's windows on an X display from the outside, the way a
// user sees them: every title of the main window over time, and whether the
// message box (the program's one dialog window) is up.
class WindowWatch : public QObject
{
    Q_OBJECT
public:
    struct Title {
        qint64 ms; // since start()
        QString text;
    };

    explicit WindowWatch(const QString& display, QObject* parent = nullptr);
    ~WindowWatch() override;

    void start();
    void stop();

    // Main window titles in the order they were set, each change once.
    const QVector<Title>& titles() const { return m_titles; }
    QString title() const { return m_titles.isEmpty() ? QString() : m_titles.last().text; }
    QStringList titleTexts() const;
    // When the title first matched the pattern at or after fromMs; -1 if never.
    qint64 titleSeenAt(const QString& pattern, qint64 fromMs = 0) const;

    // How many times the message box came up (hidden, then shown).
    int boxesShown() const { return m_boxesShown; }
    bool boxVisible() const { return m_boxVisible; }
    qint64 firstBoxMs() const { return m_firstBoxMs; }
    qint64 elapsed() const { return m_clock.elapsed(); }
    // X id of the main window, empty until it is seen.
    QString mainWindow() const { return m_main; }
    // X ids of the message boxes seen so far, shown or hidden now.
    QStringList dialogs() const { return QStringList(m_dialogs.begin(), m_dialogs.end()); }

private:
    void poll();
    QStringList run(const QStringList& args) const;
    void watchTitle(const QString& window);
    void readTitles();

    QString m_display;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QSet<QString> m_known;
    QSet<QString> m_dialogs;
    QString m_main;
    // xprop -spy prints the title every time the program sets it.
    std::unique_ptr<QProcess> m_spy;
    QByteArray m_spyBuffer;
    QVector<Title> m_titles;
    int m_boxesShown = 0;
    bool m_boxVisible = false;
    qint64 m_firstBoxMs = -1;
};

#endif // WINDOWWATCH_H
