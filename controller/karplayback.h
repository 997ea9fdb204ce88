#ifndef KARPLAYBACK_H
#define KARPLAYBACK_H

#include "reservesongparameters.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "catalogueapi.h"

class KarConnection;
class MediaDB;
class PlayerStatus;
class ReserveListModel;
class ReserveUndo;
class SongModelItem;
class VynDeviceControl;

// The playback part of the controller: the commands that start, stop and
// adjust songs on the device, the commands on its reserve list, and the
// device's reports about the playing song, the reserve list and the song
// counter, which feed the player view and the reserve list model.  Every
// reserve list edit sent from here is noted in its ReserveUndo, so that the
// host can take it back.
class KarPlayback : public QObject
{
    Q_OBJECT
    Q_PROPERTY(KarPlayback::PlayerState playerState READ playerState NOTIFY playerStateChanged)
    Q_PROPERTY(int songCounter READ songCounter NOTIFY songCounterChanged)
    Q_PROPERTY(int totalReserveListDuration READ totalReserveListDuration NOTIFY
                   totalReserveListDurationChanged)
    Q_PROPERTY(ReserveUndo* undo READ undo CONSTANT)
    Q_PROPERTY(PlayerStatus* status READ status CONSTANT)

public:
    // What the device's player is doing.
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

    // Reserve list commands and sound steps wait for the connection's
    // state ok.
    KarPlayback(VynDeviceControl& device, MediaDB& media, const KarConnection& connection,
                QObject* parent = nullptr);
    ~KarPlayback() override;

    ReserveListModel* reserveModel() const;
    // Whether reserve list commands go out now; the connection's
    // stateChanged tells when this changes.
    bool acceptsListEdits() const;
    const KarConnection& connection() const { return m_connection; }
    // The undo and redo steps of the reserve list edits sent from here.
    ReserveUndo* undo() const;
    // What the player panel shows and what its play button does.
    PlayerStatus* status() const;
    KarPlayback::PlayerState playerState() const;
    int songCounter() const;
    int totalReserveListDuration() const;
    // The current song's catalogue record, null before the first report.
    const vyn_song_info_t* currentSong() const;
    ReserveSongParameters currentParameters() const;

    void setPlayerState(KarPlayback::PlayerState ps);

    // Told of every song queued from here once the device took the command,
    // so that every way of queueing names its singer: `singer` is the one
    // the caller named (null: the window's current singer), `placed` when
    // the song went to the front rather than the end.
    using QueueHook = std::function<void(int num, const QString* singer, bool placed)>;
    void setQueueHook(QueueHook hook) { m_queueHook = std::move(hook); }
    // Queues a song at the end for a singer the caller names (a guest).
    void reservFor(int num, int key, const QString& singer);

public slots:
    void play(int num, int key, int tempo, int melody, int lineCount);
    void playOrReserv(int num, uint songopts, int lineCount);
    void playLast();
    // The play button: whatever the status says it does now.
    void triggerPlayAction();
    // A song to be heard at once (dropped on the player): the playing one
    // is stopped first, so that the device does not refuse the new one.
    void playNow(int num, int key, int tempo, int melody, int lineCount);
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
    // Any move within the list; out-of-range positions are the device's to refuse.
    void reservMove(int from, int to);
    // The same move made by fair rotation rather than by the host.
    void placeForRotation(int from, int to);
    void reservRemove(int pos);
    void reservClear();
    int reservCount() const;
    void toneUp();
    void toneDown();
    void tempUp();
    void tempDown();
    void melodyUp();
    void melodyDown();

signals:
    void playerStateChanged(KarPlayback::PlayerState ps);
    void playerSongChanged(int number, const QString& artist, const QString& title);
    void playerPositionChanged(int pos, int duration);
    void playerOptionChanged(const QVariantMap& options);
    void reservChanged();
    void songCounterChanged(int value);
    void totalReserveListDurationChanged(int value);

private slots:
    void onReserveListChanged(const ReserveSongParametersContainer& reserve);
    void onPlayerStateChanged(bool running, int position, int duration, int num, int key, int tempo,
                              int melody);
    void onCatalogueChanged();
    void onCatalogueOpened();

private:
    void queueSong(int num, int key, int tempo, int melody, int lineCount, bool priority,
                   const QString* singer);
    void sendMove(int from, int to, bool rotation);
    void logModifyResult(int result) const;
    void stepSound(void (SongModelItem::*step)(), int (VynDeviceControl::*send)(int) const,
                   int (SongModelItem::*value)() const);

    VynDeviceControl& m_device;
    MediaDB& m_media;
    const KarConnection& m_connection;
    QueueHook m_queueHook;
    ReserveListModel* m_reserveModel = nullptr;
    // Made before the connections to the device: it follows the device's
    // reports before anyone edits the list in answer to them.
    ReserveUndo* m_undo = nullptr;
    PlayerStatus* m_status = nullptr;
    PlayerState m_playerState = Idle;
    ReserveSongParameters m_currentParameters;
    const vyn_song_info_t* m_currentSong = nullptr;
    std::optional<UserSongInfo> m_userSongInfo;
    int m_songCounter = 0;
};

#endif // KARPLAYBACK_H
