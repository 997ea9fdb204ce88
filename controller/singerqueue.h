#ifndef SINGERQUEUE_H
#define SINGERQUEUE_H

// The singer of each entry of the device's queue.  The device knows
// songs, not people, and reports its whole list after every change, so the
// program keeps its own list of (song number, singer) beside it and
// re-matches it to each report: entries that kept their relative order are
// matched first (moves and deletions leave most of the list in order), the
// rest by song number.  An entry the program has just added waits as
// pending until a report shows an unmatched entry of its song; entries that
// nobody claimed (other remotes, the device's own keys) show no singer.

#include <QString>

#include <deque>
#include <vector>

struct SingerEntry {
    int num = 0;
    QString singer;
    // Placed by the host's own hand: fair rotation leaves it out.
    bool fixed = false;
    // Pending only: an entry an undo brings back, which stays where it is
    // put instead of being placed for rotation.
    bool restored = false;
    // Claimed by a report and not yet placed for rotation: one report may
    // show several new entries, and they are placed one move at a time.
    bool unplaced = false;
    // A play of it has been credited to its singer: a later play of the
    // same song is another entry's, or nobody's.
    bool credited = false;
};

class SingerQueue
{
public:
    // Remembers that the program asked the device to queue `num` for
    // `singer`; an empty singer claims nothing.
    void addPending(int num, const QString& singer);
    // The same for an entry put back where it was (an undo): it claims its
    // singer but is not reported as claimed, so rotation leaves it alone.
    void addRestored(int num, const QString& singer);

    // Follows one report of the device's list (song numbers, first to sing
    // first).  Entries claimed from the pending list by this report are
    // marked unplaced.
    void apply(const std::vector<int>& numbers);
    // The first entry still waiting for its place, or -1.
    int firstUnplaced() const;
    void markPlaced(int pos);
    void clearUnplaced();

    // The host moved an entry by hand: it is moved here at once, since a
    // move is several one-step moves sent before the device reports any,
    // and marked as placed by hand.
    void moveByHand(int from, int to);
    // Rotation placed an entry: moved here at once as well, so that the
    // next entry's place is worked out on the list the moves will leave,
    // and the device's reports of the rows in between are matched to it.
    void moveForRotation(int from, int to);

    const std::vector<SingerEntry>& entries() const { return m_entries; }
    void setEntries(std::vector<SingerEntry> entries) { m_entries = std::move(entries); }
    // The entries that left the top of the list lately, most recent first:
    // the song that starts playing is the one that left the top.
    const std::deque<SingerEntry>& departed() const { return m_departed; }
    const std::deque<SingerEntry>& pending() const { return m_pending; }
    void setPending(std::deque<SingerEntry> pending) { m_pending = std::move(pending); }

    // The same for an entry the host puts at a place of their choosing (the
    // front, or a row it is dropped on): rotation leaves it there.
    void addPlaced(int num, const QString& singer);
    // Forgets the pending entries: after the first report of a start, those
    // it did not show were never queued on the device.
    void forgetPending() { m_pending.clear(); }

    // The singer of the play of `num` that has just started, asked once per
    // play: the entry that last left the top, if it was that song, else the
    // top entry if it is (the player may report before the list does);
    // empty otherwise.  An entry further down with the same song is someone
    // else's, and an entry whose play was credited is not credited again.
    QString singerFor(int num);

private:
    std::vector<SingerEntry> m_entries;
    std::deque<SingerEntry> m_pending;
    std::deque<SingerEntry> m_departed;
    // The last pending entry was added since the last report.
    bool m_justAdded = false;
};

// Where fair rotation puts a new entry: given the queue with the new entry
// at `newPos`, the position it should move to so that it follows every
// other singer's entry of the same round (its singer's first song comes
// before anyone's second).  An entry without a singer counts as someone's
// first song; entries the host placed, and new entries still waiting for
// their place, count for nothing.
int rotationTarget(const std::vector<SingerEntry>& queue, int newPos);

#endif // SINGERQUEUE_H
