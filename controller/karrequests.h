#ifndef KARREQUESTS_H
#define KARREQUESTS_H

// The guests' requests part of the controller: the page guests open on
// their phones and the host's list of their requests, over the catalogue
// and the queue part's list.

#include <QObject>

#include <memory>

class GuestSession;
class KarQueue;
class KarSettings;
class MediaDB;
class MediaGuestBackend;

// Owns the guests' session (server, API, requests) and the backend that
// lets it search the catalogue and read the queue, with the queue
// part's waits.  A request the
// host accepts is queued the way the window queues a song, under the
// guest's name as its singer, as soon as the device takes list changes.
class KarRequests : public QObject
{
    Q_OBJECT

public:
    KarRequests(KarSettings& settings, MediaDB& media, KarQueue& queue, QObject* parent = nullptr);
    ~KarRequests() override;

    GuestSession* session() const { return m_session.get(); }

    // Serves the page again when the host had guest requests switched on.
    void restore();
    // The queue part tells of each report of the list, once its singers and
    // its model follow it, and of each change of a singer.
    void queueChanged();

public slots:
    // The player's reports as the history recorder reads them: an accepted
    // request is sung when its play ends, and only then.
    void onPlayStarted(qint64 play, int number, const QString& singer);
    void onPlayFinished(qint64 play);

private:
    void queueAccepted(int number, int key, const QString& singer);

    KarQueue& m_queue;
    std::unique_ptr<MediaGuestBackend> m_backend;
    std::unique_ptr<GuestSession> m_session;
};

#endif // KARREQUESTS_H
