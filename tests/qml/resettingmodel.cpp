/*
 * Serves a list of QVariant maps to QML with one role per key name: role names are numbered from
 * Qt::UserRole + 1 in list order, and data() turns a role back into that key.
 */
#include "resettingmodel.h"

namespace {
const QList<QByteArray> roles = {"num", "type", "title", "artist", "duration", "bvocal", "opts"};
}

int ResettingModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant ResettingModel::data(const QModelIndex &index, int role) const
{
    // For example "title" is third in the list, so its role is Qt::UserRole + 3 and its column is
    // 2.
    const int column = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= m_rows.size() || column < 0 || column >= roles.size())
        return QVariant();
    return m_rows.at(index.row()).toMap().value(QString::fromLatin1(roles.at(column)));
}

QHash<int, QByteArray> ResettingModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, roles.at(i));
    return names;
}

void ResettingModel::replaceRows(const QVariantList &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
    emit countChanged();
}
