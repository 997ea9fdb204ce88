#ifndef FAVOURITESONGSMODEL_H
#define FAVOURITESONGSMODEL_H

#include "favouritesstore.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantMap>
#include <QVector>

// The favourite songs of the user the section shows, with their titles and
// artists from the catalogue, in the order the section's sort choice asks
// for.  Songs gone from the catalogue stay stored but are not listed.  It
// follows the store's changes to the shown user's songs.
//
// The catalogue is any object with songMapByNum(number) giving a song as a
// map with "num", "title" and "artist" (the controller, or a stand-in).
class FavouriteSongsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int userId READ userId NOTIFY userIdChanged)
    Q_PROPERTY(int sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QObject* catalogue READ catalogue WRITE setCatalogue NOTIFY catalogueChanged)
public:
    enum Roles {
        NumberRole = Qt::UserRole + 1,
        OptionsRole,
        ArtistRole,
        TitleRole,
    };
    // The section's sort choices, in the order of its list.
    enum SortOrder {
        ByNumber = 0,
        ByArtist = 1,
        ByTitle = 2
    };
    Q_ENUM(SortOrder)

    explicit FavouriteSongsModel(FavouritesStore* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return m_rows.size(); }

    int userId() const { return m_userId; }
    int sortOrder() const { return m_sortOrder; }
    // Out of range falls back to by number.
    void setSortOrder(int order);
    QObject* catalogue() const { return m_catalogue; }
    void setCatalogue(QObject* catalogue);

    // Lists the user's songs (-1: nobody's), read afresh.
    Q_INVOKABLE void showUser(int userId);
    Q_INVOKABLE void reload();
    // {"songnum", "songopts", "artist", "title"} of the row.
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();
    void userIdChanged();
    void sortOrderChanged();
    void catalogueChanged();

private:
    struct Row {
        int number = 0;
        qint64 options = 0;
        QString artist;
        QString title;
    };
    QVariantMap lookUp(int number) const;

    FavouritesStore* m_store;
    QPointer<QObject> m_catalogue;
    QVector<Row> m_rows;
    int m_userId = -1;
    int m_sortOrder = ByNumber;
};

#endif // FAVOURITESONGSMODEL_H
