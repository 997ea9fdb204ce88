/*
 * Simulates the device's song player on wall-clock time. play looks the song up in the catalogue,
 * then arms a single-shot end timer for the song's duration scaled by the time scale; when it
 * fires, onEnd resets the state and emits finished. Pausing banks the wall time played so far in
 * m_playedBeforeResumeMs, and each resume restarts the elapsed clock, so the time played is that
 * bank plus the time since the last resume. position turns wall time back into song seconds, and
 * both state lines are built from it.
 */
#include "simplayer.h"

#include "simcatalogue.h"

#include <algorithm>
#include <cmath>

SimPlayer::SimPlayer(const SimCatalogue &catalogue, double timeScale, QObject *parent)
    : QObject(parent)
    , m_catalogue(catalogue)
    , m_timeScale(timeScale)
{
    m_endTimer.setSingleShot(true);
    // A precise timer keeps the end close to the scaled duration; single shot because play and
    // resume each arm it again.
    m_endTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_endTimer, &QTimer::timeout, this, &SimPlayer::onEnd);
}

bool SimPlayer::play(const SimSongParams &params)
{
    const SimSong *song = m_catalogue.find(params.num);
    if (!song)
        return false;
    m_current = params;
    m_duration = song->duration;
    // A play while another song runs replaces it outright: the bank is zeroed and restarting the
    // end timer drops the old deadline.
    m_state = Running;
    m_playedBeforeResumeMs = 0;
    m_sinceResume.start();
    m_endTimer.start(int(wallDurationMs()));
    emit changed();
    return true;
}

void SimPlayer::togglePause()
{
    if (m_state == Running) {
        m_playedBeforeResumeMs = playedWallMs();
        m_endTimer.stop();
        m_state = Paused;
        emit changed();
    } else if (m_state == Paused) {
        resume();
    }
}

void SimPlayer::resume()
{
    if (m_state != Paused)
        return;
    m_state = Running;
    m_sinceResume.start();
    // Only the remaining wall time is armed: a 240 s song at scale 0.5 lasts 120000 ms, so after
    // 50000 ms played the timer gets 70000; clamped at 0 so an overshoot ends the song at once.
    m_endTimer.start(int(std::max<qint64>(0, wallDurationMs() - m_playedBeforeResumeMs)));
    emit changed();
}

void SimPlayer::stop()
{
    if (m_state == Stopped)
        return;
    m_endTimer.stop();
    m_state = Stopped;
    m_current = SimSongParams();
    m_duration = 0;
    m_playedBeforeResumeMs = 0;
    emit changed();
}

void SimPlayer::adjust(const SimSongParams &values)
{
    if (m_state == Stopped)
        return;
    // The song number in values is ignored; only these three change, each clamped to its range.
    m_current.key = std::clamp(values.key, SimSongParams::kMinKey, SimSongParams::kMaxKey);
    m_current.tempo = std::clamp(values.tempo, SimSongParams::kMinTempo, SimSongParams::kMaxTempo);
    m_current.melody =
        std::clamp(values.melody, SimSongParams::kMinMelody, SimSongParams::kMaxMelody);
    emit changed();
}

qint64 SimPlayer::playedWallMs() const
{
    if (m_state == Running)
        return m_playedBeforeResumeMs + m_sinceResume.elapsed();
    return m_playedBeforeResumeMs;
}

qint64 SimPlayer::wallDurationMs() const
{
    return qint64(std::llround(m_duration * 1000.0 * m_timeScale));
}

int SimPlayer::position() const
{
    if (m_state == Stopped || m_timeScale <= 0)
        return 0;
    // Example: 60000 ms played at scale 0.5 gives 60000 / 500 = 120 song seconds; capped at the
    // duration because elapsed time can pass the end before onEnd runs.
    const int pos = int(playedWallMs() / (1000.0 * m_timeScale));
    return std::min(pos, m_duration);
}

QByteArray SimPlayer::stateWord() const
{
    switch (m_state) {
    case Running:
        return QByteArrayLiteral("running");
    case Paused:
        return QByteArrayLiteral("paused");
    case Stopped:
        break;
    }
    return QByteArrayLiteral("stopped");
}

QByteArray SimPlayer::stateLine() const
{
    return "player-state " + stateWord() + ' ' + QByteArray::number(m_current.num) + ' ' +
           QByteArray::number(m_current.key) + ' ' + QByteArray::number(m_current.tempo) + ' ' +
           QByteArray::number(m_current.melody) + " _ " + QByteArray::number(position()) + ' ' +
           QByteArray::number(m_duration);
}

QByteArray SimPlayer::stateLongLine() const
{
    QByteArray artist;
    QByteArray title;
    // No lookup while stopped, since m_current has been reset; artist and title stay empty then or
    // when the song is not found.
    if (const SimSong *song = m_state == Stopped ? nullptr : m_catalogue.find(m_current.num)) {
        artist = song->singer;
        title = song->title;
    }
    return "player-state-long\t" + stateWord() + '\t' + QByteArray::number(m_current.num) + '\t' +
           artist + '\t' + title + '\t' + QByteArray::number(m_duration) + '\t' +
           QByteArray::number(position());
}

void SimPlayer::onEnd()
{
    // Saved before m_current is reset so finished reports the song that ended.
    const int num = m_current.num;
    m_state = Stopped;
    m_current = SimSongParams();
    m_duration = 0;
    m_playedBeforeResumeMs = 0;
    emit finished(num);
}
