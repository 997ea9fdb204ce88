#ifndef KARCONNECTION_H
#define KARCONNECTION_H

#include "messageicon.h"

#include <QHostAddress>
#include <QLocale>
#include <QObject>
#include <QString>

class KarSettings;
class MediaDB;
class VynDeviceControl;

// The connection part of the controller: folds the device adapter's
// connection events and the catalogue's open and index build into one
// application state, and reacts to device errors from one table.  It owns
// the device address: it starts from the stored one, follows the store's
// "net/ip" when the settings dialog changes it, and stores a pick or a
// search of the network.
//
// The scene, main and the window title reach the state, the address, the
// progress of a download or index build and the errors here
// ("karctrl.connection.state"); the root relays none of them.  This part's
// errorOccurred tells the errors of the device, the catalogue and the
// address; no other part of the controller reports errors, and the
// favourites, comments and playlist stores have signals of their own.
// Each is connected where it is shown (main's message box, the scene's
// announcements), none through the root.
class KarConnection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(KarConnection::State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString karIp READ karIp NOTIFY karIpChanged)

public:
    // The application's state, `KarConnection.Online` in the scene (QML
    // reaches only enumerators that start with a capital).  The numbers are
    // fixed: logs and tests read them as numbers.  Fixed underlying type:
    // the scene may write any number, which then names no state (the
    // stateName() is empty) without being undefined.
    enum State : int {
        Discovering = 0,
        Connecting = 1,
        Online = 2,
        Offline = 3,
        Error = 4,
        DatabaseDownloading = 5,
        DatabaseIndexing = 6,
        Ok = 7,
    };
    Q_ENUM(State)

    // What the controller does about one device error.
    struct DeviceErrorReaction {
        bool entersError = false;
        QString message; // empty: nothing to show
        MessageIcon icon = MessageIcon::None;
        bool restarts = false; // restart() after restartDelay()
    };
    // kind is a VynDeviceControl::Error.
    static DeviceErrorReaction reactionToDeviceError(int kind, const QString& description,
                                                     int code);

    // The oldest firmware this program can work with: 3.3.31.
    static constexpr int MinFirmwareVersion = 303031;
    // The text shown when the device address cannot be used.
    static QString invalidAddressMessage();
    // The text shown when the device's firmware is older than 3.3.31.
    static QString firmwareTooOldMessage(int major, int minor, int patch);
    KarConnection(VynDeviceControl& device, MediaDB& media, QObject* parent = nullptr);

    // Where the device address goes when it changes; may stay unset.
    void setSettings(KarSettings* settings);

    // How long after a recoverable device error the connection starts over.
    void setRestartDelay(int milliseconds);
    int restartDelay() const;

    KarConnection::State state() const;
    QString karIp() const;

    // The translated name of a state; empty for a number that names none.
    static QString stateText(int state);

public slots:
    // Called once, after the settings are set: connects to the stored
    // address, or searches the network when the stored one is empty.  An
    // address that cannot be used is told (errorOccurred) and the default
    // one is used instead.  False when not even the default one is usable.
    bool start();
    // The translated name of the current state.
    QString stateName() const;
    void setState(KarConnection::State s);
    // A valid address that differs from the current one is stored and
    // connected to; anything else is ignored.
    void setKarIp(const QString& ip);
    // Searches the network instead of going to one address, and stores an
    // empty address so that the next start searches too.  A lone device
    // that answers is connected to; several are listed (the adapter's
    // devicesFound) and the host's pick comes back through setKarIp.
    void search();
    // Hangs up, closes the catalogue and connects again.
    void restart();

signals:
    void stateChanged(KarConnection::State state);
    void errorOccurred(const QString& message, MessageIcon icon);
    void progress(int n, int total);
    void karIpChanged(const QString& ip);
    // Before the catalogue closes for a restart: the lists that read it
    // empty themselves.
    void restarting();
    // After a restart has set the state, before connecting again.
    void restarted();
    // The catalogue of the new connection is open: the lists start afresh
    // and ask the device for what they show.
    void catalogueOpened();

private slots:
    void onConnectionStateChanged();
    void onErrorOccurred();
    void onFwInfoAvailable();
    void onCatalogueOpened(bool opened);
    void onMediaIndexBuildError();
    void onMediaReady();
    void rewriteCache();

private:
    void openCatalogue();
    void prepareCatalogueOpen();
    QString indexFilePath() const;
    void dropCatalogueOpen();
    QString storedAddress() const;
    void followSetting(const QString& key);

    VynDeviceControl& m_device;
    MediaDB& m_media;
    KarSettings* m_settings = nullptr;
    QMetaObject::Connection m_settingsFollow;
    // Before start() a new stored address is only stored: start() takes it.
    bool m_started = false;
    State m_state = Offline;
    QHostAddress m_karIp;
    bool m_searching = false;
    // A catalogue open for the current connection is under way.
    bool m_opening = false;
    int m_restartDelay = 5000;
};

#endif // KARCONNECTION_H
