/*
 * Reads, edits and prints the parameters a simulated song is played with. parse fills a local copy
 * and writes *out only after all four numbers pass their ranges, so a failed parse leaves the
 * caller's value untouched. set uses the same ranges through a table of member pointers. entryText
 * joins the numbers with linesWord to make a reserve-list line.
 */
#include "simsongparams.h"

namespace {

bool readInt(const QList<QByteArray> &words, int index, int lo, int hi, int *out)
{
    if (index >= words.size())
        return false;
    bool ok = false;
    const int value = words.at(index).toInt(&ok);
    if (!ok || value < lo || value > hi)
        return false;
    *out = value;
    return true;
}

} // namespace

bool SimSongParams::parse(const QList<QByteArray> &words, int first, SimSongParams *out)
{
    SimSongParams p;
    // The || chain stops at the first number that is missing, unreadable or out of range. num has
    // only a lower bound of 1, so a song number of 0 or below fails.
    if (!readInt(words, first, 1, 0x7FFFFFFF, &p.num) ||
        !readInt(words, first + 1, kMinKey, kMaxKey, &p.key) ||
        !readInt(words, first + 2, kMinTempo, kMaxTempo, &p.tempo) ||
        !readInt(words, first + 3, kMinMelody, kMaxMelody, &p.melody))
        return false;
    const QByteArray lines = words.value(first + 4);
    // QList::value returns an empty array when there is no fifth word, so lines stays 0, as it
    // does for any unknown word.
    p.lines = lines == "lines:4" ? 4 : (lines == "lines:2" ? 2 : 0);
    *out = p;
    return true;
}

bool SimSongParams::set(const QByteArray &field, int value)
{
    struct Field {
        const char *word;
        int SimSongParams::*member;
        int lo;
        int hi;
    };
    static const Field fields[] = {{"key", &SimSongParams::key, kMinKey, kMaxKey},
                                   {"tempo", &SimSongParams::tempo, kMinTempo, kMaxTempo},
                                   {"melody", &SimSongParams::melody, kMinMelody, kMaxMelody}};
    for (const Field &f : fields) {
        if (field == f.word) {
            if (value < f.lo || value > f.hi)
                return false;
            // Writes through the matching member pointer. For example, set("tempo", -3) stores -3,
            // while set("tempo", 8) returns false at the range check.
            this->*f.member = value;
            return true;
        }
    }
    return false;
}

QByteArray SimSongParams::linesWord() const
{
    return lines == 4 ? QByteArrayLiteral("lines:4")
                      : (lines == 2 ? QByteArrayLiteral("lines:2") : QByteArrayLiteral("_"));
}

QByteArray SimSongParams::entryText() const
{
    return QByteArray::number(num) + ' ' + QByteArray::number(key) + ' ' +
           QByteArray::number(tempo) + ' ' + QByteArray::number(melody) + ' ' + linesWord();
}
