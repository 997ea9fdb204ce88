#ifndef FAVOURITEUSERSMODEL_H
#define FAVOURITEUSERSMODEL_H

#include "favouritesstore.h"

#include <QAbstractListModel>
#include <QVariantMap>
#include <QVector>

// The users of the favourites section, by number, read afresh from the store
// whenever its users change.
class FavouriteUsersModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Roles {
        UserIdRole = Qt::UserRole + 1,
        UserNameRole,
        UserNoteRole,
    };

    explicit FavouriteUsersModel(FavouritesStore* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return m_users.size(); }

    Q_INVOKABLE void reload();
    // {"userid", "username", "usernote"} of the row; empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const;
    // The last row whose name begins with the text, letter case aside, and
    // taken literally (a singer may well be called "A+B"); -1 when none.
    Q_INVOKABLE int lastRowStartingWith(const QString& text) const;

signals:
    void countChanged();

private:
    FavouritesStore* m_store;
    QVector<FavouriteUser> m_users;
};

#endif // FAVOURITEUSERSMODEL_H
