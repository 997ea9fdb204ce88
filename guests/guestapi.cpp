// The guests' API: validation, limits and the JSON of every reply.
#include "guestapi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTextCodec>

#include <cmath>
#include <optional>

namespace {

GuestReply jsonReply(int status, const QJsonObject& object)
{
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

// A whole number of the query string; nullopt for anything else.
std::optional<int> intParam(const QMap<QString, QString>& params, const QString& name, int fallback)
{
    if (!params.contains(name))
        return fallback;
    bool ok = false;
    const int value = params.value(name).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// A JSON number that is a whole number within int's range.
std::optional<int> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || d < -2147483648.0 || d > 2147483647.0)
        return std::nullopt;
    return int(d);
}

QJsonObject songObject(const GuestSong& song)
{
    return {{QStringLiteral("number"), song.number},
            {QStringLiteral("title"), song.title},
            {QStringLiteral("artist"), song.artist},
            {QStringLiteral("duration"), song.duration}};
}

} // namespace

bool isAcceptableSingerName(const QString& name)
{
    // A lone surrogate (JSON's "\ud800") is no character at all.
    if (!QStringView(name).isValidUtf16())
        return false;
    const QVector<uint> characters = name.toUcs4();
    if (characters.isEmpty() || characters.size() > GuestApi::MaxSingerLength)
        return false;
    for (uint c : characters) {
        const QChar::Category category = QChar::category(c);
        // Format characters too: a right-to-left override would turn the
        // host's list around.
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

GuestApi::GuestApi(GuestBackend& backend, GuestRequestModel& requests)
    : m_backend(backend)
    , m_requests(requests)
{
    m_clock.start();
}

GuestReply GuestApi::error(int status, const QString& message)
{
    return jsonReply(status, {{QStringLiteral("error"), message}});
}

GuestReply GuestApi::handle(const GuestCall& call)
{
    switch (call.kind) {
    case GuestCall::Search:
        return search(call);
    case GuestCall::Submit:
        return submit(call);
    case GuestCall::RequestState:
        return requestState(call);
    case GuestCall::Queue:
        return queue();
    }
    return error(404, QStringLiteral("not found"));
}

GuestReply GuestApi::search(const GuestCall& call)
{
    const QString text = call.params.value(QStringLiteral("q")).trimmed();
    const std::optional<int> offset = intParam(call.params, QStringLiteral("offset"), 0);
    const std::optional<int> limit = intParam(call.params, QStringLiteral("limit"), MaxResults);
    if (!offset || *offset < 0 || *offset > MaxOffset)
        return error(400, QStringLiteral("offset must be a whole number from 0 to 1000000"));
    if (!limit || *limit < 1 || *limit > MaxResults)
        return error(400, QStringLiteral("limit must be a whole number from 1 to 50"));
    if (text.size() > MaxQueryLength)
        return error(400, QStringLiteral("search text too long"));
    if (!m_backend.ready())
        return error(503, QStringLiteral("the catalogue is not ready yet"));

    QJsonArray rows;
    int total = 0;
    // An empty search lists nothing: a guest types before anything is shown.
    if (!text.isEmpty()) {
        const GuestSearchPage page = m_backend.search(text, *offset, *limit);
        for (const GuestSong& song : page.rows)
            rows.append(songObject(song));
        total = page.total;
    }
    return jsonReply(200, {{QStringLiteral("results"), rows}, {QStringLiteral("total"), total}});
}

bool GuestApi::admitFrom(const QString& address)
{
    const qint64 now = m_clock.elapsed();
    const qint64 minuteAgo = now - 60 * 1000;
    // Forget addresses that have been quiet for a minute, so the table stays
    // as small as the room.
    for (auto it = m_recent.begin(); it != m_recent.end();) {
        if (it.key() != address && (it->isEmpty() || it->last() <= minuteAgo))
            it = m_recent.erase(it);
        else
            ++it;
    }
    QVector<qint64>& times = m_recent[address];
    while (!times.isEmpty() && times.first() <= minuteAgo)
        times.removeFirst();
    if (times.size() >= MaxRequestsPerMinute)
        return false;
    times.append(now);
    return true;
}

GuestReply GuestApi::submit(const GuestCall& call)
{
    // The room code was checked by the server's gate before the call got
    // here.
    if (!admitFrom(call.address))
        return error(429, QStringLiteral("too many requests from this address, wait a minute"));
    // The whole room's too: the list the host reads, and the program's
    // memory, grow by at most so many requests a minute however many
    // addresses send them.
    const qint64 minuteAgo = m_clock.elapsed() - 60 * 1000;
    while (!m_roomRecent.isEmpty() && m_roomRecent.first() <= minuteAgo)
        m_roomRecent.removeFirst();
    if (m_roomRecent.size() >= MaxRoomRequestsPerMinute)
        return error(429, QStringLiteral("the host has many requests to answer, try again later"));
    m_roomRecent.append(m_clock.elapsed());

    // Text that is not UTF-8 is refused, not mended: a name is stored as
    // the guest sent it or not at all.
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(call.body.constData(), call.body.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return error(400, QStringLiteral("the request is not UTF-8 text"));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(call.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return error(400, QStringLiteral("the request is not a JSON object"));
    const QJsonObject object = document.object();

    const QJsonValue numberValue = object.value(QStringLiteral("number"));
    if (numberValue.isUndefined())
        return error(400, QStringLiteral("song number missing"));
    const std::optional<int> number = wholeNumber(numberValue);
    if (!number || *number <= 0)
        return error(400, QStringLiteral("song number must be a positive whole number"));

    const QJsonValue singerValue = object.value(QStringLiteral("singer"));
    if (!singerValue.isString())
        return error(400, QStringLiteral("singer name missing"));
    const QString singer = singerValue.toString().trimmed();
    if (!isAcceptableSingerName(singer))
        return error(400, QStringLiteral("singer name must be 1 to 40 characters, "
                                         "without control characters"));

    int key = 0;
    const QJsonValue keyValue = object.value(QStringLiteral("key"));
    if (!keyValue.isUndefined() && !keyValue.isNull()) {
        const std::optional<int> k = wholeNumber(keyValue);
        if (!k || *k < MinKey || *k > MaxKey)
            return error(400, QStringLiteral("key must be a whole number from -6 to 6"));
        key = *k;
    }

    if (!m_backend.ready())
        return error(503, QStringLiteral("the catalogue is not ready yet"));
    const std::optional<GuestSong> song = m_backend.song(*number);
    if (!song)
        return error(404, QStringLiteral("no song with this number"));

    // The page names each request with a key of its own and sends it again
    // with the same key when an answer was lost: the retry is answered
    // with the request already made.
    QString requestKey;
    const QJsonValue requestKeyValue = object.value(QStringLiteral("requestKey"));
    if (!requestKeyValue.isUndefined() && !requestKeyValue.isNull()) {
        requestKey = requestKeyValue.toString();
        if (!requestKeyValue.isString() || requestKey.isEmpty() ||
            requestKey.size() > MaxRequestKeyLength)
            return error(400, QStringLiteral("requestKey must be a text of 1 to 64 characters"));
    }
    if (const int made = m_requests.idOfKey(call.token, requestKey)) {
        return jsonReply(201, {{QStringLiteral("id"), made},
                               {QStringLiteral("state"),
                                GuestRequestModel::stateName(m_requests.request(made)->state)}});
    }

    const QString phone = call.address + QLatin1Char('/') + call.token;
    if (m_requests.pendingCountOf(phone) >= MaxPendingPerPhone ||
        m_requests.pendingCountFrom(call.address) >= MaxPendingPerAddress)
        return error(429, QStringLiteral("wait until the host has answered your requests"));
    if (m_requests.pendingCount() >= MaxPendingInRoom)
        return error(429, QStringLiteral("the host has many requests to answer, try again later"));

    GuestRequest request;
    request.number = song->number;
    request.title = song->title;
    request.artist = song->artist;
    request.singer = singer;
    request.key = key;
    request.time = QDateTime::currentDateTime();
    request.phone = phone;
    request.token = call.token;
    request.requestKey = requestKey;
    const int id = m_requests.add(request);
    if (m_autoAccept)
        accept(id);
    return jsonReply(201, {{QStringLiteral("id"), id},
                           {QStringLiteral("state"),
                            GuestRequestModel::stateName(m_requests.request(id)->state)}});
}

GuestReply GuestApi::requestState(const GuestCall& call)
{
    const std::optional<GuestRequest> request = m_requests.request(call.id);
    // Only the phone that made a request may read it: its page's token, not
    // the id, which anyone can count through.  Someone else's request is
    // answered as one that does not exist.
    if (!request || call.token.isEmpty() ||
        request->phone.mid(request->phone.indexOf(QLatin1Char('/')) + 1) != call.token)
        return error(404, QStringLiteral("no such request"));
    return jsonReply(200, {{QStringLiteral("id"), request->id},
                           {QStringLiteral("state"), GuestRequestModel::stateName(request->state)},
                           {QStringLiteral("number"), request->number},
                           {QStringLiteral("title"), request->title},
                           {QStringLiteral("artist"), request->artist},
                           {QStringLiteral("singer"), request->singer},
                           {QStringLiteral("key"), request->key}});
}

GuestReply GuestApi::queue()
{
    const QVector<GuestSong> songs = m_backend.queue();
    QVector<int> numbers;
    numbers.reserve(songs.size());
    for (const GuestSong& song : songs)
        numbers.append(song.number);
    // The program's own singer of a row wins; a guest's accepted request
    // names the rows that the program knows no singer for.
    const QVector<QString> guestSingers = m_requests.singersFor(numbers);
    // The waits are the program's own, the same the window shows; the
    // queue is sung through when its last song ends.
    QJsonArray rows;
    for (int i = 0; i < songs.size(); ++i) {
        const GuestSong& song = songs.at(i);
        rows.append(QJsonObject{
            {QStringLiteral("title"), song.title},
            {QStringLiteral("artist"), song.artist},
            {QStringLiteral("singer"), song.singer.isEmpty() ? guestSingers.at(i) : song.singer},
            {QStringLiteral("wait"), song.wait}});
    }
    const int total = songs.isEmpty() ? 0 : songs.last().wait + songs.last().duration;
    return jsonReply(200, {{QStringLiteral("queue"), rows}, {QStringLiteral("total"), total}});
}

bool GuestApi::accept(int id)
{
    if (!m_requests.setState(id, GuestRequest::Waiting))
        return false;
    sendWaiting();
    return true;
}

void GuestApi::sendWaiting()
{
    if (!m_backend.canQueue())
        return;
    for (int id : m_requests.unsent()) {
        const std::optional<GuestRequest> request = m_requests.request(id);
        m_requests.markSent(id);
        m_backend.queueSong(request->number, request->key, request->singer);
    }
}

bool GuestApi::decline(int id)
{
    return m_requests.setState(id, GuestRequest::Declined);
}
