#ifndef DEVICECHOICE_H
#define DEVICECHOICE_H

#include "discovereddevice.h"

#include <QAbstractListModel>
#include <QTimer>

// The devices that answered a search of the network when more than one
// did, for the host to choose from: one row per device, with the name its
// reply carries and its address.  The list is what one search found; it
// empties when the connection starts over.  The scene shows it while it has
// rows and calls choose() with the host's pick, or search() to look again.
class DeviceChoice : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Whether the window offers a search of the network: once it has been
    // without a device (discovering, offline or stopped by an error) for
    // searchOfferDelay(), so that a device found at once shows no offer.
    Q_PROPERTY(bool searchOffered READ searchOffered NOTIFY searchOfferedChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        AddressRole,
    };

    explicit DeviceChoice(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const;
    bool searchOffered() const;
    static constexpr int searchOfferDelay() { return 3000; }

    // The pick: its address goes to chosen(); a row out of range does
    // nothing.
    Q_INVOKABLE void choose(int row);
    // Asks for a new search of the network.
    Q_INVOKABLE void search();

public slots:
    void setDevices(const DiscoveredDevices& devices);
    void clear();
    // The connection has or has not a device; the offer follows after the
    // delay, or goes at once.
    void setDeviceMissing(bool missing);

signals:
    void countChanged();
    void searchOfferedChanged();
    void chosen(const QString& address);
    void searchRequested();

private:
    void setSearchOffered(bool offered);

    DiscoveredDevices m_devices;
    bool m_searchOffered = false;
    QTimer m_offerTimer;
};

#endif // DEVICECHOICE_H
