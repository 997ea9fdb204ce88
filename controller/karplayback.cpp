// KarPlayback: playback commands and the device's player reports.
#include "karplayback.h"

#include "karconnection.h"
#include "karqueue.h"
#include "mediadb.h"
#include "playerstatus.h"
#include "queuemodel.h"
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
    , m_status(new PlayerStatus(this))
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
            [this] { setPlayerState(KarPlayback::Idle); });
    connect(&connection, &KarConnection::restarting, this, [this] { m_heldReport.reset(); });
    connect(&connection, &KarConnection::catalogueOpened, this, [this] {
        if (!m_heldReport)
            return;
        const PlayerReport r = *m_heldReport;
        m_heldReport.reset();
        onPlayerStateChanged(r.running, r.position, r.duration, r.num, r.key, r.tempo, r.melody);
    });

    // The play button starts the queue once it holds a song, whichever way
    // the rows came or went (a report, a clear, a reconnection).
    const auto queueLength = [this] { m_status->setQueueLength(m_queue.model()->rowCount()); };
    connect(queue.model(), &QAbstractItemModel::rowsInserted, this, queueLength);
    connect(queue.model(), &QAbstractItemModel::rowsRemoved, this, queueLength);
    connect(queue.model(), &QAbstractItemModel::modelReset, this, queueLength);
    const auto connected = [this](KarConnection::State s) {
        m_status->setConnected(s != KarConnection::Discovering && s != KarConnection::Connecting &&
                               s != KarConnection::Offline && s != KarConnection::Error);
    };
    connected(connection.state());
    connect(&connection, &KarConnection::stateChanged, this, connected);
}

KarPlayback::~KarPlayback()
{
    m_userSongInfo.reset();
    m_currentSong = nullptr;
}

PlayerStatus* KarPlayback::status() const
{
    return m_status;
}

KarPlayback::PlayerState KarPlayback::playerState() const
{
    return m_playerState;
}

const vyn_song_info_t* KarPlayback::currentSong() const
{
    return m_currentSong;
}

QueueEntry KarPlayback::currentParameters() const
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
    return m_connection.state() == KarConnection::Ok;
}

void KarPlayback::play(int num, int key, int tempo, int melody, int lineCount)
{
    const LineCountOption option = LineCountOptionFromInt(lineCount);
    m_device.play(num, key, tempo, melody, option);
    m_currentParameters = QueueEntry(num, key, tempo, melody, option);
}

void KarPlayback::playOrQueue(int num, uint songopts, int lineCount)
{
    const SongModelItem item(m_media.getSongByNumber(num), songopts,
                             LineCountOptionFromInt(lineCount));
    // A song chosen while another plays goes to the front of the queue
    // instead of cutting the singer off.
    if (m_playerState != KarPlayback::Idle)
        m_queue.addFirst(num, item.key(), item.tempo(), item.melody(), lineCount);
    else
        play(num, item.key(), item.tempo(), item.melody(), lineCount);
}

void KarPlayback::playLast()
{
    m_device.playLast();
}

void KarPlayback::triggerPlayAction()
{
    if (!m_status->playActionEnabled())
        return;
    switch (m_status->playAction()) {
    case PlayerStatus::PlayLast:
        playLast();
        break;
    case PlayerStatus::PlayQueued:
        next();
        break;
    case PlayerStatus::Pause:
    case PlayerStatus::Resume:
        // The device toggles.
        pause();
        break;
    }
}

void KarPlayback::playNow(int num, int key, int tempo, int melody, int lineCount)
{
    if (m_playerState == KarPlayback::Playing)
        stop();
    play(num, key, tempo, melody, lineCount);
}

void KarPlayback::next()
{
    m_device.playNext();
}

void KarPlayback::rewind()
{
    if (m_playerState != KarPlayback::Playing)
        return;
    const QueueEntry& p = m_currentParameters;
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
    const bool songLoaded =
        m_playerState == KarPlayback::Playing || m_playerState == KarPlayback::Paused;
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

void KarPlayback::setPlayerState(KarPlayback::PlayerState ps)
{
    m_status->setPlayerState(ps);
    if (ps == m_playerState)
        return;
    m_playerState = ps;
    emit playerStateChanged(ps);
}

void KarPlayback::onPlayerStateChanged(bool running, int position, int duration, int num, int key,
                                       int tempo, int melody)
{
    // While the catalogue opens beside the connection the song cannot be
    // looked up, and the report would come before the state that says the
    // program is ready, which would then take the window title from it.  It
    // is held and applied once the catalogue is open: the order the user
    // saw when the catalogue opened before the device's first report.
    if (m_connection.state() == KarConnection::Online) {
        m_heldReport = PlayerReport{running, position, duration, num, key, tempo, melody};
        return;
    }
    if (num <= 0) {
        setPlayerState(KarPlayback::Idle);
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

    // Only the song this controller started has a known line count.
    const LineCountOption lineCount =
        (m_currentParameters.num != 0 && m_currentParameters.num == num)
            ? m_currentParameters.lineCount
            : LineCountOption::Default;

    m_status->setSong(num, artist, title);
    m_status->setPosition(position, duration);
    m_status->setOptions(item.toneText(), item.tempoText(), item.melodyText(),
                         LineCountOptionToInt(lineCount));
    m_status->setOptionValues(key, tempo, melody);

    emit playerSongChanged(num, artist, title);
    emit playerPositionChanged(position, duration);
    emit playerOptionChanged(options);

    m_currentParameters = QueueEntry(num, key, tempo, melody, lineCount);
    setPlayerState(running ? KarPlayback::Playing : KarPlayback::Paused);
}
