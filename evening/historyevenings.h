#ifndef HISTORYEVENINGS_H
#define HISTORYEVENINGS_H

#include "historyentry.h"

#include <QVector>

// One evening: a run of plays, as indexes into the list it was cut from.
struct HistoryEvening {
    int first = 0;
    int count = 0;
};

// Plays further apart than this belong to different evenings.  A karaoke
// evening may pause for a long dinner or run past midnight, so a calendar
// day would cut one party in two; but a morning after never follows the
// night before within six hours of quiet.
constexpr qint64 eveningGapSeconds = 6 * 60 * 60;

// Cuts plays (oldest first) into evenings, oldest first.
QVector<HistoryEvening> groupEvenings(const QVector<HistoryEntry> &plays);

#endif // HISTORYEVENINGS_H
