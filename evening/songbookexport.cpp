/*
 * Runs one songbook export. start() checks the text arguments, copies the catalogue on the calling
 * thread and hands the copy to a QThread running SongbookWriter. The worker reports progress and
 * its end by queueing lambdas back to this object's thread, each guarded by a QPointer. The
 * cancelled flag carries a stop request the other way, and the destructor sets it and then waits
 * for the worker.
 */
#include "songbookexport.h"

#include "songbookentries.h"
#include "songbookwriter.h"

#include <QUrl>

#include <memory>

SongbookExport::SongbookExport(MediaDB *db, QObject *parent)
    : QObject(parent)
    , catalogue(db)
{ }

SongbookExport::~SongbookExport()
{
    if (worker) {
        // Setting the flag lets the writer stop at its next progress check, so the wait that
        // follows is short.
        cancelled.storeRelaxed(1);
        worker->wait();
        delete worker;
    }
}

bool SongbookExport::start(const QString &path, const QString &order, const QString &types)
{
    if (worker)
        return false;
    SongbookWriter::Order o;
    if (order == QLatin1String("artist"))
        o = SongbookWriter::Order::Artist;
    else if (order == QLatin1String("title"))
        o = SongbookWriter::Order::Title;
    else if (order == QLatin1String("number"))
        o = SongbookWriter::Order::Number;
    else
        return false;
    SongbookTypes t;
    if (types == QLatin1String("all"))
        t = SongbookTypes::All;
    else if (types == QLatin1String("midi"))
        t = SongbookTypes::Midi;
    else if (types == QLatin1String("live"))
        t = SongbookTypes::Live;
    else
        return false;
    // A dialog's file URL becomes a local path, and any other text is used as the path itself.
    const QUrl url(path);
    const QString file = url.isLocalFile() ? url.toLocalFile() : path;

    // The catalogue is read here, on its own thread; the worker only ever
    // sees the copy.
    QVector<SongbookEntry> songs = songbookEntries(catalogue, t);
    if (songs.isEmpty()) {
        // A book of blank pages helps nobody; before the first download the
        // catalogue is simply not there yet.  Reported like any other end,
        // after start() has returned, so the window has one place to look.
        const QString error = tr("No songs to list: the song catalogue is not loaded yet or "
                                 "holds no songs of this type.");
        QMetaObject::invokeMethod(
            this, [this, file, error] { emit finished(file, error); }, Qt::QueuedConnection);
        return true;
    }
    cancelled.storeRelaxed(0);
    fraction = 0;
    emit progressChanged();
    QPointer<SongbookExport> self(this);
    worker = QThread::create([this, self, file, o, songs = std::move(songs)]() mutable {
        SongbookWriter writer;
        const bool ok = writer.write(file, std::move(songs), o, [this, self](int done, int total) {
            // A total of zero counts as done.
            const double f = total ? double(done) / total : 1.0;
            QMetaObject::invokeMethod(this, [self, f] {
                if (self) {
                    self->fraction = f;
                    emit self->progressChanged();
                }
            });
            // Returning false tells the writer to stop.
            return cancelled.loadRelaxed() == 0;
        });
        const QString error = ok ? QString() : writer.error();
        QMetaObject::invokeMethod(this, [self, file, error] {
            if (!self)
                return;
            // The thread function is at its end or past it; waiting makes sure it has returned
            // before deleteLater frees the thread.
            self->worker->wait();
            self->worker->deleteLater();
            self->worker = nullptr;
            emit self->runningChanged();
            emit self->finished(file, error);
        });
    });
    worker->start();
    emit runningChanged();
    return true;
}

void SongbookExport::cancel()
{
    cancelled.storeRelaxed(1);
}
