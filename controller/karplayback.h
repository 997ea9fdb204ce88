#ifndef KARPLAYBACK_H
#define KARPLAYBACK_H

#include "karctrl.h"
#include "reservesongparameters.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "catalogueapi.h"

class KarConnection;
class KarQueue;
class MediaDB;
class SongModelItem;
class VynDeviceControl;

// The playback part of the controller: the commands that start, stop and
// adjust songs on the device, and the device's reports about the playing
// song, which feed the player view.  A song chosen while another plays
// goes to the front of the queue part's list.
class KarPlayback : public QObject
{
    Q_OBJECT
    Q_PROPERTY(KarCtrl::PlayerState playerState READ playerState NOTIFY playerStateChanged)

public:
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
    KarCtrl::PlayerState playerState() const;
    // The current song's catalogue record, null before the first report.
    const vyn_song_info_t* currentSong() const;
    ReserveSongParameters currentParameters() const;

    void setPlayerState(KarCtrl::PlayerState ps);

public slots:
    void play(int num, int key, int tempo, int melody, int lineCount);
    void playOrReserv(int num, uint songopts, int lineCount);
    void playLast();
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
    void playerStateChanged(KarCtrl::PlayerState ps);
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
    KarCtrl::PlayerState m_playerState = KarCtrl::Idle;
    ReserveSongParameters m_currentParameters;
    const vyn_song_info_t* m_currentSong = nullptr;
    std::optional<UserSongInfo> m_userSongInfo;
};

#endif // KARPLAYBACK_H
