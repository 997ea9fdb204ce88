/*
 * Makes one pass over the plays, oldest first, and opens a new evening at the first play or after
 * a gap longer than eveningGapSeconds.
 */
#include "historyevenings.h"

QVector<HistoryEvening> groupEvenings(const QVector<HistoryEntry> &plays)
{
    QVector<HistoryEvening> evenings;
    for (int i = 0; i < plays.size(); ++i) {
        if (evenings.isEmpty() ||
            plays.at(i - 1).started.secsTo(plays.at(i).started) > eveningGapSeconds)
            evenings.append({i, 0});
        ++evenings.last().count;
    }
    return evenings;
}
