#ifndef GUESTBACKEND_H
#define GUESTBACKEND_H

// What the guests' web page needs from the rest of the program, behind one
// small interface: the catalogue search, one song's record, putting a song
// on the device's queue and that list as guests may see it.  The
// program wires the catalogue and the controller behind it; tests use a
// fake.  Every call is made on the GUI thread, where the catalogue and the
// device adapter live.
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

struct GuestSong {
    int number = 0;
    QString title;
    QString artist;
    int duration = 0; // seconds
    QString singer;   // on the queue: the singer the program knows, if any
    int wait = 0;     // on the queue: seconds before it starts, as the program reckons
};

struct GuestSearchPage {
    QVector<GuestSong> rows; // the requested slice, in the window's order
    int total = 0;           // every song the search found
};

class GuestBackend
{
public:
    virtual ~GuestBackend() = default;

    // False when there is no catalogue to search yet.
    virtual bool ready() const = 0;
    virtual GuestSearchPage search(const QString& text, int offset, int limit) = 0;
    virtual std::optional<GuestSong> song(int number) = 0;
    // Whether the device takes changes of its queue now (connected,
    // its catalogue loaded); a song reserved before would be lost.
    virtual bool canQueue() const = 0;
    // Sends the song to the device's queue with the guest's key and
    // name, the way the window does; the list itself changes when the device
    // reports.
    virtual void queueSong(int number, int key, const QString& singer) = 0;
    // The device's queue, first song to sing first.
    virtual QVector<GuestSong> queue() = 0;

    // Called after every change of the queue and of canQueue(), so
    // that accepted requests are sent once the device takes them and follow
    // their songs onto the list.
    void setQueueObserver(std::function<void()> observer) { m_queueObserver = std::move(observer); }

protected:
    void queueChanged()
    {
        if (m_queueObserver)
            m_queueObserver();
    }

private:
    std::function<void()> m_queueObserver;
};

#endif // GUESTBACKEND_H
