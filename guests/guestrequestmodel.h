#ifndef GUESTREQUESTMODEL_H
#define GUESTREQUESTMODEL_H

// The guests' song requests of this evening, oldest first, as the host's
// Requests section lists them.  A request is pending until the host accepts
// or declines it.  An accepted one waits for the device until the device's
// queue shows its song under the guest's name (it is sent only when
// the device takes list changes); then it is accepted, and it is sung when
// the player reports the end of its play.  Nothing else makes a request
// sung: a list emptied by a reconnect or a restart says nothing about what
// was played.
#include <QAbstractListModel>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

struct GuestRequest {
    enum State {
        Pending,
        Waiting, // accepted by the host, not yet on the device's list
        Accepted,
        Declined,
        Sung
    };

    int id = 0;
    int number = 0;
    QString title;
    QString artist;
    QString singer;
    int key = 0;
    QDateTime time;
    State state = Pending;
    QString phone;      // the address and page token it came from
    QString token;      // the page's token alone
    QString requestKey; // the page's own key of this request, for retries
    bool sent = false;  // waiting: the reserve command has gone out
    qint64 play = 0;    // accepted: the play of its song under way
};

// One row of the device's queue as requests follow it.
struct GuestQueueRow {
    int number = 0;
    QString singer;
};

class GuestRequestModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        NumberRole,
        TitleRole,
        ArtistRole,
        SingerRole,
        KeyRole,
        TimeRole,
        StateRole,
    };

    explicit GuestRequestModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString stateName(GuestRequest::State state);

    // Adds a pending request and returns its id.
    int add(GuestRequest request);
    std::optional<GuestRequest> request(int id) const;
    // The host's decision, Waiting or Declined; false when there is no such
    // request or it is not pending.
    bool setState(int id, GuestRequest::State state);
    int pendingCount() const;
    int pendingCountOf(const QString& phone) const;
    // Pending requests from any phone at the address.
    int pendingCountFrom(const QString& address) const;
    // The request a page sent under `requestKey` from `token`; 0 when none.
    int idOfKey(const QString& token, const QString& requestKey) const;

    // Waiting requests whose reserve command has not gone out, oldest first.
    QVector<int> unsent() const;
    void markSent(int id);

    // Follows the queue (first to sing first): a waiting request is
    // accepted once the list holds one more row of its song and singer than
    // the accepted requests already there.
    void followQueue(const QVector<GuestQueueRow>& rows);
    // The player started `play` (an id unique to it) of `number` for
    // `singer`: the oldest accepted request of that song and singer on the
    // list is the one being sung.
    void playStarted(qint64 play, int number, const QString& singer);
    // The play ended: its request is sung.
    void playFinished(qint64 play);
    // The singer of each queue row that an accepted request put there; empty
    // for rows the window added.
    QVector<QString> singersFor(const QVector<int>& numbers) const;

signals:
    void pendingCountChanged();

private:
    int rowOf(int id) const;
    void changed(int row);

    // Accepted requests still on the list: accepted, not being sung.
    bool onList(const GuestRequest& r) const;

    QVector<GuestRequest> m_requests;
    int m_nextId = 1;
};

#endif // GUESTREQUESTMODEL_H
