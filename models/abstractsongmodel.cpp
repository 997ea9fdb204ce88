/*
 * A list model base that shows song records by role: each subclass supplies rowCount() and
 * songForRow(), and data(), getItem() and songNumbers() all read through dataForRow(). It keeps a
 * count signal in step with row changes and follows MediaDB as it closes, opens and is destroyed.
 */
#include "abstractsongmodel.h"

#include "mediadb.h"
#include "songmodelitem.h"

#include <QString>

namespace {

QString songTitle(const vyn_song_info_t *song)
{
    const QString title = QString::fromUtf8(song->title);
    // Without a movie name, or with an empty one, the title is shown alone.
    if (!song->movie || !*song->movie)
        return title;
    // Both texts replace their markers in one pass, so a title that happens
    // to contain "%2" is shown as it is.
    return AbstractSongModel::tr("%1 (OST %2)").arg(title, QString::fromUtf8(song->movie));
}

} // namespace

AbstractSongModel::AbstractSongModel(QObject *parent, MediaDB *mediaDB)
    : QAbstractListModel(parent)
    , m_mediaDB(mediaDB)
{
    // These names are what getItem() looks roles up by.
    m_roleNames = {
        {NumRole, "num"},       {TypeRole, "type"},         {TitleRole, "title"},
        {ArtistRole, "artist"}, {DateRole, "date"},         {VoiceRole, "voice"},
        {KeyRole, "key"},       {TempoRole, "tempo"},       {BvocalRole, "bvocal"},
        {GenreRole, "genre"},   {DurationRole, "duration"}, {OptsRole, "opts"},
    };

    // Every row insertion, removal and reset changes count(), so each one signals it.
    connect(this, &QAbstractItemModel::rowsInserted, this, &AbstractSongModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &AbstractSongModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &AbstractSongModel::countChanged);

    if (m_mediaDB) {
        // refreshSongs() is called with false when MediaDB closes and with true once it has
        // opened.
        connect(m_mediaDB, &MediaDB::closing, this, [this] { refreshSongs(false); });
        connect(m_mediaDB, &MediaDB::opened, this, [this] { refreshSongs(true); });
        // The records and placeholders die with MediaDB; rows that outlive it
        // must not show them any more.
        connect(m_mediaDB, &QObject::destroyed, this, [this] {
            m_mediaDB = nullptr;
            clear();
        });
    }
}

QVariant AbstractSongModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    // An index past the end reads nothing rather than asking songForRow() for a row that does not
    // exist.
    if (!index.isValid() || row < 0 || row >= rowCount())
        return QVariant();
    return dataForRow(role, row);
}

QVariant AbstractSongModel::dataForRow(int role, int row) const
{
    const vyn_song_info_t *song = songForRow(row);
    // A row without a record gives an empty value for every role.
    if (!song)
        return QVariant();
    switch (role) {
    case NumRole:
        return song->num;
    case TypeRole:
        return song->type;
    case TitleRole:
        return songTitle(song);
    case ArtistRole: {
        const QString artist = QString::fromUtf8(song->singer);
        // Upper-casing happens at read time, so setCapitalizedArtists() only has to signal every
        // row as changed.
        return m_capitalizedArtists ? artist.toUpper() : artist;
    }
    case DateRole:
        return song->release;
    case VoiceRole:
        return song->voice;
    case KeyRole:
        return song->key;
    case TempoRole:
        return song->tempo;
    case BvocalRole:
        return song->bvocal;
    case GenreRole:
        return song->genre;
    case DurationRole:
        return song->duration;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> AbstractSongModel::roleNames() const
{
    return m_roleNames;
}

int AbstractSongModel::count() const
{
    return rowCount();
}

void AbstractSongModel::setCapitalizedArtists(bool value)
{
    if (value == m_capitalizedArtists)
        return;
    m_capitalizedArtists = value;
    emitAllRowsChanged();
}

void AbstractSongModel::emitAllRowsChanged()
{
    const int rows = rowCount();
    // An empty model has no index(0), so it signals nothing; the empty roles list marks every role
    // as changed.
    if (rows > 0)
        emit dataChanged(index(0), index(rows - 1), {});
}

QVariant AbstractSongModel::getItem(int rowIndex, const QString &role) const
{
    if (rowIndex < 0 || rowIndex >= rowCount())
        return QVariant();
    // An unknown role name gives 0, which is handed to dataForRow() as it stands.
    const int id = roleNames().key(role.toLatin1(), 0);
    return dataForRow(id, rowIndex);
}

std::vector<int> AbstractSongModel::songNumbers() const
{
    const int rows = rowCount();
    std::vector<int> numbers;
    numbers.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const vyn_song_info_t *song = songForRow(row);
        // A row without a record gives 0, so the list stays one entry per row and in row order.
        numbers.push_back(song ? song->num : 0);
    }
    return numbers;
}
