#ifndef VYNCTLSESSION_H
#define VYNCTLSESSION_H

#include "vyndevicecontrol.h"
#include "vynctloptions.h"
#include "vynctlrecord.h"

#include <QObject>
#include <QTextStream>

#include <functional>
#include <memory>

// Exit codes of vynctl.
enum VynCtlExit {
    ExitOk = 0,
    ExitDeviceError = 1,
    ExitBadArgument = 2,
    ExitUnreachable = 3,
    ExitFirmwareRefused = 4,
    ExitSyncFailed = 5,
    ExitNotKaraokeMode = 6,
    ExitLocalProblem = 7,
    // The data folder is the one a running program holds.
    ExitFolderInUse = 8,
};

// One run of vynctl: reach the device, carry out one command, report.
// Everything happens on the main thread; waiting spins the event loop so
// that the adapter's pump keeps turning.
class VynCtlSession : public QObject
{
    Q_OBJECT
public:
    explicit VynCtlSession(const VynCtlOptions &options);
    ~VynCtlSession() override;

    int run();

private:
    void watchDevice();
    void attachEventPrinter();
    bool reachDevice();
    bool firmwareTooOld(const VynFwInfo &fw) const;
    int runCommand();

    int status();
    int sync();
    int events();
    int play();
    int reserve();
    int queue();
    int sendAndShowQueue(int result);
    int sendAndConfirm(int result, const QString &what);
    int blacklist();
    int top();
    int counter();

    // Spins the event loop until done() holds, the device failed, the user
    // interrupted or the time-out passed.  Returns done().
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    // Runs the event loop until stop() holds (looked at every few
    // milliseconds) or timeoutMs has passed (never when negative), asleep in
    // between.
    void runUntil(const std::function<bool()> &stop, int timeoutMs);
    // Waits until the device has answered a counter request sent after
    // every earlier command: the device answers in order, so everything it
    // had to say about those commands has arrived by then.
    bool settle();

    void print(const VynCtlRecord &record);
    int fail(int exitCode, const QString &message);
    int failFromDeviceError();
    int commandResult(int result, const QString &what);

    void onErrorOccurred();
    void drawProgress(int current, int total);

    VynCtlOptions o;
    std::unique_ptr<VynDeviceControl> device;
    QTextStream out;
    QTextStream err;

    bool online = false;
    bool deviceFailed = false; // an error that ends the session
    int deviceErrors = 0;      // errors the device reported about commands
    int counterReplies = 0;
    int lastCounter = 0;
    bool firmwareRefused = false;
    bool downloadStarted = false;
    int downloadedBytes = 0;
    int queueReports = 0;
    QueueEntries lastQueue;
    bool topSeen = false;
    std::vector<int> lastTop;
    bool blackListSeen = false;
    std::vector<int> lastBlackList;
    bool blackListStateSeen = false;
    bool blackListEnabled = false;
    int eventsPrinted = 0;
    bool progressOnTerminal = false;
};

#endif // VYNCTLSESSION_H
