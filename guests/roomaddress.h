#ifndef ROOMADDRESS_H
#define ROOMADDRESS_H

// The address the guests' page is shown under when it listens on every
// interface: the one a phone on the room's network can reach.  A laptop
// often has more than one: a VPN tunnel, a virtual bridge with nothing on
// it, the Wi-Fi.  A phone reaches the room's network, which is almost
// always a private range behind a router, over an interface that carries
// traffic and is not a tunnel.

#include <QHostAddress>
#include <QList>
#include <QString>

struct InterfaceAddress {
    QHostAddress ip;
    bool up = false;
    bool running = false; // has a carrier: a bridge with nothing on it has none
    bool loopback = false;
    bool pointToPoint = false; // tunnels, VPNs among them
};

// The best IPv4 address of the list, in its order among equals; an empty
// text when none is usable.
QString roomAddress(const QList<InterfaceAddress>& interfaces);

// The machine's own interfaces, as roomAddress() takes them.
QList<InterfaceAddress> machineAddresses();

#endif // ROOMADDRESS_H
