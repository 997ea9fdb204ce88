// The device commands, sent through the adapter's own client.  Each is sent
// without waiting; the device reports the outcome through a notification,
// and a command sent while offline returns the client's error result
// unguarded.

#include "vyndevicecontrol.h"

#include <cstdlib>

#include "vynapi.h"

namespace {

// The client's identifiers for the live sound parameters that the player methods below set.
enum SoundParameter {
    VolumeParameter = 3,
    TempoParameter = 4,
    KeyParameter = 5,
    MelodyParameter = 6,
};

// The structure is zero-initialised first. The queue edits fill only the field they change and
// leave the rest at zero.
vyn_song_params_t songParameters(int num, int key, int tempo, int melody, LineCountOption lineCount)
{
    vyn_song_params_t params{};
    params.number = static_cast<uint32_t>(num);
    params.key = key;
    params.tempo = tempo;
    params.melody = melody;
    params.lines = LineCountOptionTo_vyn_line_count(lineCount);
    return params;
}

// The client's own result is of no use to the caller here: the device
// answers with a new queue or not at all.
int modifyQueue(vyn_client *client, int pos, const vyn_song_params_t &params, int what)
{
    vyn_queue_modify(client, &params, static_cast<unsigned>(pos), what);
    return 0;
}

int sendNumbers(vyn_client *client, int (*send)(vyn_client *, const int *, size_t),
                const std::vector<int> &numbers)
{
    // An empty list sends nothing and returns 0, so no request with a zero count reaches the
    // client.
    if (numbers.empty())
        return 0;
    return send(client, numbers.data(), numbers.size());
}

} // namespace

int VynDeviceControl::play(int num, int key, int tempo, int melody, LineCountOption lineCount) const
{
    const vyn_song_params_t params = songParameters(num, key, tempo, melody, lineCount);
    return vyn_play(client(), &params);
}

int VynDeviceControl::playLast() const
{
    // This is the same call as play(), but with no song parameters.
    return vyn_play(client(), nullptr);
}

int VynDeviceControl::playNext() const
{
    return vyn_play_next(client());
}

int VynDeviceControl::pause() const
{
    return vyn_pause(client());
}

int VynDeviceControl::stop() const
{
    return vyn_stop(client());
}

int VynDeviceControl::playerSetTempo(int tempo) const
{
    // Live changes to the song now playing go through one parameter call with an identifier from
    // the enum above. Queue entries are changed by the queueModify methods instead.
    return vyn_apply_sound_parameter_value(client(), TempoParameter, tempo);
}

int VynDeviceControl::playerSetKey(int key) const
{
    return vyn_apply_sound_parameter_value(client(), KeyParameter, key);
}

int VynDeviceControl::playerSetMelody(int melody) const
{
    return vyn_apply_sound_parameter_value(client(), MelodyParameter, melody);
}

int VynDeviceControl::playerSetVolume(int volume) const
{
    return vyn_apply_sound_parameter_value(client(), VolumeParameter, volume);
}

int VynDeviceControl::fetchExtendedSongInfo() const
{
    return vyn_ask_player_state_long(client());
}

int VynDeviceControl::queueSong(int num, int key, int tempo, int melody,
                                  LineCountOption lineCount, bool priority) const
{
    const vyn_song_params_t params = songParameters(num, key, tempo, melody, lineCount);
    // priority selects the client's add-first call; otherwise the plain add is used.
    return priority ? vyn_queue_add_first(client(), &params) : vyn_queue_add(client(), &params);
}

int VynDeviceControl::queueModifyKey(int pos, int key) const
{
    // Only the key is filled in; the other fields stay zero. VYN_QUEUE_MODIFY_KEY tells the client
    // which field applies.
    return modifyQueue(client(), pos, songParameters(0, key, 0, 0, LineCountOption::Default),
                         VYN_QUEUE_MODIFY_KEY);
}

int VynDeviceControl::queueModifyTempo(int pos, int tempo) const
{
    return modifyQueue(client(), pos, songParameters(0, 0, tempo, 0, LineCountOption::Default),
                         VYN_QUEUE_MODIFY_TEMPO);
}

int VynDeviceControl::queueModifyMelody(int pos, int melody) const
{
    return modifyQueue(client(), pos, songParameters(0, 0, 0, melody, LineCountOption::Default),
                         VYN_QUEUE_MODIFY_MELODY);
}

int VynDeviceControl::queueModifyLineCount(int pos, LineCountOption lineCount) const
{
    // The line count is converted to the library numbering; for example, FourLines becomes
    // VYN_LINE_COUNT_FOUR.
    return modifyQueue(client(), pos, songParameters(0, 0, 0, 0, lineCount),
                         VYN_QUEUE_MODIFY_LINES);
}

int VynDeviceControl::queueClear() const
{
    return vyn_queue_clear(client());
}

int VynDeviceControl::queueMove(int from, int to) const
{
    // A move between neighbours is the only one whose meaning every device
    // shares: a longer one may be read as a swap of the two rows, or
    // refused.  The entry is walked one row at a time instead.
    const int step = to > from ? 1 : -1;
    // For example, moving from 5 to 2 sends 5 to 4, 4 to 3 and 3 to 2. The first non-zero result
    // stops the walk and is returned, and the entry stays where that step left it. When from
    // equals to, nothing is sent.
    for (int pos = from; pos != to; pos += step) {
        const int result = vyn_queue_move(client(), pos, pos + step);
        if (result != 0)
            return result;
    }
    return 0;
}

int VynDeviceControl::queueMoveSteps(int from, int to)
{
    // Gives the number of single-row moves queueMove() sends for the same pair; for example, 3 for
    // 5 to 2.
    return std::abs(to - from);
}

int VynDeviceControl::queueDelete(int pos) const
{
    return vyn_queue_delete(client(), pos);
}

int VynDeviceControl::blackListFetch() const
{
    return vyn_blacklist_fetch(client());
}

int VynDeviceControl::blackListStateFetch() const
{
    return vyn_blacklist_state(client());
}

int VynDeviceControl::blackListEnable(bool enable) const
{
    // The flag is sent as 1 or 0.
    return vyn_blacklist_enable(client(), enable ? 1 : 0);
}

int VynDeviceControl::blackListAdd(const std::vector<int> &numbers) const
{
    // The client call is passed as a pointer, so adding and removing share the empty-list check.
    return sendNumbers(client(), vyn_blacklist_add, numbers);
}

int VynDeviceControl::blackListRemove(const std::vector<int> &numbers) const
{
    return sendNumbers(client(), vyn_blacklist_remove, numbers);
}

int VynDeviceControl::blackListClear() const
{
    return vyn_blacklist_clear(client());
}

int VynDeviceControl::queryTopList() const
{
    return vyn_toplist(client());
}

int VynDeviceControl::querySongCounter() const
{
    return vyn_songcounter(client());
}

int VynDeviceControl::bgaPlayUrl(const QString &url) const
{
    // The UTF-8 temporary lives until the end of this statement, which covers the call.
    return vyn_bgaudio_play(client(), url.toUtf8().constData());
}

int VynDeviceControl::bgaStop() const
{
    return vyn_bgaudio_stop(client());
}

int VynDeviceControl::bgaPause() const
{
    return vyn_bgaudio_pause(client());
}

int VynDeviceControl::bgaResume() const
{
    return vyn_bgaudio_resume(client());
}

int VynDeviceControl::setBgaVolume(int volume) const
{
    // Background audio has its own volume, separate from the player volume set through
    // VolumeParameter.
    return vyn_bgaudio_set_volume(client(), volume);
}
