#ifndef SONGMODEL_H
#define SONGMODEL_H

#include "abstractsongmodel.h"
#include "mediadb.h"

#include <memory>
#include <utility>
#include <vector>

class SongModelItem;

// The list behind the catalogue view and the black list view.  It owns one
// SongModelItem per song, kept in the order they were added, and shows them
// through an index of item positions in one of five row orders.  Changing
// the order only rewrites the index; items are never moved or recreated.
class SongModel : public AbstractSongModel
{
    Q_OBJECT

public:
    enum IndexBuildType {
        IndexUnsorted = 0,
        IndexByNumber = 1,
        IndexByTitle = 2,
        IndexByArtist = 3,
        IndexByArtistTitle = 4,
    };
    Q_ENUM(IndexBuildType)

    using Items = std::vector<std::unique_ptr<SongModelItem>>;

    SongModel(QObject *parent, MediaDB *mediaDB);
    ~SongModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    const vyn_song_info_t *songForRow(int row) const override;
    QVariant dataForRow(int role, int row) const override;

    void addItems(const std::vector<int> &numbers);
    void setItems(const std::vector<int> &numbers);
    // Takes the numbers of a catalogue query and releases the query; no query
    // (null) leaves an empty list.
    void setItems(MediaDB::QueryResult result);
    void removeNumber(int number);
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    void clear() override;

    void setIndexBuildType(IndexBuildType type);
    IndexBuildType indexBuildType() const { return m_indexBuildType; }

    const Items &items() const { return m_items; }
    Items &items() { return m_items; }

protected:
    void refreshSongs(bool opened) override;

private:
    // What the row order compares: artist rank first, then title rank, for
    // the artist-and-title order; one number (rank or song number) otherwise.
    using SortKey = std::pair<int, int>;

    SortKey sortKey(const SongModelItem &item) const;
    // Places the items at positions first..items-1 in the index, each after
    // every row it does not order before.
    void addToIndex(size_t first);
    void rebuildIndex();
    bool ordersByWeight() const;

    Items m_items;
    std::vector<int> m_index;
    IndexBuildType m_indexBuildType = IndexUnsorted;
};

#endif // SONGMODEL_H
