#ifndef SINGLEAPPLICATION_H
#define SINGLEAPPLICATION_H

#include <QApplication>
#include <QPointer>
#include <QSharedMemory>

class KarSettings;
class QWindow;

// The application object.  Only one copy of the program runs at a time: the
// first one creates a small shared memory segment named by the key and
// polls it once a second; a later copy finds the segment, leaves a message
// in it and exits, and the first one then brings its window to the front.
//
// Segment layout: byte 0 is "0" (no message) or "1" (a message follows),
// then the message in UTF-8 and a zero byte, as far as the segment reaches.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(int& argc, char** argv, const QString& key);

    bool isRunning() const;
    bool sendMessage(const QString& text);
    void setSettings(KarSettings* settings);
    void setActivationWindow(QWindow* window, bool activateOnMessage = true);
    QWindow* activationWindow() const;

    Q_INVOKABLE void setCursorShape(int shape);

    // How often the first instance looks for a message.
    static constexpr int PollInterval = 1000;

signals:
    void messageAvailable(const QString& message);

public slots:
    bool checkForMessage();
    void activateWindow();
    bool isMaximized();
    void centerWindow();

private:
    static void removeAbandonedSegment(const QString& key);
    void writeSegment(const QByteArray& content);

    bool m_running = false;
    QSharedMemory m_sharedMemory;
    QPointer<QWindow> m_window;
    KarSettings* m_settings = nullptr;
};

#endif // SINGLEAPPLICATION_H
