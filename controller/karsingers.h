#ifndef KARSINGERS_H
#define KARSINGERS_H

// The singers part of the controller: who sings each reserve entry, fair rotation, and "Next up".

#include "reservesongparameters.h"
#include "singerqueue.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

// Keeps the singer of each entry of the device's reserve list (see
// SingerQueue), stored in "singers.json" in the data folder so that a
// restart in the middle of an evening keeps it.  While rotation is on, an
// entry the program added for a singer is moved, with the device's move
// commands, to its fair place once the device shows it.
class KarSingers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool rotation READ rotation WRITE setRotation NOTIFY rotationChanged)
    // Up to three maps {singer, wait}: the next distinct singers and the
    // seconds until their first entry: the rest of the song playing, the
    // songs queued before it, and a singer's pause to get ready before each
    // song that follows another.
    Q_PROPERTY(QVariantList nextUp READ nextUp NOTIFY nextUpChanged)

public:
    // The average time a singer needs to get to the microphone.
    static constexpr int SingerPauseSeconds = 10;

    using Mover = std::function<void(int from, int to)>;
    using DurationLookup = std::function<int(int num)>;

    // `folder` is where singers.json lives; an empty folder stores nothing.
    explicit KarSingers(const QString& folder, QObject* parent = nullptr);

    void setMover(Mover mover) { m_mover = std::move(mover); }
    void setDurationLookup(DurationLookup lookup) { m_duration = std::move(lookup); }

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
    void onReserveListChanged(const ReserveSongParametersContainer& reserve);
    // The player's position in the song playing; a duration of 0 when
    // nothing plays.
    void setPlayerPosition(int position, int duration);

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
    DurationLookup m_duration;
    bool m_rotation = false;
    // Seconds left of the song playing.
    int m_remaining = 0;
    // No report of the device's list since the program started: the first
    // one says which of the stored entries are still queued.
    bool m_firstReport = true;
};

#endif // KARSINGERS_H
