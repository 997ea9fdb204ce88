#ifndef QUEUEMODEL_H
#define QUEUEMODEL_H

#include "abstractsongmodel.h"
#include "queueentry.h"

#include <functional>
#include <memory>
#include <vector>

class SongModelItem;

// The device's queue as the scene shows it, row i being the device's
// position i, with the summed duration of the queued songs.  The controller
// applies each report of the device row by row, so rows that did not change
// stay untouched and the view keeps its selection and scroll position.
class QueueModel : public AbstractSongModel
{
    Q_OBJECT

public:
    // The singer of a row: the device does not know it, the program does.
    enum {
        SingerRole = OptsRole + 1
    };
    using SingerLookup = std::function<QString(int row)>;

    QueueModel(QObject *parent, MediaDB *mediaDB);
    ~QueueModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    const vyn_song_info_t *songForRow(int row) const override;
    QVariant dataForRow(int role, int row) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setSingerLookup(SingerLookup lookup) { m_singerLookup = std::move(lookup); }

    void append(const QueueEntry &entry);
    // False, changing nothing, for a row outside the list.
    bool modify(int row, const QueueEntry &entry);
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    void clear() override;

    int totalDuration() const { return m_totalDuration; }

public slots:
    // The singers may have changed: rows whose singer did are announced,
    // the others stay untouched.
    void refreshSingers();

signals:
    void totalDurationChanged(int value);

protected:
    void refreshSongs(bool opened) override;

private:
    std::unique_ptr<SongModelItem> makeItem(const QueueEntry &entry) const;

    std::vector<std::unique_ptr<SongModelItem>> m_items;
    int m_totalDuration = 0;
    SingerLookup m_singerLookup;
    std::vector<QString> m_singers; // as last announced, row by row
};

#endif // QUEUEMODEL_H
