#include "songmodel.h"

#include "songmodelitem.h"

#include <algorithm>

SongModel::SongModel(QObject *parent, MediaDB *mediaDB)
    : AbstractSongModel(parent, mediaDB)
{ }

SongModel::~SongModel() = default;

int SongModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children; a view that asks below a row must hear so.
    return parent.isValid() ? 0 : int(m_index.size());
}

const SongModel::Entry &SongModel::entryForRow(int row) const
{
    Entry &entry = m_entries[size_t(m_index[size_t(row)])];
    if (!entry.song && mediaDB())
        entry.song = mediaDB()->getSongByNumber(entry.num);
    return entry;
}

const vyn_song_info_t *SongModel::songForRow(int row) const
{
    return entryForRow(row).song;
}

SongModelItem *SongModel::itemForRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    Entry &entry = m_entries[size_t(m_index[size_t(row)])];
    if (!entryForRow(row).song)
        return nullptr;
    if (!entry.item) {
        entry.item = std::make_unique<SongModelItem>(entry.song, 0, 0, 0, LineCountOption::Default);
        ++m_itemCount;
    }
    return entry.item.get();
}

std::vector<int> SongModel::numbersInInsertionOrder() const
{
    std::vector<int> numbers;
    numbers.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        numbers.push_back(entry.num);
    return numbers;
}

std::vector<int> SongModel::songNumbers() const
{
    // The numbers are at hand; no record needs looking up for them.
    std::vector<int> numbers;
    numbers.reserve(m_index.size());
    for (int position : m_index)
        numbers.push_back(m_entries[size_t(position)].num);
    return numbers;
}

QVariant SongModel::dataForRow(int role, int row) const
{
    if (role == OptsRole)
        return QVariant::fromValue(itemForRow(row));
    return AbstractSongModel::dataForRow(role, row);
}

SongModel::SortKey SongModel::sortKey(int n) const
{
    switch (m_indexBuildType) {
    case IndexUnsorted:
        return {0, 0};
    case IndexByTitle:
        return {mediaDB()->songWeightByTitle(n), 0};
    case IndexByArtist:
        return {mediaDB()->songWeightByArtist(n), 0};
    case IndexByArtistTitle:
        return {mediaDB()->songWeightByArtist(n), mediaDB()->songWeightByTitle(n)};
    case IndexByNumber:
        break;
    }
    return {n, 0};
}

bool SongModel::ordersByWeight() const
{
    return m_indexBuildType == IndexByTitle || m_indexBuildType == IndexByArtist ||
           m_indexBuildType == IndexByArtistTitle;
}

std::vector<int> SongModel::indexWith(size_t first) const
{
    std::vector<int> index;
    index.reserve(m_entries.size());
    index = m_index;
    for (size_t position = first; position < m_entries.size(); ++position)
        index.push_back(int(position));
    if (m_indexBuildType == IndexUnsorted)
        return index;

    // Each comparison would cost up to four rank look-ups; looking each
    // entry's ranks up once is cheaper for all but the smallest lists.
    std::vector<SortKey> keys;
    keys.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        keys.push_back(sortKey(entry.num));
    const auto less = [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; };

    // Sorting the newcomers stably and merging them behind equal rows gives
    // the same rows as inserting each at its upper bound in turn, without
    // moving the whole index once per entry.
    const auto middle = index.begin() + std::ptrdiff_t(m_index.size());
    std::stable_sort(middle, index.end(), less);
    std::inplace_merge(index.begin(), middle, index.end(), less);
    return index;
}

namespace {

// Beyond this many separate runs of new rows one reset tells the views more
// cheaply than a signal and an index move per run.
constexpr size_t MaxAnnouncedRuns = 64;

} // namespace

void SongModel::insertRuns(const std::vector<int> &sorted, size_t first)
{
    const auto isNew = [first](int position) { return size_t(position) >= first; };
    size_t runs = 0;
    for (size_t row = 0; row < sorted.size(); ++row) {
        if (isNew(sorted[row]) && (row == 0 || !isNew(sorted[row - 1])))
            ++runs;
    }
    if (runs > MaxAnnouncedRuns) {
        beginResetModel();
        m_index = sorted;
        endResetModel();
        return;
    }

    // Runs go in row order: when a run comes in, every row before it in the
    // final order is in place already, so its final rows are its rows now.
    size_t row = 0;
    while (row < sorted.size()) {
        if (!isNew(sorted[row])) {
            ++row;
            continue;
        }
        size_t end = row;
        while (end < sorted.size() && isNew(sorted[end]))
            ++end;
        beginInsertRows(QModelIndex(), int(row), int(end) - 1);
        m_index.insert(m_index.begin() + std::ptrdiff_t(row), sorted.begin() + std::ptrdiff_t(row),
                       sorted.begin() + std::ptrdiff_t(end));
        endInsertRows();
        row = end;
    }
}

void SongModel::addItems(const std::vector<int> &numbers)
{
    if (numbers.empty() || !mediaDB())
        return;
    const size_t first = m_entries.size();
    m_entries.reserve(first + numbers.size());
    for (int number : numbers)
        m_entries.push_back(Entry{number, nullptr, nullptr});
    insertRuns(indexWith(first), first);
}

void SongModel::setItems(const std::vector<int> &numbers)
{
    clear();
    addItems(numbers);
}

void SongModel::setItems(MediaDB::QueryResult result)
{
    std::vector<int> numbers;
    if (result) {
        const int64_t *found = vyn_media_db_query_result_numbers(result.get());
        numbers.reserve(size_t(result->count));
        for (uint64_t i = 0; i < result->count; ++i)
            numbers.push_back(int(found[i]));
    }
    result.reset();
    setItems(numbers);
}

void SongModel::removeNumber(int number)
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        if (m_entries[size_t(m_index[size_t(row)])].num == number) {
            removeRows(row, 1);
            return;
        }
    }
}

bool SongModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || count > rowCount() - row)
        return false;

    beginRemoveRows(parent, row, row + count - 1);
    const auto firstRow = m_index.begin() + row;
    const auto endRow = firstRow + count;
    std::vector<bool> removed(m_entries.size(), false);
    for (auto it = firstRow; it != endRow; ++it)
        removed[size_t(*it)] = true;
    m_index.erase(firstRow, endRow);

    // Each remaining entry moves down by the removed positions below it.
    std::vector<int> newPosition(m_entries.size(), -1);
    size_t kept = 0;
    for (size_t position = 0; position < m_entries.size(); ++position) {
        if (removed[position]) {
            if (m_entries[position].item)
                --m_itemCount;
            continue;
        }
        newPosition[position] = int(kept);
        if (kept != position)
            m_entries[kept] = std::move(m_entries[position]);
        ++kept;
    }
    m_entries.resize(kept);
    for (int &entry : m_index)
        entry = newPosition[size_t(entry)];
    endRemoveRows();
    return true;
}

void SongModel::clear()
{
    beginResetModel();
    m_index.clear();
    m_entries.clear();
    m_itemCount = 0;
    endResetModel();
}

void SongModel::setIndexBuildType(IndexBuildType type)
{
    if (type == m_indexBuildType)
        return;
    m_indexBuildType = type;
    rebuildIndex();
}

void SongModel::rebuildIndex()
{
    beginResetModel();
    m_index.clear();
    endResetModel();
    if (m_entries.empty())
        return;

    const std::vector<int> sorted = indexWith(0);
    beginInsertRows(QModelIndex(), 0, int(sorted.size()) - 1);
    m_index = sorted;
    endInsertRows();
}

void SongModel::refreshSongs(bool opened)
{
    if (m_entries.empty() || !mediaDB())
        return;
    // Records are looked up again when next read; items that exist hold
    // their record themselves.
    for (Entry &entry : m_entries) {
        entry.song = nullptr;
        if (entry.item)
            entry.item->setSong(mediaDB()->getSongByNumber(entry.num));
    }
    // A new catalogue brings new ranks, and the sorted insertion relies on
    // rows that are in order.
    if (opened && ordersByWeight()) {
        rebuildIndex();
        return;
    }
    emitAllRowsChanged();
}
