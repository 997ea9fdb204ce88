// The guests' requests part: wires the guests' session to the catalogue,
// the queue part's list and its commands.
#include "karrequests.h"

#include "guestsession.h"
#include "karconnection.h"
#include "karqueue.h"
#include "mediaguestbackend.h"

KarRequests::KarRequests(KarSettings& settings, MediaDB& media, KarQueue& queue, QObject* parent)
    : QObject(parent)
    , m_queue(queue)
    , m_backend(std::make_unique<MediaGuestBackend>(
          media, *queue.model(),
          [this](int number, int key, const QString& singer) {
              queueAccepted(number, key, singer);
          },
          [&queue] { return queue.acceptsListEdits(); }))
    , m_session(std::make_unique<GuestSession>(settings, *m_backend))
{
    // The guests' queue shows the window's waits.
    m_backend->setWaitLookup([&queue](int row) { return queue.waitBefore(row); });
    // Requests accepted while the device could not take them are sent once
    // it can.
    MediaGuestBackend* backend = m_backend.get();
    connect(&queue.connection(), &KarConnection::stateChanged, backend,
            [backend] { backend->readinessChanged(); });
}

KarRequests::~KarRequests()
{
    // The session's server thread may still be answering a guest from the
    // backend: the session stops it before the backend goes.
    m_session.reset();
    m_backend.reset();
}

void KarRequests::onPlayStarted(qint64 play, int number, const QString& singer)
{
    m_session->requestModel().playStarted(play, number, singer);
}

void KarRequests::onPlayFinished(qint64 play)
{
    m_session->requestModel().playFinished(play);
}

void KarRequests::restore()
{
    m_session->restore();
}

void KarRequests::queueChanged()
{
    m_backend->queueReported();
}

void KarRequests::queueAccepted(int number, int key, const QString& singer)
{
    // Queued under the guest's name: the device's report of the new entry
    // finds the name waiting for it.
    m_queue.addFor(number, key, singer);
}
