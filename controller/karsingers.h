#ifndef KARSINGERS_H
#define KARSINGERS_H

// The singers part of the controller: who sings each list entry, fair rotation, and "Next up".

#include "queueentry.h"
#include "singerqueue.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

// Keeps the singer of each entry of the device's queue (see
// SingerQueue), stored in "singers.json" in the data folder so that a
// restart in the middle of an evening keeps it.  While rotation is on, an
// entry the program added for a singer is moved, with the device's move
// commands, to its fair place once the device shows it.
class KarSingers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool rotation READ rotation WRITE setRotation NOTIFY rotationChanged)
    // Up to three maps {singer, wait}: the next distinct singers and the
    // seconds until their first entry, by the queue's one wait rule.
    Q_PROPERTY(QVariantList nextUp READ nextUp NOTIFY nextUpChanged)

public:
    using Mover = std::function<void(int from, int to)>;
    // The seconds before the entry at a row starts (the queue part's rule).
    using WaitLookup = std::function<int(int row)>;

    // `folder` is where singers.json lives; an empty folder stores nothing.
    explicit KarSingers(const QString& folder, QObject* parent = nullptr);

    void setMover(Mover mover) { m_mover = std::move(mover); }
    void setWaitLookup(WaitLookup lookup) { m_waitBefore = std::move(lookup); }

    bool rotation() const { return m_rotation; }
    void setRotation(bool on);
    QVariantList nextUp() const;

    // The singer a play that has just started is credited to (see
    // SingerQueue::singerFor); asked once per play.
    QString singerFor(int num) { return m_queue.singerFor(num); }
    QString filePath() const;

public slots:
    // The program is about to queue `num` for `singer`.
    void noteAdded(int num, const QString& singer);
    // The same, at a place the host chose (the front, a row it is dropped
    // on): rotation leaves the entry there.
    void notePlaced(int num, const QString& singer);
    // An undo is about to queue `num` again where it was, for `singer`.
    void noteRestored(int num, const QString& singer);
    // The host moved the entry at `from` to `to` by hand; rotation leaves
    // it alone from then on.
    void noteHostMoved(int from, int to);
    QString singerAt(int pos) const;
    void onQueueReported(const QueueEntries& list);
    // The waits changed (the player moved on, a report): "Next up" is read
    // again.
    void refreshNextUp() { emit nextUpChanged(); }

signals:
    void rotationChanged(bool on);
    void singersChanged();
    void nextUpChanged();

private:
    void load();
    void save() const;

    SingerQueue m_queue;
    QString m_folder;
    Mover m_mover;
    WaitLookup m_waitBefore;
    bool m_rotation = false;
    // No report of the device's list since the program started: the first
    // one says which of the stored entries are still queued.
    bool m_firstReport = true;
};

#endif // KARSINGERS_H
