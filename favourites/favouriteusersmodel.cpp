/*
 * Mirrors the store's user list: the constructor ties reload() to usersChanged, and reload()
 * replaces the whole list with a fresh userList() inside a model reset.
 */
#include "favouriteusersmodel.h"

FavouriteUsersModel::FavouriteUsersModel(FavouritesStore* store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    connect(store, &FavouritesStore::usersChanged, this, &FavouriteUsersModel::reload);
}

int FavouriteUsersModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_users.size();
}

QVariant FavouriteUsersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_users.size())
        return {};
    const FavouriteUser& user = m_users.at(index.row());
    switch (role) {
    case UserIdRole:
        return user.id;
    // The display role gives the name, so a plain view shows it.
    case Qt::DisplayRole:
    case UserNameRole:
        return user.name;
    case UserNoteRole:
        return user.note;
    default:
        return {};
    }
}

QHash<int, QByteArray> FavouriteUsersModel::roleNames() const
{
    return {{UserIdRole, "userid"}, {UserNameRole, "username"}, {UserNoteRole, "usernote"}};
}

void FavouriteUsersModel::reload()
{
    const int before = m_users.size();
    beginResetModel();
    m_users = m_store->userList();
    endResetModel();
    // countChanged fires only when the size differs, so a reload that keeps the same number of
    // users leaves bindings on count alone.
    if (m_users.size() != before)
        emit countChanged();
}

QVariantMap FavouriteUsersModel::get(int row) const
{
    if (row < 0 || row >= m_users.size())
        return {};
    const FavouriteUser& user = m_users.at(row);
    return {{QStringLiteral("userid"), user.id},
            {QStringLiteral("username"), user.name},
            {QStringLiteral("usernote"), user.note}};
}

int FavouriteUsersModel::lastRowStartingWith(const QString& text) const
{
    // The prefix is trimmed and lower-cased, and the rows are searched from the end: with "Ann",
    // "Bob", "anna", the text " AN" gives row 2, and an empty text matches the last row.
    const QString prefix = text.trimmed().toLower();
    for (int row = m_users.size() - 1; row >= 0; --row) {
        if (m_users.at(row).name.toLower().startsWith(prefix))
            return row;
    }
    return -1;
}
