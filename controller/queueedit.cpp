// Queue changes: how each is recorded, reversed, checked against the
// list of the moment and played on a copy of it.
#include "queueedit.h"

#include <algorithm>

namespace {

bool holds(const QueueEntries& list, int pos, const QueueEntry& e)
{
    return pos >= 0 && pos < int(list.size()) && list[size_t(pos)] == e;
}

std::optional<QueueEntry> at(const QueueEntries& list, int pos)
{
    if (pos < 0 || pos >= int(list.size()))
        return std::nullopt;
    return list[size_t(pos)];
}

// An entry that is not where it was recorded: gone altogether, or the list
// around it moved on.
QueueEdit::Check missing(const QueueEntries& list,
                           const QueueEntry& e)
{
    return std::find(list.begin(), list.end(), e) == list.end() ? QueueEdit::Gone
                                                                : QueueEdit::Changed;
}

} // namespace

QueueEdit QueueEdit::insert(const QueueEntries& list, int pos,
                                const QueueEntry& entry, const QString& singer)
{
    QueueEdit e;
    e.kind = Insert;
    e.pos = pos;
    e.entry = entry;
    e.before = at(list, pos - 1);
    e.after = at(list, pos);
    e.singers = QStringList{singer};
    return e;
}

QueueEdit QueueEdit::remove(const QueueEntries& list, int pos,
                                const QString& singer)
{
    QueueEdit e;
    e.kind = Delete;
    e.pos = pos;
    e.entry = list.at(size_t(pos));
    e.before = at(list, pos - 1);
    e.after = at(list, pos + 1);
    e.singers = QStringList{singer};
    return e;
}

QueueEdit QueueEdit::move(const QueueEntries& list, int from, int to)
{
    QueueEdit e;
    e.kind = Move;
    e.pos = from;
    e.to = to;
    e.entry = list.at(size_t(from));
    return e;
}

QueueEdit QueueEdit::modify(const QueueEntries& list, int pos,
                                const QueueEntry& changed)
{
    QueueEdit e;
    e.kind = Modify;
    e.pos = pos;
    e.entry = list.at(size_t(pos));
    e.changed = changed;
    return e;
}

QueueEdit QueueEdit::clear(const QueueEntries& list,
                               const QStringList& singers)
{
    QueueEdit e;
    e.kind = Clear;
    e.entries = list;
    e.singers = singers;
    return e;
}

QueueEdit QueueEdit::inverse() const
{
    QueueEdit e = *this;
    switch (kind) {
    case Insert:
        e.kind = Delete;
        break;
    case Delete:
        e.kind = Insert;
        break;
    case Move:
        std::swap(e.pos, e.to);
        break;
    case Modify:
        std::swap(e.entry, e.changed);
        break;
    case Clear:
        e.kind = Restore;
        break;
    case Restore:
        e.kind = Clear;
        break;
    }
    return e;
}

QueueEdit::Check QueueEdit::check(const QueueEntries& list) const
{
    const int size = int(list.size());
    switch (kind) {
    case Insert:
        // The new entry goes between the rows it was recorded between.
        if (pos < 0 || pos > size || (before && !holds(list, pos - 1, *before)) ||
            (after && !holds(list, pos, *after)))
            return Changed;
        return Fits;
    case Delete:
    case Modify:
        return holds(list, pos, entry) ? Fits : missing(list, entry);
    case Move:
        if (!holds(list, pos, entry))
            return missing(list, entry);
        return to >= 0 && to < size ? Fits : Changed;
    case Clear:
        // Only the very list that was brought back goes again; whatever
        // came since is not this change's to throw away.
        return list == entries ? Fits : Changed;
    case Restore:
        // The remembered songs can always be queued again.
        return Fits;
    }
    return Changed;
}

void QueueEdit::apply(QueueEntries& list) const
{
    switch (kind) {
    case Insert:
        list.insert(list.begin() + pos, entry);
        break;
    case Delete:
        list.erase(list.begin() + pos);
        break;
    case Move: {
        const QueueEntry moved = list[size_t(pos)];
        list.erase(list.begin() + pos);
        list.insert(list.begin() + to, moved);
        break;
    }
    case Modify:
        list[size_t(pos)] = changed;
        break;
    case Clear:
        list.clear();
        break;
    case Restore:
        list.insert(list.begin(), entries.begin(), entries.end());
        break;
    }
}

int QueueEdit::songNumber() const
{
    return entry.num;
}
