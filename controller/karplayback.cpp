// KarPlayback: playback commands, the reserve list and the device's player
// reports.
#include "karplayback.h"

#include "karconnection.h"
#include "mediadb.h"
#include "playerstatus.h"
#include "reservelistmodel.h"
#include "reserveundo.h"
#include "songmodelitem.h"
#include "vyndevicecontrol.h"

#include <QDebug>

#include <algorithm>

KarPlayback::KarPlayback(VynDeviceControl& device, MediaDB& media, const KarConnection& connection,
                         QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_media(media)
    , m_connection(connection)
    , m_reserveModel(new ReserveListModel(this, &media))
    , m_undo(new ReserveUndo(device, connection, this))
    , m_status(new PlayerStatus(this))
{
    connect(&device, &VynDeviceControl::reserveListChanged, this,
            &KarPlayback::onReserveListChanged);
    connect(&device, &VynDeviceControl::playerStateChanged, this,
            &KarPlayback::onPlayerStateChanged);
    // The song number is not kept: the names belong to whatever song plays
    // until the device reports no song.
    connect(&device, &VynDeviceControl::playerStateLongChanged, this,
            [this](int, const QString& title, const QString& artist) {
                m_userSongInfo = UserSongInfo{title, artist};
            });
    connect(&device, &VynDeviceControl::songCounterChanged, this, [this](int value) {
        m_songCounter = value;
        emit songCounterChanged(value);
    });
    connect(m_reserveModel, &ReserveListModel::totalDurationChanged, this,
            &KarPlayback::totalReserveListDurationChanged);

    // The current song's record belongs to the catalogue handle; it must be
    // swapped whenever that handle goes away or a new one comes.
    connect(&media, &MediaDB::closing, this, &KarPlayback::onCatalogueChanged);
    connect(&media, &MediaDB::opened, this, &KarPlayback::onCatalogueChanged);

    connect(&connection, &KarConnection::restarting, m_reserveModel, &ReserveListModel::clear);
    connect(&connection, &KarConnection::restarting, m_undo, &ReserveUndo::reset);
    connect(&connection, &KarConnection::restarted, this,
            [this] { setPlayerState(KarPlayback::Idle); });
    connect(&connection, &KarConnection::catalogueOpened, this, &KarPlayback::onCatalogueOpened);

    // The play button starts the queue once it holds a song, whichever way
    // the rows came or went (a report, a clear, a reconnection).
    const auto queueLength = [this] { m_status->setQueueLength(m_reserveModel->rowCount()); };
    connect(m_reserveModel, &QAbstractItemModel::rowsInserted, this, queueLength);
    connect(m_reserveModel, &QAbstractItemModel::rowsRemoved, this, queueLength);
    connect(m_reserveModel, &QAbstractItemModel::modelReset, this, queueLength);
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
    // The model reads the catalogue while it goes, which outlives this part.
    delete m_reserveModel;
    m_currentSong = nullptr;
}

ReserveListModel* KarPlayback::reserveModel() const
{
    return m_reserveModel;
}

ReserveUndo* KarPlayback::undo() const
{
    return m_undo;
}

PlayerStatus* KarPlayback::status() const
{
    return m_status;
}

KarPlayback::PlayerState KarPlayback::playerState() const
{
    return m_playerState;
}

int KarPlayback::songCounter() const
{
    return m_songCounter;
}

int KarPlayback::totalReserveListDuration() const
{
    return m_reserveModel->totalDuration();
}

const vyn_song_info_t* KarPlayback::currentSong() const
{
    return m_currentSong;
}

ReserveSongParameters KarPlayback::currentParameters() const
{
    return m_currentParameters;
}

void KarPlayback::onCatalogueOpened()
{
    m_reserveModel->clear();
    m_device.querySongCounter();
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
    m_currentParameters = ReserveSongParameters(num, key, tempo, melody, option);
}

void KarPlayback::playOrReserv(int num, uint songopts, int lineCount)
{
    const SongModelItem item(m_media.getSongByNumber(num), songopts,
                             LineCountOptionFromInt(lineCount));
    // A song chosen while another plays goes to the front of the queue
    // instead of cutting the singer off.
    if (m_playerState != KarPlayback::Idle)
        priorityReserv(num, item.key(), item.tempo(), item.melody(), lineCount);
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

void KarPlayback::reserv(int num, int key, int tempo, int melody, int lineCount, bool priority)
{
    queueSong(num, key, tempo, melody, lineCount, priority, nullptr);
}

void KarPlayback::reservFor(int num, int key, const QString& singer)
{
    queueSong(num, key, 0, 0, 0, false, &singer);
}

void KarPlayback::queueSong(int num, int key, int tempo, int melody, int lineCount,
                            bool priority, const QString* singer)
{
    if (!acceptsListEdits())
        return;
    qDebug() << (priority ? "priority" : "") << "reserving:" << num << "key:" << key
             << "tempo:" << tempo << "melody:" << melody << "line count:" << lineCount
             << "priority:" << priority;
    const int result =
        m_device.reserveSong(num, key, tempo, melody, LineCountOptionFromInt(lineCount), priority);
    if (result != 0) {
        qDebug() << "failed to place song to reserve list:" << result;
        return;
    }
    if (m_queueHook)
        m_queueHook(num, singer, priority);
    m_undo->noteReserve(
        ReserveSongParameters(num, key, tempo, melody, LineCountOptionFromInt(lineCount)),
        priority);
}

void KarPlayback::priorityReserv(int num, int key, int tempo, int melody, int lineCount)
{
    reserv(num, key, tempo, melody, lineCount, true);
}

void KarPlayback::logModifyResult(int result) const
{
    if (result != 0)
        qDebug() << "failed to place song to reserve list:" << result;
}

void KarPlayback::modifyReserveTempo(int pos, int tempo)
{
    if (!acceptsListEdits())
        return;
    qDebug() << "modifying reserve tempo at pos:" << pos << "tempo:" << tempo;
    logModifyResult(m_device.reserveModifyTempo(pos, tempo));
    m_undo->noteModify(pos, ReserveUndo::Tempo, tempo);
}

void KarPlayback::modifyReserveKey(int pos, int key)
{
    if (!acceptsListEdits())
        return;
    qDebug() << "modifying reserve key at pos:" << pos << "key:" << key;
    logModifyResult(m_device.reserveModifyKey(pos, key));
    m_undo->noteModify(pos, ReserveUndo::Key, key);
}

void KarPlayback::modifyReserveMelody(int pos, int melody)
{
    if (!acceptsListEdits())
        return;
    qDebug() << "modifying reserve melody at pos:" << pos << "melody:" << melody;
    logModifyResult(m_device.reserveModifyMelody(pos, melody));
    m_undo->noteModify(pos, ReserveUndo::Melody, melody);
}

void KarPlayback::modifyReserveLineCount(int pos, int lc)
{
    if (!acceptsListEdits())
        return;
    qDebug() << "modifying reserve line count at pos:" << pos << "line count:" << lc;
    logModifyResult(m_device.reserveModifyLineCount(pos, LineCountOptionFromInt(lc)));
    m_undo->noteModify(pos, ReserveUndo::LineCount, lc);
}

void KarPlayback::sendMove(int from, int to, bool rotation)
{
    if (!acceptsListEdits())
        return;
    if (m_device.reserveMove(from, to) == 0)
        m_undo->noteMove(from, to, rotation ? ReserveUndo::RotationPlacement : ReserveUndo::Moving);
}

void KarPlayback::reservMoveUp(int pos)
{
    sendMove(pos, std::max(pos - 1, 0), false);
}

void KarPlayback::reservMoveDown(int pos)
{
    sendMove(pos, std::min(pos + 1, m_reserveModel->rowCount() - 1), false);
}

void KarPlayback::reservMove(int from, int to)
{
    sendMove(from, to, false);
}

void KarPlayback::placeForRotation(int from, int to)
{
    sendMove(from, to, true);
}

void KarPlayback::reservRemove(int pos)
{
    if (!acceptsListEdits())
        return;
    if (m_device.reserveDelete(pos) == 0)
        m_undo->noteRemove(pos);
}

void KarPlayback::reservClear()
{
    if (!acceptsListEdits())
        return;
    if (m_device.reserveClear() == 0)
        m_undo->noteClear();
    // Shown empty at once; the device's next report refills the list should
    // the clear not have happened.
    m_reserveModel->clear();
}

int KarPlayback::reservCount() const
{
    return m_reserveModel->rowCount();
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
    // A song has just ended: the device has counted it.
    if (m_playerState == KarPlayback::Playing && ps == KarPlayback::Idle)
        m_device.querySongCounter();
    m_status->setPlayerState(ps);
    if (ps == m_playerState)
        return;
    m_playerState = ps;
    emit playerStateChanged(ps);
}

void KarPlayback::onPlayerStateChanged(bool running, int position, int duration, int num, int key,
                                       int tempo, int melody)
{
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

    m_currentParameters = ReserveSongParameters(num, key, tempo, melody, lineCount);
    setPlayerState(running ? KarPlayback::Playing : KarPlayback::Paused);
}

void KarPlayback::onReserveListChanged(const ReserveSongParametersContainer& reserve)
{
    qDebug() << "reserve list updated: " << reserve.size() << "items";
    const int entries = int(reserve.size());
    for (int i = 0; i < entries; ++i) {
        if (i < m_reserveModel->rowCount())
            m_reserveModel->modify(i, reserve[size_t(i)]);
        else
            m_reserveModel->append(reserve[size_t(i)]);
    }
    const int rows = m_reserveModel->rowCount();
    if (rows > entries)
        m_reserveModel->removeRows(entries, rows - entries);
    emit reservChanged();
}
