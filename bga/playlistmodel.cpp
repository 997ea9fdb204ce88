/*
 * Keeps the background audio playlist in memory as a flat list model for the scene, and reads or
 * writes it whole through the PlaylistStore given at construction. load swaps every row for the
 * store's entries with a model reset, while append and remove send row insert and remove
 * notifications. countChanged goes out whenever the number of rows changes. nextRow only reads the
 * rows, to pick which one plays next.
 */
#include "playlistmodel.h"

#include <QRandomGenerator>

PlaylistModel::PlaylistModel(PlaylistStore* store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
{ }

int PlaylistModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const PlaylistEntry& entry = m_entries.at(index.row());
    switch (role) {
    case FilePathRole:
        return entry.filePath;
    case ArtistRole:
        return entry.artist;
    case Qt::DisplayRole:
    case TitleRole:
        return entry.title;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistModel::roleNames() const
{
    return {{FilePathRole, "filepath"}, {ArtistRole, "artist"}, {TitleRole, "title"}};
}

void PlaylistModel::replace(const QVector<PlaylistEntry>& entries)
{
    const int before = m_entries.size();
    beginResetModel();
    m_entries = entries;
    endResetModel();
    // A reset with the same size, such as 3 rows replaced by 3 others, emits no countChanged;
    // views still see the reset.
    if (m_entries.size() != before)
        emit countChanged();
}

bool PlaylistModel::load()
{
    QVector<PlaylistEntry> entries;
    const bool ok = m_store->load(&entries);
    // Replaces even on failure: the store then hands back no entries, so the model empties.
    replace(entries);
    return ok;
}

bool PlaylistModel::save()
{
    return m_store->save(m_entries);
}

void PlaylistModel::append(const QVariant& value)
{
    // A single map is wrapped in a list; anything that is neither a map nor a list converts to an
    // empty list and adds nothing.
    const QVariantList entries =
        value.type() == QVariant::Map ? QVariantList{value} : value.toList();
    if (entries.isEmpty())
        return;
    // Rows are inserted at the end, for example rows 2 to 4 when 2 rows exist and 3 entries come
    // in.
    beginInsertRows(QModelIndex(), m_entries.size(), m_entries.size() + entries.size() - 1);
    for (const QVariant& item : entries) {
        const QVariantMap entry = item.toMap();
        // Missing keys give empty strings.
        m_entries.append({entry.value(QStringLiteral("filepath")).toString(),
                          entry.value(QStringLiteral("artist")).toString(),
                          entry.value(QStringLiteral("title")).toString()});
    }
    endInsertRows();
    emit countChanged();
}

void PlaylistModel::remove(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.remove(row);
    endRemoveRows();
    emit countChanged();
}

void PlaylistModel::clear()
{
    replace({});
}

QVariantMap PlaylistModel::get(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return {};
    const PlaylistEntry& entry = m_entries.at(row);
    return {{QStringLiteral("filepath"), entry.filePath},
            {QStringLiteral("artist"), entry.artist},
            {QStringLiteral("title"), entry.title}};
}

int PlaylistModel::nextRow(int current, bool shuffle) const
{
    const int count = m_entries.size();
    if (count <= 0)
        return -1;
    // With 4 rows, current 3 wraps to 0 and current -1 gives 0; the qint64 widening keeps current
    // + 1 from overflowing.
    if (shuffle)
        return int(QRandomGenerator::global()->bounded(quint32(count)));
    // A removed playing row may leave current at the end: the count wraps
    // it round as any other.
    return int((qint64(current) + 1) % count);
}
