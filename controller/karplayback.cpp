// KarPlayback: playback commands and the device's player reports.
#include "karplayback.h"

#include "karconnection.h"
#include "karqueue.h"
#include "mediadb.h"
#include "songmodelitem.h"
#include "vyndevicecontrol.h"

#include <QDebug>

#include <algorithm>

KarPlayback::KarPlayback(VynDeviceControl& device, MediaDB& media, const KarConnection& connection,
                         KarQueue& queue, QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_media(media)
    , m_connection(connection)
    , m_queue(queue)
{
    connect(&device, &VynDeviceControl::playerStateChanged, this,
            &KarPlayback::onPlayerStateChanged);
    // The song number is not kept: the names belong to whatever song plays
    // until the device reports no song.
    connect(&device, &VynDeviceControl::playerStateLongChanged, this,
            [this](int, const QString& title, const QString& artist) {
                m_userSongInfo = UserSongInfo{title, artist};
            });

    // The current song's record belongs to the catalogue handle; it must be
    // swapped whenever that handle goes away or a new one comes.
    connect(&media, &MediaDB::closing, this, &KarPlayback::onCatalogueChanged);
    connect(&media, &MediaDB::opened, this, &KarPlayback::onCatalogueChanged);

    connect(&connection, &KarConnection::restarted, this,
            [this] { setPlayerState(KarCtrl::Idle); });
}

KarPlayback::~KarPlayback()
{
    m_userSongInfo.reset();
    m_currentSong = nullptr;
}

KarCtrl::PlayerState KarPlayback::playerState() const
{
    return m_playerState;
}

const vyn_song_info_t* KarPlayback::currentSong() const
{
    return m_currentSong;
}

ReserveSongParameters KarPlayback::currentParameters() const
{
    return m_currentParameters;
}

void KarPlayback::onCatalogueChanged()
{
    // On closing, lookups already answer as a closed catalogue: the
    // placeholder stands in until the song can be taken from the next
    // catalogue, which it is on opening.
    if (m_currentSong)
        m_currentSong = m_media.getSongByNumber(m_currentSong->num);
}

bool KarPlayback::acceptsListEdits() const
{
    return m_connection.state() == KarCtrl::ok;
}

void KarPlayback::play(int num, int key, int tempo, int melody, int lineCount)
{
    const LineCountOption option = LineCountOptionFromInt(lineCount);
    m_device.play(num, key, tempo, melody, option);
    m_currentParameters = ReserveSongParameters(num, key, tempo, melody, option);
}

void KarPlayback::playOrReserv(int num, uint songopts, int lineCount)
{
    const SongModelItem item(m_media.getSongByNumber(num), songopts,
                             LineCountOptionFromInt(lineCount));
    // A song chosen while another plays goes to the front of the queue
    // instead of cutting the singer off.
    if (m_playerState != KarCtrl::Idle)
        m_queue.priorityReserv(num, item.key(), item.tempo(), item.melody(), lineCount);
    else
        play(num, item.key(), item.tempo(), item.melody(), lineCount);
}

void KarPlayback::playLast()
{
    m_device.playLast();
}

void KarPlayback::next()
{
    m_device.playNext();
}

void KarPlayback::rewind()
{
    if (m_playerState != KarCtrl::Playing)
        return;
    const ReserveSongParameters& p = m_currentParameters;
    m_device.play(p.num, p.key, p.tempo, p.melody, p.lineCount);
}

void KarPlayback::pause()
{
    m_device.pause();
}

void KarPlayback::stop()
{
    m_device.stop();
}

void KarPlayback::stepSound(void (SongModelItem::*step)(), int (VynDeviceControl::*send)(int) const,
                            int (SongModelItem::*value)() const)
{
    const bool songLoaded = m_playerState == KarCtrl::Playing || m_playerState == KarCtrl::Paused;
    if (!acceptsListEdits() || !songLoaded)
        return;
    const vyn_song_info_t* song =
        m_currentSong ? m_currentSong : m_media.getSongByNumber(m_currentParameters.num);
    SongModelItem item(song, m_currentParameters.key, m_currentParameters.tempo,
                       m_currentParameters.melody, LineCountOption::Default);
    (item.*step)();
    // The current parameters stay: the device's next report brings the
    // values it really applied.
    (m_device.*send)((item.*value)());
}

void KarPlayback::toneUp()
{
    stepSound(&SongModelItem::toneUp, &VynDeviceControl::playerSetKey, &SongModelItem::key);
}

void KarPlayback::toneDown()
{
    stepSound(&SongModelItem::toneDown, &VynDeviceControl::playerSetKey, &SongModelItem::key);
}

void KarPlayback::tempUp()
{
    stepSound(&SongModelItem::tempoUp, &VynDeviceControl::playerSetTempo, &SongModelItem::tempo);
}

void KarPlayback::tempDown()
{
    stepSound(&SongModelItem::tempoDown, &VynDeviceControl::playerSetTempo, &SongModelItem::tempo);
}

void KarPlayback::melodyUp()
{
    stepSound(&SongModelItem::melodyUp, &VynDeviceControl::playerSetMelody, &SongModelItem::melody);
}

void KarPlayback::melodyDown()
{
    stepSound(&SongModelItem::melodyDown, &VynDeviceControl::playerSetMelody,
              &SongModelItem::melody);
}

void KarPlayback::setPlayerState(KarCtrl::PlayerState ps)
{
    if (ps == m_playerState)
        return;
    m_playerState = ps;
    emit playerStateChanged(ps);
}

void KarPlayback::onPlayerStateChanged(bool running, int position, int duration, int num, int key,
                                       int tempo, int melody)
{
    if (num <= 0) {
        setPlayerState(KarCtrl::Idle);
        m_userSongInfo.reset();
        return;
    }
    m_currentSong = m_media.getSongByNumber(num);

    QString artist;
    QString title;
    if (m_media.hasSong(num)) {
        artist = QString::fromUtf8(m_currentSong->singer);
        title = QString::fromUtf8(m_currentSong->title);
    } else if (m_userSongInfo) {
        artist = m_userSongInfo->artist;
        title = m_userSongInfo->title;
    } else {
        m_device.fetchExtendedSongInfo();
    }

    const SongModelItem item(m_currentSong, key, tempo, melody, LineCountOption::Default);
    QVariantMap options;
    options.insert(QStringLiteral("melodyText"), item.melodyText());
    options.insert(QStringLiteral("toneText"), item.toneText());
    options.insert(QStringLiteral("tempoText"), item.tempoText());

    emit playerSongChanged(num, artist, title);
    emit playerPositionChanged(position, duration);
    emit playerOptionChanged(options);

    // Only the song this controller started has a known line count.
    const LineCountOption lineCount =
        (m_currentParameters.num != 0 && m_currentParameters.num == num)
            ? m_currentParameters.lineCount
            : LineCountOption::Default;
    m_currentParameters = ReserveSongParameters(num, key, tempo, melody, lineCount);
    setPlayerState(running ? KarCtrl::Playing : KarCtrl::Paused);
}
