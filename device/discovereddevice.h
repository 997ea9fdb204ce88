#ifndef DISCOVEREDDEVICE_H
#define DISCOVEREDDEVICE_H

#include <QMetaType>
#include <QString>

#include <vector>

// A device that answered a search of the network: the name its reply
// carries (up to 12 printable characters, possibly empty) and its address.
struct DiscoveredDevice {
    QString name;
    QString address;
};

inline bool operator==(const DiscoveredDevice &a, const DiscoveredDevice &b)
{
    return a.name == b.name && a.address == b.address;
}

using DiscoveredDevices = std::vector<DiscoveredDevice>;

Q_DECLARE_METATYPE(DiscoveredDevices)

#endif // DISCOVEREDDEVICE_H
