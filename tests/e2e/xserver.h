#ifndef XSERVER_H
#define XSERVER_H

#include <QProcess>
#include <QString>

// A virtual X server of the test's own, so that the program runs with real
// windows whose titles can be read, without touching any display of the
// machine.  The server picks a free display number itself.
class XServer
{
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb and waits until it takes connections; false when Xvfb is
    // missing or does not come up.
    bool start();
    // ":N" once started.
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

#endif // XSERVER_H
