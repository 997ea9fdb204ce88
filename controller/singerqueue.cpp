// The singer list's matching against the device's reports, and the rotation
// rule; plain data in, plain data out, so both are tested without a device.
#include "singerqueue.h"

#include <algorithm>

namespace {

// How many departed entries are remembered; a song leaves the top shortly
// before it plays, so a few are plenty.
constexpr size_t DepartedKept = 8;
// Pending entries the device never showed (a refused command) are dropped
// after this many.
constexpr size_t PendingKept = 16;

} // namespace

void SingerQueue::addPending(int num, const QString& singer)
{
    m_justAdded = !singer.isEmpty();
    if (singer.isEmpty())
        return;
    m_pending.push_back(SingerEntry{num, singer, false, false});
    if (m_pending.size() > PendingKept)
        m_pending.pop_front();
}

void SingerQueue::addRestored(int num, const QString& singer)
{
    addPending(num, singer);
    if (!singer.isEmpty())
        m_pending.back().restored = true;
}

void SingerQueue::addPlaced(int num, const QString& singer)
{
    addPending(num, singer);
    if (!singer.isEmpty()) {
        m_pending.back().restored = true;
        m_pending.back().fixed = true;
    }
}

namespace {

void moveEntry(std::vector<SingerEntry>& entries, int from, int to, bool byHand)
{
    const int n = int(entries.size());
    if (from < 0 || from >= n || to < 0 || to >= n)
        return;
    SingerEntry entry = entries[size_t(from)];
    entry.fixed = entry.fixed || byHand;
    entry.unplaced = false;
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, entry);
}

} // namespace

void SingerQueue::moveByHand(int from, int to)
{
    // A song just queued at the end and moved before the device showed it
    // (a drop on a row): it keeps the place it is moved to.
    if (from == int(m_entries.size()) && m_justAdded && !m_pending.empty()) {
        m_pending.back().restored = true;
        m_pending.back().fixed = true;
        return;
    }
    moveEntry(m_entries, from, to, true);
}

void SingerQueue::moveForRotation(int from, int to)
{
    moveEntry(m_entries, from, to, false);
}

void SingerQueue::apply(const std::vector<int>& numbers)
{
    m_justAdded = false;
    const size_t n = m_entries.size();
    const size_t m = numbers.size();
    constexpr int none = -1;
    std::vector<int> matchOf(m, none); // new position -> old position
    std::vector<bool> oldUsed(n, false);

    // Longest common subsequence: what kept its order is the same entry.
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            lcs[i][j] = m_entries[i].num == numbers[j] ? lcs[i + 1][j + 1] + 1
                                                       : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    // Where the same song stands twice and one went, the earlier one is
    // taken as gone: the top leaves when its song starts.
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (lcs[i + 1][j] == lcs[i][j]) {
            ++i;
        } else if (m_entries[i].num == numbers[j] && lcs[i][j] == lcs[i + 1][j + 1] + 1) {
            matchOf[j] = int(i);
            oldUsed[i] = true;
            ++i;
            ++j;
        } else {
            ++j;
        }
    }
    // A moved entry left the common order: match it by its song, the
    // nearest entry of that song where it stood twice.
    for (size_t j = 0; j < m; ++j) {
        if (matchOf[j] != none)
            continue;
        size_t best = n;
        for (size_t i = 0; i < n; ++i) {
            if (oldUsed[i] || m_entries[i].num != numbers[j])
                continue;
            const auto distance = [j](size_t k) { return k > j ? k - j : j - k; };
            if (best == n || distance(i) < distance(best))
                best = i;
        }
        if (best < n) {
            matchOf[j] = int(best);
            oldUsed[best] = true;
        }
    }

    // The entry that was first and is gone has most likely started playing.
    if (n > 0 && !oldUsed[0]) {
        m_departed.push_front(m_entries[0]);
        if (m_departed.size() > DepartedKept)
            m_departed.pop_back();
    }

    std::vector<SingerEntry> next(m);
    for (size_t j = 0; j < m; ++j) {
        if (matchOf[j] != none) {
            next[j] = m_entries[size_t(matchOf[j])];
            continue;
        }
        next[j].num = numbers[j];
        const auto p = std::find_if(m_pending.begin(), m_pending.end(),
                                    [&](const SingerEntry& e) { return e.num == numbers[j]; });
        if (p != m_pending.end()) {
            next[j].singer = p->singer;
            next[j].fixed = p->fixed;
            next[j].unplaced = !p->restored;
            m_pending.erase(p);
        }
    }
    m_entries = std::move(next);
}

int SingerQueue::firstUnplaced() const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].unplaced)
            return int(i);
    return -1;
}

void SingerQueue::markPlaced(int pos)
{
    if (pos >= 0 && pos < int(m_entries.size()))
        m_entries[size_t(pos)].unplaced = false;
}

void SingerQueue::clearUnplaced()
{
    for (SingerEntry& e : m_entries)
        e.unplaced = false;
}

QString SingerQueue::singerFor(int num)
{
    SingerEntry* played = nullptr;
    if (!m_departed.empty() && m_departed.front().num == num && !m_departed.front().credited)
        played = &m_departed.front();
    else if (!m_entries.empty() && m_entries.front().num == num && !m_entries.front().credited)
        played = &m_entries.front();
    if (!played)
        return QString();
    played->credited = true;
    return played->singer;
}

int rotationTarget(const std::vector<SingerEntry>& queue, int newPos)
{
    if (newPos < 0 || newPos >= int(queue.size()))
        return newPos;
    const QString& singer = queue[size_t(newPos)].singer;
    if (singer.isEmpty())
        return newPos;

    // The others in queue order, each with its round: how many entries of
    // the same singer come before it.
    std::vector<int> rounds;
    std::vector<const SingerEntry*> others;
    int ownRound = 0;
    for (int i = 0; i < int(queue.size()); ++i) {
        if (i == newPos)
            continue;
        const SingerEntry& e = queue[size_t(i)];
        others.push_back(&e);
        // Entries placed by hand, and new ones still waiting for their own
        // place, count for nothing.
        if (e.fixed || e.unplaced) {
            rounds.push_back(-1);
            continue;
        }
        int round = 0;
        if (!e.singer.isEmpty())
            for (size_t k = 0; k + 1 < others.size(); ++k)
                if (!others[k]->fixed && !others[k]->unplaced && others[k]->singer == e.singer)
                    ++round;
        rounds.push_back(round);
        if (e.singer == singer)
            ++ownRound;
    }
    // After the last entry of this round or an earlier one.
    int target = 0;
    for (int k = 0; k < int(others.size()); ++k)
        if (rounds[size_t(k)] >= 0 && rounds[size_t(k)] <= ownRound)
            target = k + 1;
    return target;
}
