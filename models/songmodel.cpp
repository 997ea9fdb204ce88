#include "songmodel.h"

#include "songmodelitem.h"

#include <algorithm>

SongModel::SongModel(QObject *parent, MediaDB *mediaDB)
    : AbstractSongModel(parent, mediaDB)
{
}

SongModel::~SongModel() = default;

int SongModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children; a view that asks below a row must hear so.
    return parent.isValid() ? 0 : int(m_index.size());
}

const vyn_song_info_t *SongModel::songForRow(int row) const
{
    return m_items[size_t(m_index[size_t(row)])]->song();
}

QVariant SongModel::dataForRow(int role, int row) const
{
    if (role == OptsRole)
        return QVariant::fromValue(m_items[size_t(m_index[size_t(row)])].get());
    return AbstractSongModel::dataForRow(role, row);
}

SongModel::SortKey SongModel::sortKey(const SongModelItem &item) const
{
    const int n = item.num();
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
    return m_indexBuildType == IndexByTitle || m_indexBuildType == IndexByArtist
        || m_indexBuildType == IndexByArtistTitle;
}

void SongModel::addToIndex(size_t first)
{
    const size_t old = m_index.size();
    for (size_t position = first; position < m_items.size(); ++position)
        m_index.push_back(int(position));
    if (m_indexBuildType == IndexUnsorted)
        return;

    // Each comparison would cost up to four rank look-ups; looking each
    // item's ranks up once is cheaper for all but the smallest lists.
    std::vector<SortKey> keys;
    keys.reserve(m_items.size());
    for (const auto &item : m_items)
        keys.push_back(sortKey(*item));
    const auto less = [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; };

    // Sorting the newcomers stably and merging them behind equal rows gives
    // the same rows as inserting each at its upper bound in turn, without
    // moving the whole index once per item.
    const auto middle = m_index.begin() + std::ptrdiff_t(old);
    std::stable_sort(middle, m_index.end(), less);
    std::inplace_merge(m_index.begin(), middle, m_index.end(), less);
}

void SongModel::addItems(const std::vector<int> &numbers)
{
    if (numbers.empty() || !mediaDB())
        return;
    const int old = rowCount();
    beginInsertRows(QModelIndex(), old, old + int(numbers.size()) - 1);
    const size_t first = m_items.size();
    m_items.reserve(first + numbers.size());
    for (int number : numbers) {
        m_items.push_back(std::make_unique<SongModelItem>(mediaDB()->getSongByNumber(number), 0,
                                                          0, 0, LineCountOption::Default));
    }
    addToIndex(first);
    endInsertRows();
    // The rows were announced at the end, but a sorted insertion may have
    // moved the content of the rows that were there before.
    if (old > 0)
        emit dataChanged(index(0), index(old - 1), {});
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
        if (m_items[size_t(m_index[size_t(row)])]->num() == number) {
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
    std::vector<bool> removed(m_items.size(), false);
    for (auto it = firstRow; it != endRow; ++it)
        removed[size_t(*it)] = true;
    m_index.erase(firstRow, endRow);

    // Each remaining entry moves down by the removed positions below it.
    std::vector<int> newPosition(m_items.size(), -1);
    size_t kept = 0;
    for (size_t position = 0; position < m_items.size(); ++position) {
        if (removed[position])
            continue;
        newPosition[position] = int(kept);
        if (kept != position)
            m_items[kept] = std::move(m_items[position]);
        ++kept;
    }
    m_items.resize(kept);
    for (int &entry : m_index)
        entry = newPosition[size_t(entry)];
    endRemoveRows();
    return true;
}

void SongModel::clear()
{
    beginResetModel();
    m_index.clear();
    m_items.clear();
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
    if (m_items.empty())
        return;

    beginInsertRows(QModelIndex(), 0, int(m_items.size()) - 1);
    addToIndex(0);
    endInsertRows();
}

void SongModel::refreshSongs(bool opened)
{
    if (m_items.empty() || !mediaDB())
        return;
    for (const auto &item : m_items)
        item->setSong(mediaDB()->getSongByNumber(item->num()));
    // A new catalogue brings new ranks, and the sorted insertion relies on
    // rows that are in order.
    if (opened && ordersByWeight()) {
        rebuildIndex();
        return;
    }
    emitAllRowsChanged();
}
