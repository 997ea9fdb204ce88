// KarCtrl: playback commands, the reserve list and the device's player
// reports.
#include "karctrl.h"

#include "karsettings.h"
#include "mediadb.h"
#include "reservelistmodel.h"
#include "settingskeys.h"
#include "songmodelitem.h"
#include "vyndevicecontrol.h"

#include <QDebug>

#include <algorithm>

int KarCtrl::volume() const
{
    return m_volume;
}

bool KarCtrl::capitalizeArtists() const
{
    return m_capitalizeArtists;
}

KarCtrl::PlayerState KarCtrl::playerState() const
{
    return m_playerState;
}

int KarCtrl::totalReserveListDuration() const
{
    return m_reserveModel->totalDuration();
}

const vyn_song_info_t* KarCtrl::currentSong() const
{
    return m_currentSong;
}

ReserveSongParameters KarCtrl::currentParameters() const
{
    return m_currentParameters;
}

bool KarCtrl::acceptsListEdits() const
{
    // Every queue edit and every key, tempo or melody step is dropped unless the state is ok.
    return m_state == ok;
}

void KarCtrl::play(int num, int key, int tempo, int melody, int lineCount)
{
    const LineCountOption option = LineCountOptionFromInt(lineCount);
    m_device->play(num, key, tempo, melody, option);
    // Recorded when the command is sent, so that rewind, and the line count of the device's next
    // report, know what was asked.
    m_currentParameters = ReserveSongParameters(num, key, tempo, melody, option);
}

void KarCtrl::playOrReserv(int num, uint songopts, int lineCount)
{
    // The key, tempo and melody come from the catalogue record combined with the song options and
    // the line count.
    const SongModelItem item(m_media->getSongByNumber(num), songopts,
                             LineCountOptionFromInt(lineCount));
    // A song chosen while another plays goes to the front of the queue
    // instead of cutting the singer off.
    if (m_playerState != Idle)
        priorityReserv(num, item.key(), item.tempo(), item.melody(), lineCount);
    else
        play(num, item.key(), item.tempo(), item.melody(), lineCount);
}

void KarCtrl::playLast()
{
    m_device->playLast();
}

void KarCtrl::next()
{
    m_device->playNext();
}

void KarCtrl::rewind()
{
    // Starts the current song again from its recorded parameters; this only works while playing,
    // and a paused song is left alone.
    if (m_playerState != Playing)
        return;
    const ReserveSongParameters& p = m_currentParameters;
    m_device->play(p.num, p.key, p.tempo, p.melody, p.lineCount);
}

void KarCtrl::pause()
{
    m_device->pause();
}

void KarCtrl::stop()
{
    m_device->stop();
}

void KarCtrl::reserv(int num, int key, int tempo, int melody, int lineCount, bool priority)
{
    // Dropped without notice when edits are not accepted; the queue model changes only through
    // onReserveListChanged.
    if (!acceptsListEdits())
        return;
    qDebug() << (priority ? "priority" : "") << "reserving:" << num << "key:" << key
             << "tempo:" << tempo << "melody:" << melody << "line count:" << lineCount
             << "priority:" << priority;
    const int result = m_device->reserveSong(num, key, tempo, melody,
                                             LineCountOptionFromInt(lineCount), priority);
    // A non-zero answer from the device is only logged.
    if (result != 0)
        qDebug() << "failed to place song to reserve list:" << result;
}

void KarCtrl::priorityReserv(int num, int key, int tempo, int melody, int lineCount)
{
    reserv(num, key, tempo, melody, lineCount, true);
}

void KarCtrl::logModifyResult(int result) const
{
    // The modify calls share this; a non-zero answer is only logged.
    if (result != 0)
        qDebug() << "failed to place song to reserve list:" << result;
}

void KarCtrl::modifyReserveTempo(int pos, int tempo)
{
    if (!acceptsListEdits())
        return;
    qDebug() << "modifying reserve tempo at pos:" << pos << "tempo:" << tempo;
    logModifyResult(m_device->reserveModifyTempo(pos, tempo));
}

void KarCtrl::modifyReserveKey(int pos, int key)
{
    if (!acceptsListEdits())
        return;
    qDebug() << "modifying reserve key at pos:" << pos << "key:" << key;
    logModifyResult(m_device->reserveModifyKey(pos, key));
}

void KarCtrl::modifyReserveMelody(int pos, int melody)
{
    if (!acceptsListEdits())
        return;
    qDebug() << "modifying reserve melody at pos:" << pos << "melody:" << melody;
    logModifyResult(m_device->reserveModifyMelody(pos, melody));
}

void KarCtrl::modifyReserveLineCount(int pos, int lc)
{
    if (!acceptsListEdits())
        return;
    qDebug() << "modifying reserve line count at pos:" << pos << "line count:" << lc;
    logModifyResult(m_device->reserveModifyLineCount(pos, LineCountOptionFromInt(lc)));
}

void KarCtrl::reservMoveUp(int pos)
{
    if (!acceptsListEdits())
        return;
    // Clamped at the top, so moving row 0 up asks the device to move it onto itself.
    m_device->reserveMove(pos, std::max(pos - 1, 0));
}

void KarCtrl::reservMoveDown(int pos)
{
    if (!acceptsListEdits())
        return;
    // Clamped to the last row of the shown model: with 5 rows, moving row 4 down gives move(4, 4).
    m_device->reserveMove(pos, std::min(pos + 1, m_reserveModel->rowCount() - 1));
}

void KarCtrl::reservRemove(int pos)
{
    if (!acceptsListEdits())
        return;
    m_device->reserveDelete(pos);
}

void KarCtrl::reservClear()
{
    if (!acceptsListEdits())
        return;
    m_device->reserveClear();
    // Shown empty at once; the device's next report refills the list should
    // the clear not have happened.
    m_reserveModel->clear();
}

int KarCtrl::reservCount() const
{
    return m_reserveModel->rowCount();
}

void KarCtrl::stepSound(void (SongModelItem::*step)(),
                        int (VynDeviceControl::*send)(int) const,
                        int (SongModelItem::*value)() const)
{
    // Acts only while a song is loaded, that is playing or paused, and edits are accepted.
    if (!acceptsListEdits() || (m_playerState != Playing && m_playerState != Paused))
        return;
    // Uses the current song's record, or one looked up by the recorded number when no record is
    // held.
    const vyn_song_info_t* song =
        m_currentSong ? m_currentSong : m_media->getSongByNumber(m_currentParameters.num);
    SongModelItem item(song, m_currentParameters.key, m_currentParameters.tempo,
                       m_currentParameters.melody, LineCountOption::Default);
    (item.*step)();
    // The current parameters stay: the device's next report brings the
    // values it really applied.
    (m_device.get()->*send)((item.*value)());
}

void KarCtrl::toneUp()
{
    // Each of the six steps pairs a SongModelItem step with the device setter and getter for that
    // same value.
    stepSound(&SongModelItem::toneUp, &VynDeviceControl::playerSetKey, &SongModelItem::key);
}

void KarCtrl::toneDown()
{
    stepSound(&SongModelItem::toneDown, &VynDeviceControl::playerSetKey, &SongModelItem::key);
}

void KarCtrl::tempUp()
{
    stepSound(&SongModelItem::tempoUp, &VynDeviceControl::playerSetTempo, &SongModelItem::tempo);
}

void KarCtrl::tempDown()
{
    stepSound(&SongModelItem::tempoDown, &VynDeviceControl::playerSetTempo,
              &SongModelItem::tempo);
}

void KarCtrl::melodyUp()
{
    stepSound(&SongModelItem::melodyUp, &VynDeviceControl::playerSetMelody,
              &SongModelItem::melody);
}

void KarCtrl::melodyDown()
{
    stepSound(&SongModelItem::melodyDown, &VynDeviceControl::playerSetMelody,
              &SongModelItem::melody);
}

void KarCtrl::volumeUp()
{
    // The scene's volume buttons have no device command behind them.
}

void KarCtrl::volumeDown()
{
}

void KarCtrl::setVolume(int v)
{
    // The volume is kept only here and in the settings; the write is skipped when no settings are
    // set, and the signal is emitted even when the value did not change.
    m_volume = v;
    if (m_settings)
        m_settings->setValue(QString::fromLatin1(SettingsKey::Volume), v);
    emit volumeChanged(v);
}

void KarCtrl::setCapitalizeArtists(bool v)
{
    // As with the volume: stored when settings exist, and signalled every time.
    m_capitalizeArtists = v;
    if (m_settings)
        m_settings->setValue(QString::fromLatin1(SettingsKey::CapitalizeArtists), v);
    emit capitalizeArtistsChanged(v);
}

void KarCtrl::setPlayerState(PlayerState ps)
{
    // A song has just ended: the device has counted it.
    if (m_playerState == Playing && ps == Idle)
        m_device->querySongCounter();
    if (ps == m_playerState)
        return;
    m_playerState = ps;
    emit playerStateChanged(ps);
}

void KarCtrl::onPlayerStateChanged(bool running, int position, int duration, int num, int key,
                                   int tempo, int melody)
{
    // A number of zero or below means no song: the player becomes Idle and the names from the
    // extended info are dropped.
    if (num <= 0) {
        setPlayerState(Idle);
        m_userSongInfo.reset();
        return;
    }
    // Taken before the hasSong check, so the record is replaced even for a song missing from the
    // catalogue.
    m_currentSong = m_media->getSongByNumber(num);

    QString artist;
    QString title;
    if (m_media->hasSong(num)) {
        artist = QString::fromUtf8(m_currentSong->singer);
        title = QString::fromUtf8(m_currentSong->title);
    } else if (m_userSongInfo) {
        artist = m_userSongInfo->artist;
        title = m_userSongInfo->title;
    } else {
        m_device->fetchExtendedSongInfo();
    }

    const SongModelItem item(m_currentSong, key, tempo, melody, LineCountOption::Default);
    QVariantMap options;
    options.insert(QStringLiteral("melodyText"), item.melodyText());
    options.insert(QStringLiteral("toneText"), item.toneText());
    options.insert(QStringLiteral("tempoText"), item.tempoText());

    // The song, position and options signals all go out before the state changes.
    emit playerSongChanged(num, artist, title);
    emit playerPositionChanged(position, duration);
    emit playerOptionChanged(options);

    // Only the song this controller started has a known line count.
    const LineCountOption lineCount =
        (m_currentParameters.num != 0 && m_currentParameters.num == num)
            ? m_currentParameters.lineCount
            : LineCountOption::Default;
    // Overwritten with the reported values, so later steps start from what the device actually
    // applied.
    m_currentParameters = ReserveSongParameters(num, key, tempo, melody, lineCount);
    setPlayerState(running ? Playing : Paused);
}

void KarCtrl::onPlayerStateLongChanged(int num, const QString& title, const QString& artist)
{
    // Only the names are kept; they stay until a report with no song clears them.
    Q_UNUSED(num)
    m_userSongInfo = UserSongInfo{title, artist};
}

void KarCtrl::onReserveListChanged(const ReserveSongParametersContainer& reserve)
{
    qDebug() << "reserve list updated: " << reserve.size() << "items";
    const int entries = int(reserve.size());
    // Rows are reconciled in place instead of being reset: with 5 rows and a report of 3, rows 0
    // to 2 are modified and rows 3 and 4 removed; with a report of 7, the 5 rows are modified and
    // 2 appended.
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
