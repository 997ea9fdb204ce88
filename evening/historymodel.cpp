/*
 * Both list models of the history view live here. HistoryModel holds every stored play in all,
 * oldest first, and cuts it into evenings kept newest first. It feeds the selected evening's plays
 * into the HistorySongModel it owns. reload rebuilds all of this, while addPlay and updatePlay
 * patch it in place.
 */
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

void HistorySongModel::appendPlays(const QVector<HistoryEntry> &plays)
{
    if (plays.isEmpty())
        return;
    // The row range is inclusive, so appending 3 plays to 5 songs inserts rows 5 to 7. The empty
    // check above keeps last from falling below first.
    beginInsertRows(QModelIndex(), songs.size(), songs.size() + plays.size() - 1);
    songs += plays;
    endInsertRows();
}

void HistorySongModel::replacePlay(int row, const HistoryEntry &play)
{
    if (row < 0 || row >= songs.size())
        return;
    songs[row] = play;
    emit dataChanged(index(row), index(row));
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
    // Every evening holds at least one play, from both groupEvenings and addPlay, so all.at(first)
    // exists.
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
    // New evenings appear at the top, so the old selection moves down by however many rows were
    // added: row 1 with 3 evenings before and 4 after becomes row 2. No selection, or a row now
    // out of range, falls to the newest evening, or to -1 when there are none.
    int row = selected;
    if (row >= 0)
        row += evenings.size() - oldCount;
    if (row < 0 || row >= evenings.size())
        row = evenings.isEmpty() ? -1 : 0;
    // -2 differs from any row selectEvening can keep, so changed comes out true and
    // selectedEveningChanged is emitted.
    selected = -2; // always refresh the songs
    selectEvening(row);
}

void HistoryModel::addPlay(const HistoryEntry &play)
{
    // Plays come in the order they start: a new one ends the list, and
    // either lengthens the newest evening or opens a new one.
    const bool sameEvening = !all.isEmpty() && !evenings.isEmpty() &&
                             all.last().started.secsTo(play.started) <= eveningGapSeconds;
    all.append(play);
    if (sameEvening) {
        // The newest evening is row 0. Only its counts change, so only those roles are signalled.
        ++evenings.first().count;
        emit dataChanged(index(0), index(0), {SongCountRole, SingerCountRole});
        if (selected == 0)
            songModel.appendPlays({play});
    } else {
        beginInsertRows(QModelIndex(), 0, 0);
        // first indexes into all, which is oldest first, so the new evening starts at the play
        // just appended.
        evenings.prepend({int(all.size() - 1), 1});
        endInsertRows();
        // The selection follows its evening, now one row further down.
        if (selected >= 0) {
            ++selected;
            emit selectedEveningChanged();
        }
    }
    // With no evening chosen, the newest is shown.
    if (selected == -1) {
        selected = 0;
        // The song list is empty while selected is -1, because selectEvening cleared it, so
        // appending the newest evening fills it without a reset.
        songModel.appendPlays(eveningPlays(0));
        emit selectedEveningChanged();
    }
}

void HistoryModel::updatePlay(const HistoryEntry &play)
{
    // The search runs from the newest end. An id not found in all changes nothing.
    int at = all.size() - 1;
    while (at >= 0 && all.at(at).id != play.id)
        --at;
    if (at < 0)
        return;
    all[at] = play;
    if (selected >= 0 && selected < evenings.size()) {
        const HistoryEvening &shown = evenings.at(selected);
        if (at >= shown.first && at < shown.first + shown.count)
            songModel.replacePlay(at - shown.first, play);
    }
}

void HistoryModel::selectEvening(int row)
{
    // An out-of-range row becomes -1, meaning nothing is selected. The song list is reset even
    // when the row is unchanged.
    if (row < -1 || row >= evenings.size())
        row = -1;
    const bool changed = row != selected;
    selected = row;
    // -1 is mapped to -2 because eveningPlays(-1) means the whole history. -2 gives an empty list,
    // so with nothing selected the list shows no songs.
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
    // A file URL from a dialog becomes a local path; any other text, a plain path included, is
    // used as it is.
    const QUrl url(path);
    const QString file = url.isLocalFile() ? url.toLocalFile() : path;
    QString error;
    if (!writeHistoryCsv(file, eveningPlays(row), &error))
        return tr("Cannot write %1: %2").arg(file, error);
    return {};
}

QVariantMap HistoryModel::lastParameters(const QString &singer, int number) const
{
    // Without a store the answer is empty, as if the singer never sang the song.
    const auto found = store ? store->lastParameters(singer, number) : std::nullopt;
    if (!found)
        return {};
    return {{QStringLiteral("key"), found->first}, {QStringLiteral("tempo"), found->second}};
}
