// DeviceChoice: the devices of one search of the network, and the host's
// pick among them.
#include "devicechoice.h"

DeviceChoice::DeviceChoice(QObject* parent)
    : QAbstractListModel(parent)
{ }

int DeviceChoice::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant DeviceChoice::data(const QModelIndex& index, int role) const
{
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

void DeviceChoice::choose(int row)
{
    if (row < 0 || size_t(row) >= m_devices.size())
        return;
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
