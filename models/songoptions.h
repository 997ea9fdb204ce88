#ifndef SONGOPTIONS_H
#define SONGOPTIONS_H

#include <QtGlobal>

// The song option word ("songopts"): the tempo step, key shift and melody
// level a user chose for a song, packed into one unsigned 32-bit value so that
// favourites can store it and the scene can hand it back to the controller.
//
//   bits  0..7   tempo step    (signed byte)
//   bits  8..15  key shift     (signed byte)
//   bits 16..23  melody level  (signed byte)
//   bits 24..31  always written as 0, ignored when read
//
// The lyrics line count travels beside the word, never inside it.
struct SongOptions {
    int key = 0;
    int tempo = 0;
    int melody = 0;
};

// Only the low byte of each value is kept, so values outside -128..127 do not
// come back unchanged; the step slots keep them well inside.
quint32 packSongOptions(int key, int tempo, int melody);

// Every field comes back sign-extended: a byte 0xFF reads as -1.
SongOptions unpackSongOptions(quint32 word);

// A clamp, never a wrap: the larger of low and the smaller of high and
// value + step.  Clamping value + step (not value) is what brings a value that
// was stored out of range back inside on the next step.
int change_value(int value, int step, int low, int high);
int increment_value(int value, int low, int high);
int decrement_value(int value, int low, int high);

#endif // SONGOPTIONS_H
