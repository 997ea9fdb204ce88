#ifndef COMMENTSSTORE_H
#define COMMENTSSTORE_H

#include "localstorageconnection.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

// Per-song comments kept on this computer, in the database the scene's
// local storage keeps as "local" (version "1.0"): the table "comments"
// (id: the song's number, unique; comment).  Earlier releases wrote it from
// the scene; this store reads and writes the same file and rows.
//
// A failing read or write changes nothing and is reported by errorOccurred.
class CommentsStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString error READ error NOTIFY errorOccurred)
public:
    // storagePath: the scene engine's offline storage path.
    explicit CommentsStore(const QString& storagePath, QObject* parent = nullptr);

    QString error() const { return m_error; }

    // The song's comment, or an empty text when it has none.
    Q_INVOKABLE QString comment(int number);
    // Gives the song the comment, replacing the one it had.
    Q_INVOKABLE bool setComment(int number, const QString& text);
    // Comments from an import, keyed by the songs' numbers as decimal
    // texts, replacing those the songs had; all of them or, on a failure,
    // none.  Keys that are not numbers are passed over.  How many were
    // stored.
    Q_INVOKABLE int importComments(const QVariantMap& comments);

signals:
    void commentChanged(int number, const QString& text);
    void errorOccurred(const QString& message);

private:
    bool ready();
    bool write(int number, const QString& text);
    bool fail(const QString& what);
    bool report();

    LocalStorageConnection m_db;
    QString m_error;
};

#endif // COMMENTSSTORE_H
