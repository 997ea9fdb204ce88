#ifndef SONGBOOKEXPORT_H
#define SONGBOOKEXPORT_H

#include <QAtomicInt>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

class MediaDB;

// The window's songbook button: copies the catalogue's songs on the GUI
// thread, then sets the book on a worker thread so the window keeps
// answering, and reports progress for a bar.  One book at a time.
class SongbookExport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
public:
    explicit SongbookExport(MediaDB *catalogue, QObject *parent = nullptr);
    ~SongbookExport() override;

    bool isRunning() const { return worker != nullptr; }
    double progress() const { return fraction; }

    // order: "artist", "title" or "number"; types: "all", "midi" or
    // "live"; path may be a file URL from a dialog.  False when a book is
    // being written already or the arguments are not known.  With no song
    // to list nothing is written and finished() says why.
    Q_INVOKABLE bool start(const QString &path, const QString &order, const QString &types);
    // Stops the book being written; finished() follows with a failure.
    Q_INVOKABLE void cancel();

signals:
    void runningChanged();
    void progressChanged();
    // error is empty on success, else a text for the user.
    void finished(const QString &path, const QString &error);

private:
    MediaDB *catalogue;
    QThread *worker = nullptr;
    QAtomicInt cancelled;
    double fraction = 0;
};

#endif // SONGBOOKEXPORT_H
