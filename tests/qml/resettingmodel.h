#ifndef RESETTINGMODEL_H
#define RESETTINGMODEL_H

#include <QAbstractListModel>
#include <QVariantList>

// A song list that replaces all its rows at once with a model reset, as
// the catalogue model does for every search.  Rows are maps with the song
// roles; "opts" holds the row's song item.
class ResettingModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return m_rows.size(); }

    Q_INVOKABLE void replaceRows(const QVariantList &rows);
    Q_INVOKABLE void setCapitalizedArtists(bool) { }

signals:
    void countChanged();

private:
    QVariantList m_rows;
};

#endif // RESETTINGMODEL_H
