// The guests' requests and the states they go through.
#include "guestrequestmodel.h"

#include <QHash>

GuestRequestModel::GuestRequestModel(QObject* parent)
    : QAbstractListModel(parent)
{ }

int GuestRequestModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows, so any valid parent reports none.
    return parent.isValid() ? 0 : m_requests.size();
}

QVariant GuestRequestModel::data(const QModelIndex& index, int role) const
{
    // A row past the end yields an empty value rather than reading outside the vector.
    if (!index.isValid() || index.row() >= m_requests.size())
        return QVariant();
    const GuestRequest& r = m_requests.at(index.row());
    switch (role) {
    case IdRole:
        return r.id;
    case NumberRole:
        return r.number;
    case TitleRole:
        return r.title;
    case ArtistRole:
        return r.artist;
    case SingerRole:
        return r.singer;
    case KeyRole:
        return r.key;
    case TimeRole:
        return r.time.toString(QStringLiteral("HH:mm"));
    case StateRole:
        // Views get the state as its lowercase name from stateName, not as the enum's number.
        return stateName(r.state);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> GuestRequestModel::roleNames() const
{
    return {
        {IdRole, "requestId"},  {NumberRole, "number"}, {TitleRole, "title"},
        {ArtistRole, "artist"}, {SingerRole, "singer"}, {KeyRole, "key"},
        {TimeRole, "time"},     {StateRole, "state"},
    };
}

QString GuestRequestModel::stateName(GuestRequest::State state)
{
    switch (state) {
    case GuestRequest::Pending:
        return QStringLiteral("pending");
    case GuestRequest::Waiting:
        return QStringLiteral("waiting");
    case GuestRequest::Accepted:
        return QStringLiteral("accepted");
    case GuestRequest::Declined:
        return QStringLiteral("declined");
    case GuestRequest::Sung:
        return QStringLiteral("sung");
    }
    // Reached only for a value outside the enum, which gets an empty name.
    return QString();
}

int GuestRequestModel::add(GuestRequest request)
{
    // Ids start at 1 and only grow, so 0 never names a request, which lets idOfKey use 0 for none.
    request.id = m_nextId++;
    // Whatever state the caller filled in, a new request starts pending.
    request.state = GuestRequest::Pending;
    // Appending at the end keeps every existing row's number, and the begin and end calls tell
    // attached views of the one new row.
    beginInsertRows(QModelIndex(), m_requests.size(), m_requests.size());
    m_requests.append(request);
    endInsertRows();
    emit pendingCountChanged();
    return request.id;
}

int GuestRequestModel::rowOf(int id) const
{
    for (int row = 0; row < m_requests.size(); ++row) {
        if (m_requests.at(row).id == id)
            return row;
    }
    return -1;
}

std::optional<GuestRequest> GuestRequestModel::request(int id) const
{
    const int row = rowOf(id);
    if (row < 0)
        return std::nullopt;
    return m_requests.at(row);
}

void GuestRequestModel::changed(int row)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

bool GuestRequestModel::setState(int id, GuestRequest::State state)
{
    const int row = rowOf(id);
    // Only a pending request changes here, and only to Waiting or Declined; a second decision on
    // the same request returns false and emits nothing.
    if (row < 0 || m_requests.at(row).state != GuestRequest::Pending ||
        (state != GuestRequest::Waiting && state != GuestRequest::Declined))
        return false;
    m_requests[row].state = state;
    changed(row);
    // Both Waiting and Declined leave Pending, so the pending count drops by one.
    emit pendingCountChanged();
    return true;
}

int GuestRequestModel::pendingCount() const
{
    int count = 0;
    for (const GuestRequest& r : m_requests)
        count += r.state == GuestRequest::Pending;
    return count;
}

int GuestRequestModel::pendingCountOf(const QString& phone) const
{
    int count = 0;
    for (const GuestRequest& r : m_requests)
        count += r.state == GuestRequest::Pending && r.phone == phone;
    return count;
}

int GuestRequestModel::pendingCountFrom(const QString& address) const
{
    const QString prefix = address + QLatin1Char('/');
    int count = 0;
    for (const GuestRequest& r : m_requests)
        count += r.state == GuestRequest::Pending && r.phone.startsWith(prefix);
    return count;
}

int GuestRequestModel::idOfKey(const QString& token, const QString& requestKey) const
{
    // An empty key never matches, so a request sent without a key is never taken for a retry.
    if (requestKey.isEmpty())
        return 0;
    for (const GuestRequest& r : m_requests) {
        // The same key from another page's token is a different request.
        if (r.requestKey == requestKey && r.token == token)
            return r.id;
    }
    return 0;
}

QVector<int> GuestRequestModel::unsent() const
{
    QVector<int> ids;
    for (const GuestRequest& r : m_requests) {
        if (r.state == GuestRequest::Waiting && !r.sent)
            ids.append(r.id);
    }
    return ids;
}

void GuestRequestModel::markSent(int id)
{
    const int row = rowOf(id);
    if (row >= 0)
        m_requests[row].sent = true;
}

bool GuestRequestModel::onList(const GuestRequest& r) const
{
    // A nonzero play means the song is being sung, so the request no longer stands for a row
    // waiting on the list.
    return r.state == GuestRequest::Accepted && r.play == 0;
}

void GuestRequestModel::followQueue(const QVector<GuestQueueRow>& rows)
{
    // A request's song is known by its number and the guest's name, which
    // the program notes as the singer of the entry it adds.
    const auto keyOf = [](int number, const QString& singer) {
        // For example, number 42 sung by Anna gives "42/Anna".
        return QString::number(number) + QLatin1Char('/') + singer;
    };
    QHash<QString, int> listed;
    for (const GuestQueueRow& row : rows)
        ++listed[keyOf(row.number, row.singer)];
    QHash<QString, int> accepted;
    for (const GuestRequest& r : m_requests) {
        if (onList(r))
            ++accepted[keyOf(r.number, r.singer)];
    }
    // Oldest first: with two rows of 42/Anna listed and one accepted, the older sent waiting
    // request becomes accepted (count 2) and the next stays waiting.
    for (int row = 0; row < m_requests.size(); ++row) {
        GuestRequest& r = m_requests[row];
        // An unsent request's song cannot be on the list yet, so it is never matched.
        if (r.state != GuestRequest::Waiting || !r.sent)
            continue;
        const QString key = keyOf(r.number, r.singer);
        if (listed.value(key) > accepted.value(key)) {
            ++accepted[key];
            r.state = GuestRequest::Accepted;
            changed(row);
        }
    }
}

void GuestRequestModel::playStarted(qint64 play, int number, const QString& singer)
{
    // 0 is the field's value for no play, so it cannot be assigned to a request.
    if (play == 0)
        return;
    // The first match in row order is the oldest request.
    for (GuestRequest& r : m_requests) {
        if (onList(r) && r.number == number && r.singer == singer) {
            r.play = play;
            return;
        }
    }
}

void GuestRequestModel::playFinished(qint64 play)
{
    // Without this, every accepted request not being sung (play 0) would be marked sung.
    if (play == 0)
        return;
    for (int row = 0; row < m_requests.size(); ++row) {
        GuestRequest& r = m_requests[row];
        if (r.state == GuestRequest::Accepted && r.play == play) {
            r.state = GuestRequest::Sung;
            changed(row);
        }
    }
}

QVector<QString> GuestRequestModel::singersFor(const QVector<int>& numbers) const
{
    // A request's song is appended to the list, so the queued accepted
    // requests of a number are matched to that number's rows from the
    // bottom, newest request to lowest row.
    QHash<int, QVector<QString>> singers;
    for (const GuestRequest& r : m_requests) {
        if (onList(r))
            singers[r.number].append(r.singer);
    }
    QVector<QString> result(numbers.size());
    for (int row = numbers.size() - 1; row >= 0; --row) {
        // A number with no accepted request gets an empty entry here, so its rows stay empty.
        QVector<QString>& left = singers[numbers.at(row)];
        if (!left.isEmpty())
            result[row] = left.takeLast();
    }
    return result;
}
