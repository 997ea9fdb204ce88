#ifndef PROGRAMHARNESS_H
#define PROGRAMHARNESS_H

#include "windowwatch.h"
#include "xserver.h"

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The built program and the simulated device as child processes, on a
// virtual X server of their own: a data folder per test whose settings point
// only at the simulated device, the device's log of received lines, the
// program's diagnostics and its windows as the user sees them, and the
// keyboard through xdotool.
class ProgramHarness
{
public:
    // The plain window title, shown when the program is ready.
    static const QString ReadyTitle;
    // How long a start, a download or an index build may take before a wait
    // for it counts as a failure.  Generous: the suite runs its tests side by
    // side on small machines, where a run that takes 25 s alone has been
    // seen to take more than a minute.  A settled run ends the wait at once.
    static constexpr int PatienceMs = 180000;

    // The device serves on its own loopback address, one per test program,
    // so that test programs can run side by side.
    explicit ProgramHarness(const QString& deviceAddress)
        : m_deviceAddress(deviceAddress)
    { }

    // Starts the X server and generates one catalogue of the given size for
    // every device; on failure the reason says whether to skip or fail.
    bool setUp(int songs, QString* reason, bool* skip);
    // A fresh data folder with English texts and the device's address, for
    // runs without the scene probe.
    bool newDataFolder();
    // Ends the program and the device.
    void tearDown();

    QString dataFolder() const;
    QString display() const { return m_x ? m_x->display() : QString(); }

    bool startDevice(const QStringList& args);
    // Lines of the device's log that begin with the word, so far.
    int deviceLines(const QByteArray& word) const;
    // Every line the device received so far, in order.
    QList<QByteArray> deviceLog() const;
    void sendToDevice(const QByteArray& controlLine);
    // vynctl run against the same device as a second remote, with a data
    // folder of its own: its exit code (-1 when it did not end in time) and
    // what it printed (--json records, one a line).
    int remote(const QStringList& args, QByteArray* out = nullptr);

    // Starts the program and waits until its window is up (or it ended).
    void startProgram();
    // Ends the program with a kill, as a crash or a power cut would.
    void stopProgram();
    // Ends the program as the user does: the message box, if one is up,
    // and then the window are closed.  The program's exit code, or -1 when
    // it did not end within the timeout or crashed.
    int closeProgram(int timeoutMs = 30000);
    QProcess* program() const { return m_program.get(); }
    WindowWatch* watch() const { return m_watch.get(); }
    // The program's diagnostics (standard error) of this start so far.
    QByteArray programLog();

    // Starts later runs of the program with the scene probe loaded, which
    // tells where the scene's named items are.
    void useSceneProbe() { m_sceneProbe = true; }
    // The N-th shown item of that name (top to bottom, then left to right)
    // in screen coordinates; empty when there is none.
    QRect itemRect(const QString& name, int n = 0) const;
    int itemCount(const QString& name) const;
    QString itemProperty(const QString& name, const QString& property, int n = 0) const;
    // The pointer on the item's centre, pressed once or several times.
    bool click(const QString& name, int n = 0, int clicks = 1) const;
    // Pressed on one item, moved in steps to another and let go there.
    bool drag(const QString& from, int n, const QString& to, int m = 0) const;

    bool xdotool(const QStringList& args) const;
    // What a user does: the search field has the focus; the text replaces
    // what it held and the search of the whole text has run.
    bool search(const QString& text);

private:
    QProcessEnvironment environment();
    void launchProgram();
    QByteArray askProbe(const QByteArray& question) const;

    const QString m_deviceAddress;
    std::unique_ptr<XServer> m_x;
    QTemporaryDir m_work;
    QString m_catalogue;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QProcess> m_device;
    std::unique_ptr<QProcess> m_program;
    std::unique_ptr<WindowWatch> m_watch;
    QByteArray m_log;
    int m_runs = 0;
    bool m_sceneProbe = false;
};

#endif // PROGRAMHARNESS_H
