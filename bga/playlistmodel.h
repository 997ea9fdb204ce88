#ifndef PLAYLISTMODEL_H
#define PLAYLISTMODEL_H

#include "playliststore.h"

#include <QAbstractListModel>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

// The background audio playlist the section shows and plays from: entries
// as the server's buildFileList makes them ("filepath", "artist",
// "title"), and which row plays after the current one.  It is read from its
// store when the section is made and written back when it goes.
class PlaylistModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Roles {
        FilePathRole = Qt::UserRole + 1,
        ArtistRole,
        TitleRole,
    };

    explicit PlaylistModel(PlaylistStore* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return m_entries.size(); }

    // Replaces the rows by the stored playlist (none when it cannot be read).
    Q_INVOKABLE bool load();
    // Stores the rows in their order, in place of the stored playlist.
    Q_INVOKABLE bool save();

    // Appends entries as buildFileList makes them, in their order: a list
    // of them, or one.
    Q_INVOKABLE void append(const QVariant& entries);
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void clear();
    // {"filepath", "artist", "title"} of the row; empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const;

    // The row to play after current: with shuffle any row at random
    // (possibly the same one again), else the next one, round to the top;
    // after a stop (-1) the first.  -1 when the playlist is empty.
    Q_INVOKABLE int nextRow(int current, bool shuffle) const;

signals:
    void countChanged();

private:
    void replace(const QVector<PlaylistEntry>& entries);

    PlaylistStore* m_store;
    QVector<PlaylistEntry> m_entries;
};

#endif // PLAYLISTMODEL_H
