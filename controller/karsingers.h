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
    // seconds of songs queued before their first entry.
    Q_PROPERTY(QVariantList nextUp READ nextUp NOTIFY singersChanged)

public:
    using Mover = std::function<void(int from, int to)>;
    using DurationLookup = std::function<int(int num)>;

    // `folder` is where singers.json lives; an empty folder stores nothing.
    explicit KarSingers(const QString& folder, QObject* parent = nullptr);

    void setMover(Mover mover) { m_mover = std::move(mover); }
    void setDurationLookup(DurationLookup lookup) { m_duration = std::move(lookup); }

    bool rotation() const { return m_rotation; }
    void setRotation(bool on);
    QVariantList nextUp() const;

    // The singer a history entry or a finished song is credited to.
    QString singerFor(int num) const { return m_queue.singerFor(num); }
    QString filePath() const;

public slots:
    // The program is about to queue `num` for `singer`.
    void noteAdded(int num, const QString& singer);
    // An undo is about to queue `num` again where it was, for `singer`.
    void noteRestored(int num, const QString& singer);
    // The host moved the entry at `from` to `to` by hand; rotation leaves
    // it alone from then on.
    void noteHostMoved(int from, int to);
    QString singerAt(int pos) const;
    void onReserveListChanged(const ReserveSongParametersContainer& reserve);

signals:
    void rotationChanged(bool on);
    void singersChanged();

private:
    void load();
    void save() const;

    SingerQueue m_queue;
    QString m_folder;
    Mover m_mover;
    DurationLookup m_duration;
    bool m_rotation = false;
};

#endif // KARSINGERS_H
