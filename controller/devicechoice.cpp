// DeviceChoice: the devices of one search of the network, and the host's
// pick among them.
#include "devicechoice.h"

DeviceChoice::DeviceChoice(QObject* parent)
    : QAbstractListModel(parent)
{
    m_offerTimer.setSingleShot(true);
    m_offerTimer.setInterval(searchOfferDelay());
    // The timer fires once, searchOfferDelay() (3000 ms) after it starts, and only then turns the
    // offer on.
    connect(&m_offerTimer, &QTimer::timeout, this, [this] { setSearchOffered(true); });
}

int DeviceChoice::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows exist only under the invalid root parent.
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant DeviceChoice::data(const QModelIndex& index, int role) const
{
    // Rejects invalid indexes and child indexes, so the row is known to lie inside m_devices.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const DiscoveredDevice& d = m_devices[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return d.name.isEmpty() ? d.address : d.name + QLatin1Char(' ') + d.address;
    case NameRole:
        return d.name;
    case AddressRole:
        return d.address;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> DeviceChoice::roleNames() const
{
    return {{NameRole, "name"}, {AddressRole, "address"}};
}

int DeviceChoice::count() const
{
    return int(m_devices.size());
}

bool DeviceChoice::searchOffered() const
{
    return m_searchOffered;
}

void DeviceChoice::setDeviceMissing(bool missing)
{
    if (!missing) {
        m_offerTimer.stop();
        setSearchOffered(false);
    } else if (!m_searchOffered && !m_offerTimer.isActive()) {
        m_offerTimer.start();
    }
}

void DeviceChoice::setSearchOffered(bool offered)
{
    if (offered == m_searchOffered)
        return;
    m_searchOffered = offered;
    emit searchOfferedChanged();
}

void DeviceChoice::choose(int row)
{
    if (row < 0 || size_t(row) >= m_devices.size())
        return;
    // Copied before clear() empties m_devices, which the row points into.
    const QString address = m_devices[size_t(row)].address;
    clear();
    emit chosen(address);
}

void DeviceChoice::search()
{
    emit searchRequested();
}

// Each search reports a whole new list: the rows are replaced at once.
void DeviceChoice::setDevices(const DiscoveredDevices& devices)
{
    // An identical report causes no model reset.
    if (devices == m_devices)
        return;
    const int before = count();
    beginResetModel();
    m_devices = devices;
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void DeviceChoice::clear()
{
    setDevices({});
}
