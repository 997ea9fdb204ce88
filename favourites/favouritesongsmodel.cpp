/*
 * Lists one user's favourite songs from a FavouritesStore, each joined with its artist and title
 * from a catalogue object found only at run time. reload() rebuilds every row and resets the
 * model; it runs when the user, sort order or catalogue is set, and when the store reports a
 * change for the shown user. A negative user id shows nothing, and songs the catalogue does not
 * know are left out.
 */
#include "favouritesongsmodel.h"

#include <QMetaMethod>

#include <algorithm>

FavouriteSongsModel::FavouriteSongsModel(FavouritesStore* store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    // Changes to other users' lists are ignored.
    connect(store, &FavouritesStore::songsChanged, this, [this](int userId) {
        if (userId == m_userId)
            reload();
    });
}

int FavouriteSongsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant FavouriteSongsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case NumberRole:
        return row.number;
    case OptionsRole:
        return row.options;
    case ArtistRole:
        return row.artist;
    // Display shares the title so plain views show titles.
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    default:
        return {};
    }
}

QHash<int, QByteArray> FavouriteSongsModel::roleNames() const
{
    return {{NumberRole, "songnum"},
            {OptionsRole, "songopts"},
            {ArtistRole, "artist"},
            {TitleRole, "title"}};
}

void FavouriteSongsModel::setSortOrder(int order)
{
    // Values outside the range from ByNumber to ByTitle fall back to ByNumber rather than being
    // refused.
    if (order < ByNumber || order > ByTitle)
        order = ByNumber;
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    emit sortOrderChanged();
    reload();
}

void FavouriteSongsModel::setCatalogue(QObject* catalogue)
{
    if (catalogue == m_catalogue)
        return;
    m_catalogue = catalogue;
    emit catalogueChanged();
    reload();
}

void FavouriteSongsModel::showUser(int userId)
{
    // The model reloads even for the same user, so showUser doubles as a refresh.
    const bool changed = userId != m_userId;
    m_userId = userId;
    if (changed)
        emit userIdChanged();
    reload();
}

// The controller answers with a QVariantMap, a scene object with a QVariant.
QVariantMap FavouriteSongsModel::lookUp(int number) const
{
    if (!m_catalogue)
        return {};
    const QMetaObject* meta = m_catalogue->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // The first songMapByNum with one parameter decides: a QVariantMap one whose parameter is
        // not int yields an empty map without trying further methods.
        if (method.name() != "songMapByNum" || method.parameterCount() != 1)
            continue;
        if (method.returnType() == QMetaType::QVariantMap) {
            QVariantMap song;
            if (method.parameterType(0) == QMetaType::Int)
                method.invoke(m_catalogue, Qt::DirectConnection, Q_RETURN_ARG(QVariantMap, song),
                              Q_ARG(int, number));
            return song;
        }
        if (method.returnType() == QMetaType::QVariant &&
            method.parameterType(0) == QMetaType::QVariant) {
            QVariant song;
            method.invoke(m_catalogue, Qt::DirectConnection, Q_RETURN_ARG(QVariant, song),
                          Q_ARG(QVariant, number));
            return song.toMap();
        }
    }
    return {};
}

void FavouriteSongsModel::reload()
{
    const int before = m_rows.size();
    QVector<Row> rows;
    if (m_userId >= 0) {
        const QVector<FavouriteSong> songs = m_store->songList(m_userId);
        for (const FavouriteSong& song : songs) {
            const QVariantMap found = lookUp(song.number);
            // A song the catalogue returns no "num" for is dropped, so the count can be below the
            // length of the store's list.
            if (!found.contains(QStringLiteral("num")))
                continue;
            // The number shown is the catalogue's num, not the stored one.
            rows.append({found.value(QStringLiteral("num")).toInt(), song.options,
                         found.value(QStringLiteral("artist")).toString(),
                         found.value(QStringLiteral("title")).toString()});
        }
    }
    // By number the store's order stands.  Equal names keep it.
    if (m_sortOrder == ByArtist)
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return QString::localeAwareCompare(a.artist, b.artist) < 0;
        });
    else if (m_sortOrder == ByTitle)
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return QString::localeAwareCompare(a.title, b.title) < 0;
        });
    // A full reset rather than row moves, as the sort can reorder every row.
    beginResetModel();
    m_rows = rows;
    endResetModel();
    // A reload with as many rows as before, even of other songs, emits no countChanged; the reset
    // still refreshes views.
    if (m_rows.size() != before)
        emit countChanged();
}

QVariantMap FavouriteSongsModel::get(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const Row& r = m_rows.at(row);
    // The keys match roleNames, so QML sees the same names through get() as through roles.
    return {{QStringLiteral("songnum"), r.number},
            {QStringLiteral("songopts"), r.options},
            {QStringLiteral("artist"), r.artist},
            {QStringLiteral("title"), r.title}};
}
