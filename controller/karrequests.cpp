// The guests' requests part: wires the guests' session to the catalogue,
// the reserve list and the playback part.
#include "karrequests.h"

#include "guestsession.h"
#include "karconnection.h"
#include "karplayback.h"
#include "mediaguestbackend.h"

KarRequests::KarRequests(KarSettings& settings, MediaDB& media, ReserveListModel& reserveList,
                         KarPlayback& playback, QObject* parent)
    : QObject(parent)
    , m_playback(playback)
    , m_backend(std::make_unique<MediaGuestBackend>(
          media, reserveList,
          [this](int number, int key, const QString& singer) {
              queueAccepted(number, key, singer);
          },
          [&playback] { return playback.acceptsListEdits(); }))
    , m_session(std::make_unique<GuestSession>(settings, *m_backend))
{
    // Requests accepted while the device could not take them are sent once
    // it can.
    MediaGuestBackend* backend = m_backend.get();
    connect(&playback.connection(), &KarConnection::stateChanged, backend,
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

void KarRequests::queueAccepted(int number, int key, const QString& singer)
{
    // Queued under the guest's name: the device's report of the new entry
    // finds the name waiting for it.
    m_playback.reservFor(number, key, singer);
}
