// The device commands.  Each is sent without waiting; the device reports
// the outcome through a notification, and a command sent while offline
// returns the client's error result unguarded.

#include "vyndevicecontrol.h"

#include "vynapi.h"

namespace {

enum SoundParameter {
    VolumeParameter = 3,
    TempoParameter = 4,
    KeyParameter = 5,
    MelodyParameter = 6,
};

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
// answers with a new reserve list or not at all.
int modifyReserve(int pos, const vyn_song_params_t &params, int what)
{
    vyn_reserve_modify(&params, static_cast<unsigned>(pos), what);
    return 0;
}

int sendNumbers(int (*send)(const int *, size_t), const std::vector<int> &numbers)
{
    if (numbers.empty())
        return 0;
    return send(numbers.data(), numbers.size());
}

} // namespace

int VynDeviceControl::play(int num, int key, int tempo, int melody, LineCountOption lineCount) const
{
    const vyn_song_params_t params = songParameters(num, key, tempo, melody, lineCount);
    return vyn_play(&params);
}

int VynDeviceControl::playLast() const
{
    return vyn_play(nullptr);
}

int VynDeviceControl::playNext() const
{
    return vyn_play_next();
}

int VynDeviceControl::pause() const
{
    return vyn_pause();
}

int VynDeviceControl::stop() const
{
    return vyn_stop();
}

int VynDeviceControl::playerSetTempo(int tempo) const
{
    return vyn_apply_sound_parameter_value(TempoParameter, tempo);
}

int VynDeviceControl::playerSetKey(int key) const
{
    return vyn_apply_sound_parameter_value(KeyParameter, key);
}

int VynDeviceControl::playerSetMelody(int melody) const
{
    return vyn_apply_sound_parameter_value(MelodyParameter, melody);
}

int VynDeviceControl::playerSetVolume(int volume) const
{
    return vyn_apply_sound_parameter_value(VolumeParameter, volume);
}

int VynDeviceControl::fetchExtendedSongInfo() const
{
    return vyn_ask_player_state_long();
}

int VynDeviceControl::reserveSong(int num, int key, int tempo, int melody,
                                  LineCountOption lineCount, bool priority) const
{
    const vyn_song_params_t params = songParameters(num, key, tempo, melody, lineCount);
    return priority ? vyn_priority_reserve(&params) : vyn_reserve(&params);
}

int VynDeviceControl::reserveModifyKey(int pos, int key) const
{
    return modifyReserve(pos, songParameters(0, key, 0, 0, LineCountOption::Default),
                         VYN_RESERVE_MODIFY_KEY);
}

int VynDeviceControl::reserveModifyTempo(int pos, int tempo) const
{
    return modifyReserve(pos, songParameters(0, 0, tempo, 0, LineCountOption::Default),
                         VYN_RESERVE_MODIFY_TEMPO);
}

int VynDeviceControl::reserveModifyMelody(int pos, int melody) const
{
    return modifyReserve(pos, songParameters(0, 0, 0, melody, LineCountOption::Default),
                         VYN_RESERVE_MODIFY_MELODY);
}

int VynDeviceControl::reserveModifyLineCount(int pos, LineCountOption lineCount) const
{
    return modifyReserve(pos, songParameters(0, 0, 0, 0, lineCount), VYN_RESERVE_MODIFY_LINES);
}

int VynDeviceControl::reserveClear() const
{
    return vyn_reserve_clear();
}

int VynDeviceControl::reserveMove(int from, int to) const
{
    return vyn_reserve_move(from, to);
}

int VynDeviceControl::reserveDelete(int pos) const
{
    return vyn_reserve_delete(pos);
}

int VynDeviceControl::blackListFetch() const
{
    return vyn_blacklist_fetch();
}

int VynDeviceControl::blackListStateFetch() const
{
    return vyn_blacklist_state();
}

int VynDeviceControl::blackListEnable(bool enable) const
{
    return vyn_blacklist_enable(enable ? 1 : 0);
}

int VynDeviceControl::blackListAdd(const std::vector<int> &numbers) const
{
    return sendNumbers(vyn_blacklist_add, numbers);
}

int VynDeviceControl::blackListRemove(const std::vector<int> &numbers) const
{
    return sendNumbers(vyn_blacklist_remove, numbers);
}

int VynDeviceControl::blackListClear() const
{
    return vyn_blacklist_clear();
}

int VynDeviceControl::queryTopList() const
{
    return vyn_toplist();
}

int VynDeviceControl::querySongCounter() const
{
    return vyn_songcounter();
}

int VynDeviceControl::bgaPlayUrl(const QString &url) const
{
    return vyn_bgaudio_play(url.toUtf8().constData());
}

int VynDeviceControl::bgaStop() const
{
    return vyn_bgaudio_stop();
}

int VynDeviceControl::bgaPause() const
{
    return vyn_bgaudio_pause();
}

int VynDeviceControl::bgaResume() const
{
    return vyn_bgaudio_resume();
}

int VynDeviceControl::setBgaVolume(int volume) const
{
    return vyn_bgaudio_set_volume(volume);
}
