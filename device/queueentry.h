#ifndef QUEUEENTRY_H
#define QUEUEENTRY_H

#include "linecountoption.h"

#include <QMetaType>

#include <vector>

// One entry of the device's queue: the song and the parameters it
// will be sung with.  Plain data, copied freely through queued signals.
struct QueueEntry {
    QueueEntry() = default;
    QueueEntry(int num_, int key_, int tempo_, int melody_, LineCountOption lineCount_)
        : num(num_)
        , key(key_)
        , tempo(tempo_)
        , melody(melody_)
        , lineCount(lineCount_)
    { }

    int num = 0;    // song number in the device catalogue
    int key = 0;    // key shift, -6..6
    int tempo = 0;  // tempo step, -7..7
    int melody = 0; // melody level, 0..3
    LineCountOption lineCount = LineCountOption::Default;
};

inline bool operator==(const QueueEntry &a, const QueueEntry &b)
{
    return a.num == b.num && a.key == b.key && a.tempo == b.tempo && a.melody == b.melody &&
           a.lineCount == b.lineCount;
}

inline bool operator!=(const QueueEntry &a, const QueueEntry &b)
{
    return !(a == b);
}

// The whole queue, first song to sing first.
using QueueEntries = std::vector<QueueEntry>;

Q_DECLARE_METATYPE(QueueEntry)
Q_DECLARE_METATYPE(QueueEntries)

#endif // QUEUEENTRY_H
