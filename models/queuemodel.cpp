/*
 * Keeps the device's queue as owned SongModelItem rows built from QueueEntry values, with a
 * running sum of their durations. append, modify and removeRows adjust that sum by what they add
 * or drop and then emit totalDurationChanged; refreshSongs recomputes it from every row. Singer
 * names come from an optional callback and are cached per row in m_singers.
 */
#include "queuemodel.h"

#include "mediadb.h"
#include "songmodelitem.h"

QueueModel::QueueModel(QObject *parent, MediaDB *mediaDB)
    : AbstractSongModel(parent, mediaDB)
{ }

QueueModel::~QueueModel() = default;

int QueueModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children; a view that asks below a row must hear so.
    return parent.isValid() ? 0 : int(m_items.size());
}

const vyn_song_info_t *QueueModel::songForRow(int row) const
{
    return m_items[size_t(row)]->song();
}

QVariant QueueModel::dataForRow(int role, int row) const
{
    // The item pointer stays owned by the model; it lives until its row is replaced or removed.
    if (role == OptsRole)
        return QVariant::fromValue(m_items[size_t(row)].get());
    // Rows past the cache, such as ones appended since the last refreshSingers, read as an empty
    // singer.
    if (role == SingerRole)
        return size_t(row) < m_singers.size() ? m_singers[size_t(row)] : QString();
    return AbstractSongModel::dataForRow(role, row);
}

QHash<int, QByteArray> QueueModel::roleNames() const
{
    QHash<int, QByteArray> names = AbstractSongModel::roleNames();
    names.insert(SingerRole, "singer");
    return names;
}

void QueueModel::refreshSingers()
{
    const int rows = rowCount();
    // Growing the cache fills new rows with empty names, so a lookup that also gives an empty name
    // announces nothing for them.
    m_singers.resize(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const QString singer = m_singerLookup ? m_singerLookup(row) : QString();
        if (singer == m_singers[size_t(row)])
            continue;
        m_singers[size_t(row)] = singer;
        emit dataChanged(index(row), index(row), {SingerRole});
    }
}

std::unique_ptr<SongModelItem> QueueModel::makeItem(const QueueEntry &entry) const
{
    return std::make_unique<SongModelItem>(mediaDB()->getSongByNumber(entry.num), entry.key,
                                           entry.tempo, entry.melody, entry.lineCount);
}

void QueueModel::append(const QueueEntry &entry)
{
    if (!mediaDB())
        return;
    const int n = rowCount();
    beginInsertRows(QModelIndex(), n, n);
    m_items.push_back(makeItem(entry));
    m_totalDuration += m_items.back()->duration();
    endInsertRows();
    emit totalDurationChanged(m_totalDuration);
}

bool QueueModel::modify(int row, const QueueEntry &entry)
{
    if (row < 0 || row >= rowCount() || !mediaDB())
        return false;
    std::unique_ptr<SongModelItem> &slot = m_items[size_t(row)];
    // The same song with the same choices keeps the old item object, and no signal goes out for
    // the row.
    if (*slot == entry)
        return true;
    // Example: a total of 300 with this row at 200 and the new song at 180 gives 300 - 200 + 180 =
    // 280.
    m_totalDuration -= slot->duration();
    slot = makeItem(entry);
    m_totalDuration += slot->duration();
    emit dataChanged(index(row), index(row), {});
    emit totalDurationChanged(m_totalDuration);
    return true;
}

bool QueueModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Comparing count with rowCount() - row avoids overflowing row + count; with 5 rows, row 3
    // takes at most 2.
    if (parent.isValid() || row < 0 || count <= 0 || count > rowCount() - row)
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    const auto first = m_items.begin() + row;
    const auto last = first + count;
    int removedDuration = 0;
    for (auto it = first; it != last; ++it)
        removedDuration += (*it)->duration();
    m_items.erase(first, last);
    endRemoveRows();
    m_totalDuration -= removedDuration;
    emit totalDurationChanged(m_totalDuration);
    return true;
}

void QueueModel::clear()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
    m_totalDuration = 0;
    emit totalDurationChanged(0);
}

// The opened flag is ignored here, since row i stays the device's position i whatever the
// catalogue ranks.
void QueueModel::refreshSongs(bool)
{
    if (!mediaDB())
        return;
    int total = 0;
    for (const auto &item : m_items) {
        item->setSong(mediaDB()->getSongByNumber(item->num()));
        total += item->duration();
    }
    emitAllRowsChanged();
    if (total != m_totalDuration) {
        m_totalDuration = total;
        emit totalDurationChanged(m_totalDuration);
    }
}
