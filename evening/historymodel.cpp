#include "historymodel.h"

#include "historycsv.h"
#include "historystore.h"

#include <QLocale>
#include <QSet>
#include <QUrl>

#include <algorithm>

int HistorySongModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : songs.size();
}

QVariant HistorySongModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= songs.size())
        return {};
    const HistoryEntry &e = songs.at(index.row());
    switch (role) {
    case TimeRole:
        return e.started.toLocalTime().toString(QStringLiteral("HH:mm"));
    case NumberRole:
        return e.number;
    case Qt::DisplayRole:
    case TitleRole:
        return e.title;
    case ArtistRole:
        return e.artist;
    case SingerRole:
        return e.singer;
    case KeyRole:
        return e.key;
    case TempoRole:
        return e.tempo;
    case CompletedRole:
        return e.completed;
    default:
        return {};
    }
}

QHash<int, QByteArray> HistorySongModel::roleNames() const
{
    return {{TimeRole, "time"},     {NumberRole, "number"},      {TitleRole, "title"},
            {ArtistRole, "artist"}, {SingerRole, "singer"},      {KeyRole, "key"},
            {TempoRole, "tempo"},   {CompletedRole, "completed"}};
}

void HistorySongModel::setPlays(const QVector<HistoryEntry> &plays)
{
    beginResetModel();
    songs = plays;
    endResetModel();
}

HistoryModel::HistoryModel(HistoryStore *historyStore, QObject *parent)
    : QAbstractListModel(parent)
    , store(historyStore)
{
    reload();
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : evenings.size();
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= evenings.size())
        return {};
    const HistoryEvening &evening = evenings.at(index.row());
    const QDateTime first = all.at(evening.first).started.toLocalTime();
    switch (role) {
    case DateRole:
        return first;
    case Qt::DisplayRole:
    case TitleRole:
        return QLocale().toString(first, QLocale::ShortFormat);
    case SongCountRole:
        return evening.count;
    case SingerCountRole: {
        QSet<QString> singers;
        for (int i = evening.first; i < evening.first + evening.count; ++i) {
            if (!all.at(i).singer.isEmpty())
                singers.insert(all.at(i).singer);
        }
        return singers.size();
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryModel::roleNames() const
{
    return {{DateRole, "date"},
            {TitleRole, "title"},
            {SongCountRole, "songCount"},
            {SingerCountRole, "singerCount"}};
}

void HistoryModel::reload()
{
    // The selection follows its evening: the newest stays the newest as
    // songs are added to it.
    const int oldCount = evenings.size();
    beginResetModel();
    all = store ? store->entries() : QVector<HistoryEntry>();
    evenings = groupEvenings(all);
    std::reverse(evenings.begin(), evenings.end());
    endResetModel();
    int row = selected;
    if (row >= 0)
        row += evenings.size() - oldCount;
    if (row < 0 || row >= evenings.size())
        row = evenings.isEmpty() ? -1 : 0;
    selected = -2; // always refresh the songs
    selectEvening(row);
}

void HistoryModel::selectEvening(int row)
{
    if (row < -1 || row >= evenings.size())
        row = -1;
    const bool changed = row != selected;
    selected = row;
    songModel.setPlays(eveningPlays(row < 0 ? -2 : row));
    if (changed)
        emit selectedEveningChanged();
}

QVector<HistoryEntry> HistoryModel::eveningPlays(int row) const
{
    if (row == -1)
        return all;
    if (row < 0 || row >= evenings.size())
        return {};
    return all.mid(evenings.at(row).first, evenings.at(row).count);
}

QString HistoryModel::exportCsv(const QString &path, int row) const
{
    const QUrl url(path);
    const QString file = url.isLocalFile() ? url.toLocalFile() : path;
    QString error;
    if (!writeHistoryCsv(file, eveningPlays(row), &error))
        return tr("Cannot write %1: %2").arg(file, error);
    return {};
}

QVariantMap HistoryModel::lastParameters(const QString &singer, int number) const
{
    const auto found = store ? store->lastParameters(singer, number) : std::nullopt;
    if (!found)
        return {};
    return {{QStringLiteral("key"), found->first}, {QStringLiteral("tempo"), found->second}};
}
