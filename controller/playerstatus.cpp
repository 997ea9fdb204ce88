// PlayerStatus: the player panel's state, from the device's reports.
#include "playerstatus.h"

#include <algorithm>

PlayerStatus::PlayerStatus(QObject* parent)
    : QObject(parent)
{
}

QString PlayerStatus::titleText() const
{
    // With both parts known, the title comes first, so "Title - Artist"; otherwise whichever part
    // is set is returned, or an empty text.
    if (!m_title.isEmpty() && !m_artist.isEmpty())
        return m_title + QStringLiteral(" - ") + m_artist;
    if (!m_artist.isEmpty())
        return m_artist;
    return m_title;
}

int PlayerStatus::progressValue() const
{
    // A report of 250 seconds into a 240 second song gives 240, and a negative position gives 0.
    return m_duration > 0 ? std::clamp(m_position, 0, m_duration) : 0;
}

QString PlayerStatus::minutesSeconds(int seconds)
{
    // Negative seconds show as "00:00". For 3725 seconds the minutes are (3725 / 60) % 60 = 2 and
    // the seconds are 3725 % 60 = 5, which gives "02:05".
    const int s = std::max(0, seconds);
    return QStringLiteral("%1:%2")
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString PlayerStatus::elapsedText() const
{
    return m_duration > 0 ? minutesSeconds(m_position) : QString();
}

QString PlayerStatus::remainingText() const
{
    // A position past the end makes the difference negative, which minutesSeconds shows as
    // "00:00".
    return m_duration > 0 ? minutesSeconds(m_duration - m_position) : QString();
}

QString PlayerStatus::keyText() const
{
    return m_optionsKnown ? m_keyText : tr("Key");
}

QString PlayerStatus::tempoText() const
{
    return m_optionsKnown ? m_tempoText : tr("Tempo");
}

QString PlayerStatus::melodyText() const
{
    return m_optionsKnown ? m_melodyText : tr("Melody");
}

PlayerStatus::PlayAction PlayerStatus::playAction() const
{
    switch (m_state) {
    case KarPlayback::Playing:
        return Pause;
    case KarPlayback::Paused:
        return Resume;
    case KarPlayback::Idle:
        break;
    }
    // Only the idle state depends on the queue, which is why setQueueLength can change the action.
    return m_queueLength > 0 ? PlayQueued : PlayLast;
}

QString PlayerStatus::playActionText() const
{
    switch (playAction()) {
    case PlayLast:
        return tr("Play last");
    case PlayQueued:
        return tr("Play reserved");
    case Pause:
        return tr("Pause");
    case Resume:
        return tr("Continue");
    }
    return QString();
}

void PlayerStatus::setPlayerState(int number)
{
    KarPlayback::PlayerState state = KarPlayback::Idle;
    // Any other number, including values from the scene that name no state, falls back to Idle.
    if (number == KarPlayback::Playing || number == KarPlayback::Paused)
        state = KarPlayback::PlayerState(number);
    // Clearing runs before the same-state return, so every idle report clears the song again. Each
    // step inside it only emits when something changes, so a repeated report emits nothing.
    if (state == KarPlayback::Idle)
        clearSong();
    if (state == m_state)
        return;
    // The action is compared before and after, so playActionChanged is sent only when the button's
    // meaning actually changes, for example Pause becoming Resume when Playing turns to Paused.
    const PlayAction before = playAction();
    m_state = state;
    emit playerStateChanged();
    if (playAction() != before)
        emit playActionChanged();
}

void PlayerStatus::clearSong()
{
    if (m_number != 0 || !m_artist.isEmpty() || !m_title.isEmpty()) {
        m_number = 0;
        m_artist.clear();
        m_title.clear();
        emit songChanged();
    }
    setPosition(0, 0);
    // The texts fall back to their names until the next song's options are reported.
    if (m_optionsKnown) {
        m_optionsKnown = false;
        m_keyText.clear();
        m_tempoText.clear();
        m_melodyText.clear();
        m_lineCount = 0;
        emit optionsChanged();
    }
    setOptionValues(0, 0, 0);
}

void PlayerStatus::setSong(int number, const QString& artist, const QString& title)
{
    if (number == m_number && artist == m_artist && title == m_title)
        return;
    m_number = number;
    m_artist = artist;
    m_title = title;
    emit songChanged();
}

void PlayerStatus::setPosition(int position, int duration)
{
    // Without a length there is no progress to show, wherever the device
    // says the song is.
    if (duration < 1) {
        duration = 0;
        position = 0;
    }
    if (position == m_position && duration == m_duration)
        return;
    m_position = position;
    m_duration = duration;
    emit positionChanged();
}

void PlayerStatus::setOptions(const QString& keyText, const QString& tempoText,
                              const QString& melodyText, int lineCount)
{
    // Checking m_optionsKnown makes the first report after a clear take effect even when its texts
    // equal the cleared, empty ones.
    if (m_optionsKnown && keyText == m_keyText && tempoText == m_tempoText &&
        melodyText == m_melodyText && lineCount == m_lineCount)
        return;
    m_optionsKnown = true;
    m_keyText = keyText;
    m_tempoText = tempoText;
    m_melodyText = melodyText;
    m_lineCount = lineCount;
    emit optionsChanged();
}

void PlayerStatus::setOptionValues(int key, int tempo, int melody)
{
    if (key == m_key && tempo == m_tempo && melody == m_melody)
        return;
    m_key = key;
    m_tempo = tempo;
    m_melody = melody;
    emit optionsChanged();
}

void PlayerStatus::setQueueLength(int rows)
{
    // A negative row count is treated as an empty queue.
    rows = std::max(rows, 0);
    if (rows == m_queueLength)
        return;
    const PlayAction before = playAction();
    m_queueLength = rows;
    if (playAction() != before)
        emit playActionChanged();
}

void PlayerStatus::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    // The signal is sent on every change because playActionEnabled is notified through
    // playActionChanged.
    emit playActionChanged();
}
