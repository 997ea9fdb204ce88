/*
 * Packs the key, tempo and melody choices into bytes of one word and back, and clamps a stepped
 * value into a range.
 */
#include "songoptions.h"

#include <algorithm>

namespace {

int signedByte(quint32 word, int shift)
{
    // Sign-extends the byte, so 0xFE reads back as -2.
    return static_cast<qint8>(static_cast<quint8>((word >> shift) & 0xFFu));
}

quint32 lowByte(int value, int shift)
{
    // Only the low eight bits survive: 300 packs as 44.
    return (static_cast<quint32>(value) & 0xFFu) << shift;
}

} // namespace

quint32 packSongOptions(int key, int tempo, int melody)
{
    return lowByte(tempo, 0) | lowByte(key, 8) | lowByte(melody, 16);
}

SongOptions unpackSongOptions(quint32 word)
{
    SongOptions options;
    options.tempo = signedByte(word, 0);
    options.key = signedByte(word, 8);
    options.melody = signedByte(word, 16);
    return options;
}

int change_value(int value, int step, int low, int high)
{
    // setMelody stores any int, so value + step may leave the int range.
    const qint64 moved = qint64(value) + step;
    // Example: change_value(7, +1, -7, 7) gives 7.
    return int(std::max<qint64>(low, std::min<qint64>(high, moved)));
}

int increment_value(int value, int low, int high)
{
    return change_value(value, +1, low, high);
}

int decrement_value(int value, int low, int high)
{
    return change_value(value, -1, low, high);
}
