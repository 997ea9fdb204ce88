#ifndef VYNDEVICECONTROL_H
#define VYNDEVICECONTROL_H

#include "discovereddevice.h"
#include "linecountoption.h"
#include "queueentry.h"
#include "vynfwinfo.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

struct vyn_device_control_impl;

// The application's handle on the karaoke device.  It owns a protocol
// client of its own, pumps its private event loop from a 50 ms timer on
// the owning thread, turns each client event into a signal and
// offers one method per device command.  The device is the authority:
// commands return as soon as they are queued, and what changed arrives
// later through the signals.
class VynDeviceControl : public QObject
{
    Q_OBJECT
public:
    // Kind of the last error the client reported.  7 is not used.
    enum Error {
        NoError = 0,
        ConnectionError = 1,
        FirmwareVersionError = 2,
        FirmwareInfoError = 3,
        DatabaseRequestError = 4,
        DatabaseSyncError = 5,
        DatabaseDownloadError = 6,
        KaraokeModeError = 8,
        OtherError = 9,
        // The address cannot be used by the client; nothing was started.
        AddressError = 10,
    };
    Q_ENUM(Error)

    // The catalogue files (content.db, alternate.txt and their checksums)
    // live in dataFolder, which the caller decides: the program's data
    // folder, or a folder of a tool's or a test's own.  Throws
    // std::runtime_error when the client cannot be set up.
    explicit VynDeviceControl(const QString &dataFolder);
    ~VynDeviceControl() override;

    // Keeps the canonical dotted quad of ip (DeviceAddress::canonical), or
    // the text itself when it is no usable address.
    void setIpAddress(const QString &ip);
    QString ip() const;
    bool isIpValid() const;
    // Local address of the control connection, empty before a handshake.
    QString clientIpAddress() const;
    // The protocol client this adapter owns, for the few users that call
    // the client directly (and for tests that reach beneath the adapter).
    // It lives exactly as long as the adapter.
    vyn_client *client() const;

    // The folder given at construction, where the catalogue files live.
    QString dataFolder() const;
    QString dbFilePath() const;
    QString alternativesFilePath() const;

    // Starts talking to the device at ip().  An address the client cannot
    // use starts nothing and reports AddressError through errorOccurred.
    void connect();
    // Searches the network for devices instead of going to ip(): a lone
    // device that answers is connected to; several are reported through
    // devicesFound and none is connected until connect() with the chosen
    // address.
    void discover();
    // Leaves the device and forgets the last error.  Emits nothing.
    void disconnect();
    // 0 offline, 1 discovering, 2 connecting, 3 syncing, 4 online, 5 error.
    int state() const;

    Error error() const;
    int errorCode() const;
    QString errorDescription() const;
    VynFwInfo fwinfo() const;

    // Client error code to error kind; codes not known map to OtherError.
    static Error errorForCode(int code);
    // Translated user-facing text of an error kind; empty when there is
    // nothing worth showing to the user.
    static QString errorDescriptionFor(Error error);

    int play(int num, int key, int tempo, int melody, LineCountOption lineCount) const;
    int playLast() const;
    int playNext() const;
    int pause() const;
    int stop() const;
    int playerSetTempo(int tempo) const;
    int playerSetKey(int key) const;
    int playerSetMelody(int melody) const;
    int playerSetVolume(int volume) const;
    int fetchExtendedSongInfo() const;

    int queueSong(int num, int key, int tempo, int melody, LineCountOption lineCount,
                    bool priority) const;
    int queueModifyKey(int pos, int key) const;
    int queueModifyTempo(int pos, int tempo) const;
    int queueModifyMelody(int pos, int melody) const;
    int queueModifyLineCount(int pos, LineCountOption lineCount) const;
    int queueClear() const;
    // Moves the entry at `from` to `to` as queueMoveSteps() moves
    // between neighbours; the device reports its list after each.  Nothing
    // is sent when from equals to.  Stops at the first move that cannot be
    // sent and returns its error.
    int queueMove(int from, int to) const;
    static int queueMoveSteps(int from, int to);
    int queueDelete(int pos) const;

    int blackListFetch() const;
    int blackListStateFetch() const;
    int blackListEnable(bool enable) const;
    int blackListAdd(const std::vector<int> &numbers) const;
    int blackListRemove(const std::vector<int> &numbers) const;
    int blackListClear() const;

    int queryTopList() const;
    int querySongCounter() const;

    int bgaPlayUrl(const QString &url) const;
    int bgaStop() const;
    int bgaPause() const;
    int bgaResume() const;
    int setBgaVolume(int volume) const;

signals:
    void connectionStateChanged();
    void errorOccurred();
    void fwInfoAvailable();
    void databaseDownloadStarted();
    void databaseDownloadProgress(int current, int total);
    void queueReported(QueueEntries entries);
    void playerStateChanged(bool running, int position, int duration, int num, int key, int tempo,
                            int melody);
    void playerStateLongChanged(int num, QString title, QString artist);
    void songCounterChanged(int value);
    void topListChanged(std::vector<int> numbers);
    void blackListStateChanged(bool enabled);
    void blackListChanged(std::vector<int> numbers);
    // Several devices answered a search, in the order they answered.
    void devicesFound(DiscoveredDevices devices);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void init();
    void startUpdateTimer();
    void stopUpdateTimer();
    void processEventsFromDevice();
    void dispatch(const vyn_event &event);
    void reportError(int code);

    std::unique_ptr<vyn_device_control_impl> d;
};

Q_DECLARE_METATYPE(std::vector<int>)

#endif // VYNDEVICECONTROL_H
