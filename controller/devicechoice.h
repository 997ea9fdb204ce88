#ifndef DEVICECHOICE_H
#define DEVICECHOICE_H

#include "discovereddevice.h"

#include <QAbstractListModel>

// The devices that answered a search of the network when more than one
// did, for the host to choose from: one row per device, with the name its
// reply carries and its address.  The list is what one search found; it
// empties when the connection starts over.  The scene shows it while it has
// rows and calls choose() with the host's pick, or search() to look again.
class DeviceChoice : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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

    // The pick: its address goes to chosen(); a row out of range does
    // nothing.
    Q_INVOKABLE void choose(int row);
    // Asks for a new search of the network.
    Q_INVOKABLE void search();

public slots:
    void setDevices(const DiscoveredDevices& devices);
    void clear();

signals:
    void countChanged();
    void chosen(const QString& address);
    void searchRequested();

private:
    DiscoveredDevices m_devices;
};

#endif // DEVICECHOICE_H
