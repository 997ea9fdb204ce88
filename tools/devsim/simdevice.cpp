/*
 * Simulates the karaoke device's command handling: handle() splits a line into words and looks up
 * a handler by the first word in a table filled once by addCommands(). Handlers change the player,
 * reserve list, black list, counters and sound settings. They announce the new state through
 * notify() and return only error lines to the sender. The player's changed signal and a periodic
 * timer both send the player state line. When a song finishes, the counter and top list are
 * announced and the next reserved song is started. m_sender is set before every handler runs,
 * because the background music player checks it.
 */
#include "simdevice.h"

#include "simcatalogue.h"
#include "simoptions.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// The exact error lines a sender can get back. Every failed command returns exactly one of them.
const QByteArray kNotKaraoke = QByteArrayLiteral("error command-denied-in-non-karaoke-mode");
const QByteArray kUnknownCommand = QByteArrayLiteral("error unknown-command");
const QByteArray kInvalidParameter = QByteArrayLiteral("error invalid-parameter");
const QByteArray kNoSuchSong = QByteArrayLiteral("error no-such-song");
const QByteArray kReserveFull = QByteArrayLiteral("error reserve-list-full");

// words.value() gives an empty array for a missing index, and an empty array fails toInt. A
// missing argument therefore returns false with *out left as it was.
bool readInt(const QList<QByteArray> &words, int index, int *out)
{
    bool ok = false;
    const int value = words.value(index).toInt(&ok);
    if (ok)
        *out = value;
    return ok;
}

// The keyword followed by each number after one space: ("top-list", {5, 9}) gives "top-list 5 9".
// An empty vector gives the keyword alone.
QByteArray joinNumbers(const char *keyword, const QVector<int> &numbers)
{
    QByteArray line(keyword);
    for (int i = 0; i < numbers.size(); ++i)
        line += ' ' + QByteArray::number(numbers.at(i));
    return line;
}

} // namespace

SimDevice::SimDevice(const SimCatalogue &catalogue, const SimOptions &options, QObject *parent)
    : QObject(parent)
    , m_catalogue(catalogue)
    , m_karaoke(!options.notKaraoke)
    , m_swapLongMoves(options.swapLongMoves)
    , m_player(catalogue, options.timeScale)
    , m_bga(options.bind)
{
    // A state line goes out on every player change and also on each timer tick, so subscribers
    // keep getting the state even while nothing changes.
    connect(&m_player, &SimPlayer::changed, this, [this] { emit notify(m_player.stateLine()); });
    connect(&m_player, &SimPlayer::finished, this, &SimDevice::onSongFinished);
    connect(&m_stateTimer, &QTimer::timeout, this, [this] { emit notify(m_player.stateLine()); });
    // Keeps the interval at 1 ms or more, even if the option holds zero or less.
    m_stateTimer.start(std::max(1, options.stateIntervalMs));
    seedTopList();
    addCommands();
}

void SimDevice::seedTopList()
{
    // A device that has been in use: a few songs were sung many times.
    const QVector<int> &numbers = m_catalogue.numbers();
    // Seeds at most half the top list. For a catalogue of 30000 songs that means 10 songs with
    // counts 40 down to 31, and m_counter becomes 1000 + 355 = 1355. An empty catalogue seeds
    // nothing and never reaches the modulo.
    const int picks = std::min(kTopListLength / 2, int(numbers.size()));
    m_counter = 1000;
    for (int i = 0; i < picks; ++i) {
        // Indexes the sorted numbers with a stride of 7919, wrapping around. With 30000 songs the
        // indexes are 0, 7919, 15838, 23757, then 31676 % 30000 = 1676. The product is taken in
        // qint64 so it cannot overflow. If two indexes hit the same song, += adds both counts to
        // it.
        const int num = numbers.at(int(qint64(i) * 7919 % numbers.size()));
        const int count = 40 - i;
        m_playCounts[num] += count;
        m_counter += count;
    }
}

QList<QByteArray> SimDevice::handle(const QByteArray &line, const QHostAddress &sender)
{
    m_sender = sender;
    // simplified() trims and collapses whitespace runs, so "  volume   5 " gives ["volume", "5"].
    // An empty line gives [""], which finds no handler.
    const Words words = line.simplified().split(' ');
    const auto it = m_handlers.constFind(words.value(0));
    if (it == m_handlers.constEnd())
        return {kUnknownCommand};
    // Checked only after the lookup: an unknown word outside karaoke mode still gets
    // unknown-command, not the karaoke denial.
    if (!m_karaoke && m_karaokeOnly.contains(words.value(0)))
        return {kNotKaraoke};
    return it.value()(words);
}

void SimDevice::add(const char *word, bool karaokeOnly, Handler handler)
{
    // A later add() for the same word replaces the handler.
    m_handlers.insert(QByteArray(word), std::move(handler));
    if (karaokeOnly)
        m_karaokeOnly.insert(QByteArray(word));
}

void SimDevice::addCommands()
{
    addPlayerCommands();
    addReserveCommands();
    addBlackListCommands();
    addSoundCommands();
    addBgaCommands();
    add("counter", false, [this](const Words &) { return Replies{counterLine()}; });
    add("top-list", false, [this](const Words &) { return Replies{topListLine()}; });
}

void SimDevice::addPlayerCommands()
{
    add("player-state", false, [this](const Words &) { return Replies{m_player.stateLine()}; });
    add("player-state-long", false,
        [this](const Words &) { return Replies{m_player.stateLongLine()}; });
    add("player-play", true, [this](const Words &w) { return playerPlay(w); });
    add("player-pause", true, [this](const Words &) {
        m_player.togglePause();
        return Replies();
    });
    add("player-stop", true, [this](const Words &) {
        m_player.stop();
        return Replies();
    });
    add("player-next", true, [this](const Words &) {
        playNextReserved();
        return Replies();
    });
    add("player-modify", true, [this](const Words &w) { return playerModify(w); });
    struct Step {
        const char *word;
        // A pointer to the int member of SimSongParams that this command steps.
        int SimSongParams::*field;
        int direction;
    };
    static const Step steps[] = {
        {"tone-up", &SimSongParams::key, 1},      {"tone-down", &SimSongParams::key, -1},
        {"tempo-up", &SimSongParams::tempo, 1},   {"tempo-down", &SimSongParams::tempo, -1},
        {"melody-up", &SimSongParams::melody, 1}, {"melody-down", &SimSongParams::melody, -1},
    };
    for (const Step &s : steps) {
        // s is captured by value, because the loop variable goes out of scope before any handler
        // runs.
        add(s.word, true, [this, s](const Words &) {
            // Works on a copy of the current parameters with one field stepped by ±1. adjust()
            // gets the whole set, so the other fields are passed back unchanged.
            SimSongParams values = m_player.current();
            values.*s.field += s.direction;
            m_player.adjust(values);
            return Replies();
        });
    }
}

void SimDevice::addReserveCommands()
{
    add("reserve-add", true, [this](const Words &w) { return reserveAdd(w, false); });
    add("reserve-priority", true, [this](const Words &w) { return reserveAdd(w, true); });
    add("reserve-modify", true, [this](const Words &w) { return reserveModify(w); });
    add("reserve-move", true, [this](const Words &w) { return reserveMove(w); });
    add("reserve-delete", true, [this](const Words &w) { return reserveDelete(w); });
    add("reserve-clear", true, [this](const Words &) {
        // The empty list is announced even when it was already empty.
        m_reserve.clear();
        emit notify(reserveListLine());
        return Replies();
    });
}

void SimDevice::addBlackListCommands()
{
    add("blacklist-enable", false, [this](const Words &w) {
        int flag = 0;
        if (!readInt(w, 1, &flag))
            return Replies{kInvalidParameter};
        // Any nonzero number turns the list on, so "blacklist-enable 2" works the same as
        // "blacklist-enable 1". A missing or non-numeric argument is rejected.
        m_blackListEnabled = flag != 0;
        emit notify(blackListStateLine());
        return Replies();
    });
    add("blacklist-state", false, [this](const Words &) { return Replies{blackListStateLine()}; });
    add("blacklist-list", false, [this](const Words &) { return Replies{blackListLine()}; });
    add("blacklist-add", false, [this](const Words &w) { return blackListChange(w, true); });
    add("blacklist-remove", false, [this](const Words &w) { return blackListChange(w, false); });
    add("blacklist-clear", false, [this](const Words &) {
        m_blackList.clear();
        emit notify(blackListLine());
        return Replies();
    });
}

void SimDevice::addSoundCommands()
{
    // Tells soundValue which line to announce: volume announces the volume line, while mic-volume
    // and mic-effect-level announce the mic effect line.
    const QByteArray volume = QByteArrayLiteral("volume");
    const QByteArray mic = QByteArrayLiteral("mic-effect");
    add("volume", false,
        [this, volume](const Words &w) { return soundValue(w, &SimSound::setVolume, volume); });
    add("mic-volume", false,
        [this, mic](const Words &w) { return soundValue(w, &SimSound::setMicVolume, mic); });
    add("mic-effect-level", false,
        [this, mic](const Words &w) { return soundValue(w, &SimSound::setEffectLevel, mic); });
    add("mic-effect", false, [this](const Words &w) {
        if (!m_sound.setEffect(SimSound::effectIndex(w.value(1))))
            return Replies{kInvalidParameter};
        emit notify(m_sound.micEffectLine());
        return Replies();
    });
    add("volume-up", false,
        [this](const Words &) { return soundStep(&SimSound::stepVolume, 1, true); });
    add("volume-down", false,
        [this](const Words &) { return soundStep(&SimSound::stepVolume, -1, true); });
    add("mic-volume-up", false,
        [this](const Words &) { return soundStep(&SimSound::stepMicVolume, 1, false); });
    add("mic-volume-down", false,
        [this](const Words &) { return soundStep(&SimSound::stepMicVolume, -1, false); });
    add("mic-effect-up", false,
        [this](const Words &) { return soundStep(&SimSound::stepEffect, 1, false); });
    add("mic-effect-down", false,
        [this](const Words &) { return soundStep(&SimSound::stepEffect, -1, false); });
    add("mic-level-up", false,
        [this](const Words &) { return soundStep(&SimSound::stepEffectLevel, 1, false); });
    add("mic-level-down", false,
        [this](const Words &) { return soundStep(&SimSound::stepEffectLevel, -1, false); });
}

void SimDevice::addBgaCommands()
{
    // Background music plays in either mode; nothing is announced, the
    // control interface reports what the player did.
    add("bga-play-url", false, [this](const Words &w) {
        // Exactly one argument is required. The sender's address goes along, because
        // SimBgaPlayer::play decides which URLs to accept.
        if (w.size() != 2 || !m_bga.play(w.at(1), m_sender))
            return Replies{kInvalidParameter};
        return Replies();
    });
    add("bga-stop", false, [this](const Words &) {
        m_bga.stop();
        return Replies();
    });
    add("bga-pause", false, [this](const Words &) {
        m_bga.pause();
        return Replies();
    });
    add("bga-resume", false, [this](const Words &) {
        m_bga.resume();
        return Replies();
    });
    add("bga-volume", false, [this](const Words &w) {
        int volume = 0;
        if (!readInt(w, 1, &volume) || !m_bga.setVolume(volume))
            return Replies{kInvalidParameter};
        return Replies();
    });
}

SimDevice::Replies SimDevice::playerPlay(const Words &words)
{
    // A bare player-play resumes a paused song or starts the next reserved one when stopped. While
    // a song is playing it does nothing.
    if (words.size() == 1) {
        // Without a song: go on after a pause, or start the next reserved one.
        if (m_player.state() == SimPlayer::Paused)
            m_player.resume();
        else if (m_player.state() == SimPlayer::Stopped)
            playNextReserved();
        return Replies();
    }
    SimSongParams params;
    if (!SimSongParams::parse(words, 1, &params))
        return {kInvalidParameter};
    // Unknown songs are reported through play()'s result here, while reserveAdd asks the catalogue
    // itself.
    if (!m_player.play(params))
        return {kNoSuchSong};
    return Replies();
}

SimDevice::Replies SimDevice::playerModify(const Words &words)
{
    int value = 0;
    // The value (word 2) is read before the field name (word 1) is looked at. A missing value
    // gives invalid-parameter whatever the name is.
    if (!readInt(words, 2, &value))
        return {kInvalidParameter};
    SimSongParams changed = m_player.current();
    if (!changed.set(words.value(1), value))
        return {kInvalidParameter};
    m_player.adjust(changed);
    return Replies();
}

void SimDevice::playNextReserved()
{
    // An empty reserve list stops the player, so player-next past the last entry stops playback.
    if (m_reserve.isEmpty()) {
        m_player.stop();
        return;
    }
    const SimSongParams next = m_reserve.takeFirst();
    // The shortened list is announced before play() is called.
    emit notify(reserveListLine());
    m_player.play(next);
}

void SimDevice::onSongFinished(int num)
{
    // One finished song adds one to both the overall counter and the song's own play count. Both
    // new lines are announced before the next song starts.
    ++m_counter;
    ++m_playCounts[num];
    emit notify(counterLine());
    emit notify(topListLine());
    // With nothing reserved, only the state line is sent. Otherwise playNextReserved() takes the
    // next entry.
    if (m_reserve.isEmpty())
        emit notify(m_player.stateLine());
    else
        playNextReserved();
}

SimDevice::Replies SimDevice::reserveAdd(const Words &words, bool priority)
{
    SimSongParams params;
    if (!SimSongParams::parse(words, 1, &params))
        return {kInvalidParameter};
    // Order of checks: malformed parameters, then unknown song, then a full list. A bad line never
    // reports reserve-list-full.
    if (!m_catalogue.contains(params.num))
        return {kNoSuchSong};
    // Keeps the list at most kMaxReserve (99) rows, whether the song is added at the end or at the
    // front.
    if (m_reserve.size() >= kMaxReserve)
        return {kReserveFull};
    if (priority)
        m_reserve.prepend(params);
    else
        m_reserve.append(params);
    emit notify(reserveListLine());
    return Replies();
}

bool SimDevice::reservePosition(const QByteArray &word, int *position) const
{
    bool ok = false;
    const int value = word.toInt(&ok);
    // Positions count from 0 and must name an existing row, so every position fails on an empty
    // list.
    if (!ok || value < 0 || value >= m_reserve.size())
        return false;
    *position = value;
    return true;
}

SimDevice::Replies SimDevice::reserveModify(const Words &words)
{
    int pos = 0;
    if (!reservePosition(words.value(1), &pos))
        return {kInvalidParameter};
    // changed is a copy: a rejected value leaves the stored row as it was.
    SimSongParams changed = m_reserve.at(pos);
    const QByteArray what = words.value(2);
    const QByteArray value = words.value(3);
    if (what == "lines") {
        // Only "4" and "2" are taken as such. Any other value, "3" or a missing one alike, sets
        // lines to 0 and is not an error.
        changed.lines = value == "4" ? 4 : (value == "2" ? 2 : 0);
    } else {
        bool ok = false;
        // set() runs before the toInt check, but a failed parse still rejects the command and
        // nothing is stored.
        if (!changed.set(what, value.toInt(&ok)) || !ok)
            return {kInvalidParameter};
    }
    m_reserve[pos] = changed;
    emit notify(reserveListLine());
    return Replies();
}

SimDevice::Replies SimDevice::reserveMove(const Words &words)
{
    int from = 0;
    int to = 0;
    if (!reservePosition(words.value(1), &from) || !reservePosition(words.value(2), &to))
        return {kInvalidParameter};
    // For [A, B, C, D], "reserve-move 0 3" gives [D, B, C, A] as a swap and [B, C, D, A] as a
    // move. Positions next to each other give the same result either way, and from == to changes
    // nothing.
    if (m_swapLongMoves && std::abs(to - from) > 1)
        std::swap(m_reserve[from], m_reserve[to]);
    else
        m_reserve.move(from, to);
    emit notify(reserveListLine());
    return Replies();
}

SimDevice::Replies SimDevice::reserveDelete(const Words &words)
{
    int pos = 0;
    if (!reservePosition(words.value(1), &pos))
        return {kInvalidParameter};
    m_reserve.remove(pos);
    emit notify(reserveListLine());
    return Replies();
}

SimDevice::Replies SimDevice::blackListChange(const Words &words, bool add)
{
    QVector<int> numbers;
    // Every number is checked before the list is touched, so one bad or non-positive word rejects
    // the whole command with no change.
    for (int i = 1; i < words.size(); ++i) {
        bool ok = false;
        const int num = words.at(i).toInt(&ok);
        if (!ok || num <= 0)
            return {kInvalidParameter};
        numbers.append(num);
    }
    for (const int num : numbers) {
        // Adding skips numbers already listed, and removing drops every copy. Numbers are not
        // checked against the catalogue.
        if (add && !m_blackList.contains(num))
            m_blackList.append(num);
        else if (!add)
            m_blackList.removeAll(num);
    }
    // Sent even when nothing changed, for example for a command with no numbers.
    emit notify(blackListLine());
    return Replies();
}

SimDevice::Replies SimDevice::soundValue(const Words &words, bool (SimSound::*setter)(int),
                                         const QByteArray &line)
{
    int value = 0;
    if (!readInt(words, 1, &value) || !(m_sound.*setter)(value))
        return {kInvalidParameter};
    // Picks the line by the tag passed from addSoundCommands, not by which setter ran.
    emit notify(line == "volume" ? m_sound.volumeLine() : m_sound.micEffectLine());
    return Replies();
}

SimDevice::Replies SimDevice::soundStep(void (SimSound::*step)(int), int direction, bool volume)
{
    (m_sound.*step)(direction);
    emit notify(volume ? m_sound.volumeLine() : m_sound.micEffectLine());
    return Replies();
}

QByteArray SimDevice::reserveListLine() const
{
    QByteArray line("reserve-list");
    // Each entry follows a tab, not a space. An empty list gives "reserve-list" alone.
    for (const SimSongParams &p : m_reserve)
        line += '\t' + p.entryText();
    return line;
}

QByteArray SimDevice::topListLine() const
{
    // Most sung first; black-listed songs stay out while the list is on.
    QVector<QPair<int, int>> ranked;
    for (auto it = m_playCounts.constBegin(); it != m_playCounts.constEnd(); ++it) {
        // Black-listed songs are left out only while the list is enabled. Their counts are kept,
        // so they come back once it is disabled.
        if (!(m_blackListEnabled && m_blackList.contains(it.key())))
            ranked.append({-it.value(), it.key()});
    }
    std::sort(ranked.begin(), ranked.end());
    QVector<int> numbers;
    // Cut to kTopListLength (20), or fewer when fewer songs have been played.
    for (int i = 0; i < ranked.size() && i < kTopListLength; ++i)
        numbers.append(ranked.at(i).second);
    return joinNumbers("top-list", numbers);
}

QByteArray SimDevice::blackListLine() const
{
    return joinNumbers("blacklist-list", m_blackList);
}

QByteArray SimDevice::blackListStateLine() const
{
    // The state is sent as 1 or 0, whatever number turned it on.
    return "blacklist-state " + QByteArray::number(m_blackListEnabled ? 1 : 0);
}

QByteArray SimDevice::counterLine() const
{
    return "counter " + QByteArray::number(m_counter);
}
