#ifndef RESERVELISTMODEL_H
#define RESERVELISTMODEL_H

#include "abstractsongmodel.h"
#include "reservesongparameters.h"

#include <memory>
#include <vector>

class SongModelItem;

// The device's reserve list as the scene shows it, row i being the device's
// position i, with the summed duration of the queued songs.  The controller
// applies each report of the device row by row, so rows that did not change
// stay untouched and the view keeps its selection and scroll position.
class ReserveListModel : public AbstractSongModel
{
    Q_OBJECT

public:
    ReserveListModel(QObject *parent, MediaDB *mediaDB);
    ~ReserveListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    const vyn_song_info_t *songForRow(int row) const override;
    QVariant dataForRow(int role, int row) const override;

    void append(const ReserveSongParameters &entry);
    // False, changing nothing, for a row outside the list.
    bool modify(int row, const ReserveSongParameters &entry);
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    void clear() override;

    int totalDuration() const { return m_totalDuration; }

signals:
    void totalDurationChanged(int value);

protected:
    void refreshSongs(bool opened) override;

private:
    std::unique_ptr<SongModelItem> makeItem(const ReserveSongParameters &entry) const;

    std::vector<std::unique_ptr<SongModelItem>> m_items;
    int m_totalDuration = 0;
};

#endif // RESERVELISTMODEL_H
