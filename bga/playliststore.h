#ifndef PLAYLISTSTORE_H
#define PLAYLISTSTORE_H

#include "localstorageconnection.h"

#include <QObject>
#include <QString>
#include <QVector>

struct PlaylistEntry {
    QString filePath;
    QString artist;
    QString title;
};

// The background audio playlist between runs, in the database the scene's
// local storage keeps as "playlist" (version "1.0"): the table "playlist"
// (id, filepath, artist, title), one row per entry in the playlist's order.
// Earlier releases wrote it from the scene; this store reads and writes the
// same file and rows.
//
// The playlist is read whole and written back whole.  A write replaces the
// stored rows in one transaction, so a failure keeps the ones there; and it
// is refused until a read has succeeded, so that a playlist that could not
// be read (a locked or damaged file) is never overwritten unseen.
class PlaylistStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString error READ error NOTIFY errorOccurred)
public:
    // storagePath: the scene engine's offline storage path.
    explicit PlaylistStore(const QString& storagePath, QObject* parent = nullptr);

    QString error() const { return m_error; }

    // The stored entries in their order; false, with nothing in *entries,
    // when they could not be read.
    bool load(QVector<PlaylistEntry>* entries);
    bool save(const QVector<PlaylistEntry>& entries);

signals:
    void errorOccurred(const QString& message);

private:
    bool fail(const QString& what);
    bool report();

    LocalStorageConnection m_db;
    QString m_error;
    bool m_read = false;
};

#endif // PLAYLISTSTORE_H
