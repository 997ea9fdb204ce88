#ifndef KARCTRL_H
#define KARCTRL_H

#include "reservesongparameters.h"

#include <QHostAddress>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

#include "catalogueapi.h"

class KarSettings;
class MediaDB;
class ReserveListModel;
class SongModel;
class SongModelItem;
class VynDeviceControl;

// The controller between the scene and the rest of the program.  It owns the
// device adapter and the catalogue adapter, feeds the three list models and
// folds the device's connection events into one application state that the
// window title and the scene follow.
//
// The device is the authority: commands are sent and forgotten, and what
// the scene shows changes only when the device reports back.
class KarCtrl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString karIp READ karIp WRITE setKarIp NOTIFY karIpChanged)
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool capitalizeArtists READ capitalizeArtists WRITE setCapitalizeArtists
                   NOTIFY capitalizeArtistsChanged)
    Q_PROPERTY(PlayerState playerState READ playerState NOTIFY playerStateChanged)
    Q_PROPERTY(int songCounter READ songCounter NOTIFY songCounterChanged)
    Q_PROPERTY(QString lastSongDate READ lastSongDate NOTIFY lastSongDateChanged)
    Q_PROPERTY(int totalReserveListDuration READ totalReserveListDuration
                   NOTIFY totalReserveListDurationChanged)

public:
    // Fixed underlying type: the scene may write any number, which then
    // names no state (stateName() is empty) without being undefined.
    enum State : int {
        discovering = 0,
        connecting = 1,
        online = 2,
        offline = 3,
        error = 4,
        databaseDownloading = 5,
        databaseIndexing = 6,
        ok = 7,
    };
    Q_ENUM(State)

    enum PlayerState : int {
        Idle = 0,
        Playing = 1,
        Paused = 2,
    };
    Q_ENUM(PlayerState)

    // Title and artist of a playing song that the catalogue does not hold,
    // as the device's long player state gives them.
    struct UserSongInfo {
        QString title;
        QString artist;
    };

    // What the controller does about one device error.
    struct DeviceErrorReaction {
        bool entersError = false;
        QString message; // empty: nothing to show
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool restarts = false; // restart() after restartDelay()
    };
    // kind is a VynDeviceControl::Error.
    static DeviceErrorReaction reactionToDeviceError(int kind, const QString& description,
                                                     int code);

    // The oldest firmware this program can work with: 3.3.31.
    static constexpr int MinFirmwareVersion = 303031;
    static constexpr int FirmwareTooOldCode = 116;
    static constexpr int DatabaseErrorCode = 112;
    static constexpr int InvalidAddressCode = 113;

    explicit KarCtrl(QObject* parent = nullptr);
    ~KarCtrl() override;

    // Accessors for main; the scene reaches the models as context properties.
    SongModel* songModel() const;
    ReserveListModel* reserveModel() const;
    SongModel* blackListModel() const;
    VynDeviceControl* device() const;
    void setSettings(KarSettings* settings);

    // How long after a recoverable device error the connection starts over.
    void setRestartDelay(int milliseconds);
    int restartDelay() const;

    State state() const;
    QString karIp() const;
    int volume() const;
    bool capitalizeArtists() const;
    PlayerState playerState() const;
    int songCounter() const;
    QString lastSongDate() const;
    int totalReserveListDuration() const;

    // The current song's catalogue record, null before the first report.
    const vyn_song_info_t* currentSong() const;
    ReserveSongParameters currentParameters() const;

    void setPlayerState(PlayerState ps);

    // The comments import: reads "number;comment" lines from an older
    // comments file and emits importComments.  The program knows no place
    // for such a file, so start() imports nothing.
    void syncOldComments(const QString& path);

    // The one formatter of error texts shown to the user.
    static QString formatErrorMessage(const QString& message, int code);
    // The text shown when the device address cannot be used.
    static QString invalidAddressMessage();
    // The text shown when the device's firmware is older than 3.3.31.
    static QString firmwareTooOldMessage(int major, int minor, int patch);
    // "MMMM yyyy" of year * 100 + month in capitals; empty when there is none.
    static QString lastSongDateText(int yearMonth);

public slots:
    // Called once by main after the scene has loaded.  False when there is
    // no usable device address at all.
    bool start();
    void restart();
    void setKarIp(const QString& ip);
    QString stateName() const;
    void setState(State s);

    void play(int num, int key, int tempo, int melody, int lineCount);
    void playOrReserv(int num, uint songopts, int lineCount);
    void playLast();
    void next();
    void rewind();
    void pause();
    void stop();
    void reserv(int num, int key, int tempo, int melody, int lineCount, bool priority = false);
    void priorityReserv(int num, int key, int tempo, int melody, int lineCount);
    void modifyReserveTempo(int pos, int tempo);
    void modifyReserveKey(int pos, int key);
    void modifyReserveMelody(int pos, int melody);
    void modifyReserveLineCount(int pos, int lc);
    void reservMoveUp(int pos);
    void reservMoveDown(int pos);
    void reservRemove(int pos);
    void reservClear();
    int reservCount() const;
    void toneUp();
    void toneDown();
    void tempUp();
    void tempDown();
    void melodyUp();
    void melodyDown();
    void volumeUp();
    void volumeDown();
    void setVolume(int v);
    void setCapitalizeArtists(bool v);

    void search(const QString& text, uint flags);
    QVariantMap songMapByNum(int num);
    void blacklistAdd(int num);
    void blacklistRemove(int num);
    void blacklistClear();
    void blacklistAddSearchResult();
    void blacklistSort(uint flags);
    void blacklistSort();
    bool blackListState() const;
    void setBlackListState(bool enabled);
    bool confirm(const QString& question);
    QVariantMap askForUserName(const QString& question);

signals:
    void stateChanged(KarCtrl::State ks);
    void errorOccurred(const QString& message, QMessageBox::Icon icon);
    void progress(int n, int total);
    void karIpChanged(const QString& ip);
    void playerStateChanged(KarCtrl::PlayerState ps);
    void volumeChanged(int volume);
    void capitalizeArtistsChanged(bool capitalize);
    void blackListStateChanged(bool enabled);
    void playerSongChanged(int number, const QString& artist, const QString& title);
    void playerPositionChanged(int pos, int duration);
    void playerOptionChanged(const QVariantMap& options);
    void importComments(const QVariantMap& comments);
    void searchResultChanged(int available, int total);
    void reservChanged();
    void topSongsListChanged(const QVariantList& items);
    void songCounterChanged(int value);
    void lastSongDateChanged(const QString& value);
    void totalReserveListDurationChanged(int value);

private slots:
    void onConnectionStateChanged();
    void onErrorOccurred();
    void onFwInfoAvailable();
    void onDatabaseDownloadStarted();
    void onMediaIndexBuildError();
    void onReserveListChanged(const ReserveSongParametersContainer& reserve);
    void onPlayerStateChanged(bool running, int position, int duration, int num, int key,
                              int tempo, int melody);
    void onPlayerStateLongChanged(int num, const QString& title, const QString& artist);
    void onSongCounterChanged(int value);
    void onBlackListStateChanged(bool enabled);
    void onMediaReady();
    void rewriteCache();
    void onTopListChanged(const std::vector<int>& numbers);
    void onBlackListChanged(const std::vector<int>& numbers);
    void repeatSearch();
    void onCatalogueClosing();
    void onCatalogueOpened();

private:
    void openCatalogue();
    void rebuildFullModel();
    void sendBlacklist();
    void syncOldComments();
    // Reserve list commands and sound steps are for state ok only.
    bool acceptsListEdits() const;
    void logModifyResult(int result) const;
    void stepSound(void (SongModelItem::*step)(), int (VynDeviceControl::*send)(int) const,
                   int (SongModelItem::*value)() const);
    QVariantMap songMap(const vyn_song_info_t* song) const;

    State m_state = offline;
    PlayerState m_playerState = Idle;
    ReserveSongParameters m_currentParameters;
    const vyn_song_info_t* m_currentSong = nullptr;
    bool m_blackListEnabled = false;
    int m_volume = 0;
    bool m_capitalizeArtists = false;
    int m_songCounter = 0;
    QHostAddress m_karIp;
    QString m_lastSearchText;
    quint32 m_lastSearchFlags = VYN_SEARCH_ALL;
    std::unique_ptr<VynDeviceControl> m_device;
    std::unique_ptr<MediaDB> m_media;
    SongModel* m_fullModel = nullptr;
    ReserveListModel* m_reserveModel = nullptr;
    SongModel* m_blackListModel = nullptr;
    KarSettings* m_settings = nullptr;
    QString m_lastSongDate;
    std::optional<UserSongInfo> m_userSongInfo;
    int m_restartDelay = 5000;
};

#endif // KARCTRL_H
