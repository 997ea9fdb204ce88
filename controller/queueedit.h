#ifndef QUEUEEDIT_H
#define QUEUEEDIT_H

// One change of the device's queue, written so that it can be
// checked, replayed and reversed: the entries it touches are named by what
// the device reports of them (song number and parameters) and by their
// positions.  Before anything is sent again the change is checked against
// the list as it is now, so that a list that moved on (a song sung, another
// remote's edits) is never edited at the wrong row.  Plain data in, plain
// data out, so that it is tested without a device.

#include "queueentry.h"

#include <QString>
#include <QStringList>

#include <optional>

struct QueueEdit {
    enum Kind {
        Insert,  // `entry` comes in at `pos`
        Delete,  // `entry` at `pos` goes
        Move,    // `entry` goes from `pos` to `to`
        Modify,  // the entry at `pos` changes from `entry` to `changed`
        Clear,   // the whole list, `entries`, goes
        Restore, // `entries` come back in front of whatever is there
    };

    // Why a change cannot be made on the list as it is now.
    enum Check {
        Fits,
        Gone,    // an entry it needs is no longer in the list
        Changed, // the rows around it are not the recorded ones
    };

    Kind kind = Insert;
    int pos = 0;
    int to = 0;
    QueueEntry entry;
    QueueEntry changed;
    // For an insert: the rows that stood before and after the new entry
    // when it was recorded, where there were any.
    std::optional<QueueEntry> before;
    std::optional<QueueEntry> after;
    QueueEntries entries;
    // Who sang the entries that an insert or a restore brings back
    // (one name per entry, empty where nobody was known).
    QStringList singers;

    static QueueEdit insert(const QueueEntries& list, int pos,
                              const QueueEntry& entry, const QString& singer);
    static QueueEdit remove(const QueueEntries& list, int pos,
                              const QString& singer);
    static QueueEdit move(const QueueEntries& list, int from, int to);
    static QueueEdit modify(const QueueEntries& list, int pos,
                              const QueueEntry& changed);
    static QueueEdit clear(const QueueEntries& list, const QStringList& singers);

    // The change that takes this one back.
    QueueEdit inverse() const;
    // Whether the change can be made on `list`.
    Check check(const QueueEntries& list) const;
    // `list` after the change; call only on a list the change fits.
    void apply(QueueEntries& list) const;
    // The song a failed check is about: the one that had to be in place.
    int songNumber() const;
};

#endif // QUEUEEDIT_H
