#ifndef MEDIAGUESTBACKEND_H
#define MEDIAGUESTBACKEND_H

// The guests' backend of the program: searches the loaded catalogue with the
// window's own search, reads the queue model the window shows with
// the waits the controller reckons, and reserves through the controller's
// command, both handed in as functions so that this part does not depend on
// the controller's shape.
#include "guestbackend.h"

#include <QObject>

#include <functional>

class MediaDB;
class QueueModel;

class MediaGuestBackend : public QObject, public GuestBackend
{
    Q_OBJECT
public:
    using QueueCommand = std::function<void(int number, int key, const QString& singer)>;
    using ReadyCheck = std::function<bool()>;
    // The seconds before the song at a row starts.
    using WaitLookup = std::function<int(int row)>;

    MediaGuestBackend(MediaDB& media, QueueModel& queue, QueueCommand add,
                      ReadyCheck canQueue);

    // The device's readiness for list changes has changed.
    void readinessChanged() { queueChanged(); }
    // The queue or a singer on it changed: told by the controller
    // once the model shows the change.
    void queueReported() { queueChanged(); }
    void setWaitLookup(WaitLookup lookup) { m_waitBefore = std::move(lookup); }

    bool ready() const override;
    GuestSearchPage search(const QString& text, int offset, int limit) override;
    std::optional<GuestSong> song(int number) override;
    bool canQueue() const override;
    void queueSong(int number, int key, const QString& singer) override;
    QVector<GuestSong> queue() override;

private:
    GuestSong songOf(int number);

    MediaDB& m_media;
    QueueModel& m_queue;
    QueueCommand m_add;
    ReadyCheck m_canQueue;
    WaitLookup m_waitBefore;
};

#endif // MEDIAGUESTBACKEND_H
