#ifndef VYN_DEVSIM_SIMSONGPARAMS_H
#define VYN_DEVSIM_SIMSONGPARAMS_H

#include <QByteArray>
#include <QList>

// The parameters a song is played or queued with, as the device keeps them.
struct SimSongParams {
    int num = 0;
    int key = 0;    // shift, -6..6
    int tempo = 0;  // step, -7..7
    int melody = 0; // level, 0..3
    int lines = 0;  // lyric lines: 0 device default, 2 or 4

    static constexpr int kMinKey = -6, kMaxKey = 6;
    static constexpr int kMinTempo = -7, kMaxTempo = 7;
    static constexpr int kMinMelody = 0, kMaxMelody = 3;

    // Reads "num key tempo melody [lines-word [text]]" from the words of a
    // command, starting at `first`.  The lines word is "lines:2",
    // "lines:4" or anything else for the default.  False when a number
    // does not read or is out of its range.
    static bool parse(const QList<QByteArray> &words, int first, SimSongParams *out);

    // Sets "key", "tempo" or "melody" to value; false (and nothing
    // changes) for another word or a value out of its range.
    bool set(const QByteArray &field, int value);

    // "lines:2", "lines:4" or "_".
    QByteArray linesWord() const;
    // "num key tempo melody lines-word", as reserve-list entries show it.
    QByteArray entryText() const;
};

#endif
