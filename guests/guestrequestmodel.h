#ifndef GUESTREQUESTMODEL_H
#define GUESTREQUESTMODEL_H

// The guests' song requests of this evening, oldest first, as the host's
// Requests section lists them.  A request is pending until the host accepts
// or declines it; an accepted one waits on the reserve list and becomes
// sung once its song has left the list.
#include <QAbstractListModel>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

struct GuestRequest {
    enum State {
        Pending,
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
    QString phone;       // the address and page token it came from
    bool queued = false; // an accepted song was seen on the reserve list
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
    // False when there is no such request or it is not pending.
    bool setState(int id, GuestRequest::State state);
    int pendingCount() const;
    int pendingCountOf(const QString& phone) const;
    // Pending requests from any phone at the address.
    int pendingCountFrom(const QString& address) const;

    // Follows the reserve list (song numbers, first to sing first): accepted
    // requests whose songs have left it are sung.
    void followQueue(const QVector<int>& numbers);
    // The singer of each queue row that an accepted request put there; empty
    // for rows the window added.
    QVector<QString> singersFor(const QVector<int>& numbers) const;

signals:
    void pendingCountChanged();

private:
    int rowOf(int id) const;
    void changed(int row);

    QVector<GuestRequest> m_requests;
    int m_nextId = 1;
};

#endif // GUESTREQUESTMODEL_H
