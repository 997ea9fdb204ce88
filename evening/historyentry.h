#ifndef HISTORYENTRY_H
#define HISTORYENTRY_H

#include <QDateTime>
#include <QString>

// One song the device played while the program was connected, as the
// evening's history keeps it.  Key and tempo are the last values heard
// while it played: a singer who nudges the key mid-song wants that key
// offered next time, not the one the song started with.
struct HistoryEntry {
    qint64 id = 0;
    QDateTime started; // UTC
    int number = 0;
    QString title;
    QString artist;
    QString singer; // empty when nobody was known to sing it
    int key = 0;
    int tempo = 0;
    bool completed = false; // played to the end, not stopped or skipped
};

#endif // HISTORYENTRY_H
