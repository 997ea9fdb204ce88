#ifndef SONGMODEL_H
#define SONGMODEL_H

#include "abstractsongmodel.h"
#include "mediadb.h"

#include <memory>
#include <utility>
#include <vector>

class SongModelItem;

// The list behind the catalogue view and the black list view.  It keeps its
// songs as plain entries (number, record, item) in the order they were
// added, and shows them through an index of entry positions in one of five
// row orders.  Changing the order only rewrites the index; entries are never
// moved or recreated.
//
// A search result may hold tens of thousands of songs while a view shows a
// few dozen, so an entry looks its record up on first use and makes its
// SongModelItem (what the scene gets as "opts") only when a row's item is
// asked for; once made, the item stays with its song, choices and all.
//
// New rows are announced where they go: a sorted insertion tells the views
// of every run of new rows at its own place, rows that were there keep
// theirs.  An insertion scattered over very many runs is told as one reset.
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

    SongModel(QObject *parent, MediaDB *mediaDB);
    ~SongModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    const vyn_song_info_t *songForRow(int row) const override;
    QVariant dataForRow(int role, int row) const override;
    std::vector<int> songNumbers() const override;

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

    // The row's item, made on this first request.
    SongModelItem *itemForRow(int row) const;
    // Where the row's song came in the order the songs were added.
    int insertionPosition(int row) const { return m_index[size_t(row)]; }
    // The songs' numbers in the order they were added.
    std::vector<int> numbersInInsertionOrder() const;
    // How many SongModelItem objects the model holds now.
    size_t itemCount() const { return m_itemCount; }

protected:
    void refreshSongs(bool opened) override;

private:
    // What the row order compares: artist rank first, then title rank, for
    // the artist-and-title order; one number (rank or song number) otherwise.
    using SortKey = std::pair<int, int>;

    struct Entry {
        int num;
        // Looked up on first use; null until then and after the catalogue
        // changed.
        const vyn_song_info_t *song = nullptr;
        std::unique_ptr<SongModelItem> item;
    };

    SortKey sortKey(int number) const;
    const Entry &entryForRow(int row) const;
    // The index with the entries first..end placed in it, each after every
    // row it does not order before.
    std::vector<int> indexWith(size_t first) const;
    // Announces and inserts the new entries of a sorted index, run by run.
    void insertRuns(const std::vector<int> &sorted, size_t first);
    void rebuildIndex();
    bool ordersByWeight() const;

    // Mutable: rows fetch their records and make their items when read.
    mutable std::vector<Entry> m_entries;
    mutable size_t m_itemCount = 0;
    std::vector<int> m_index;
    IndexBuildType m_indexBuildType = IndexUnsorted;
};

#endif // SONGMODEL_H
