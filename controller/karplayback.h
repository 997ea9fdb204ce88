#ifndef KARPLAYBACK_H
#define KARPLAYBACK_H

#include "queueentry.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "catalogueapi.h"

class KarConnection;
class KarQueue;
class MediaDB;
class PlayerStatus;
class SongModelItem;
class VynDeviceControl;

// The playback part of the controller: the commands that start, stop and
// adjust songs on the device, and the device's reports about the playing
// song, which feed the player view.  A song chosen while another plays
// goes to the front of the queue part's list.
class KarPlayback : public QObject
{
    Q_OBJECT
    Q_PROPERTY(KarPlayback::PlayerState playerState READ playerState NOTIFY playerStateChanged)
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

    // Sound steps wait for the connection's state ok.
    KarPlayback(VynDeviceControl& device, MediaDB& media, const KarConnection& connection,
                KarQueue& queue, QObject* parent = nullptr);
    ~KarPlayback() override;

    // Whether sound steps go out now.
    bool acceptsListEdits() const;
    const KarConnection& connection() const { return m_connection; }
    // What the player panel shows and what its play button does.
    PlayerStatus* status() const;
    KarPlayback::PlayerState playerState() const;
    // The current song's catalogue record, null before the first report.
    const vyn_song_info_t* currentSong() const;
    QueueEntry currentParameters() const;

    void setPlayerState(KarPlayback::PlayerState ps);

public slots:
    void play(int num, int key, int tempo, int melody, int lineCount);
    void playOrQueue(int num, uint songopts, int lineCount);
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

private slots:
    void onPlayerStateChanged(bool running, int position, int duration, int num, int key, int tempo,
                              int melody);
    void onCatalogueChanged();

private:
    void stepSound(void (SongModelItem::*step)(), int (VynDeviceControl::*send)(int) const,
                   int (SongModelItem::*value)() const);

    VynDeviceControl& m_device;
    MediaDB& m_media;
    const KarConnection& m_connection;
    KarQueue& m_queue;
    PlayerStatus* m_status = nullptr;
    PlayerState m_playerState = Idle;
    QueueEntry m_currentParameters;
    const vyn_song_info_t* m_currentSong = nullptr;
    std::optional<UserSongInfo> m_userSongInfo;
    // The device's player report that came while the catalogue was opening.
    struct PlayerReport {
        bool running;
        int position, duration, num, key, tempo, melody;
    };
    std::optional<PlayerReport> m_heldReport;
};

#endif // KARPLAYBACK_H
