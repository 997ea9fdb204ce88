/*
 * Picks the address the guests' page is shown under when it listens on every interface.
 * machineAddresses() flattens each interface's address entries into records that carry their
 * interface's flags, and roomAddress() scores each record and keeps the highest, so a Wi-Fi
 * address beats a tunnel or a bridge with no carrier.
 */
#include "roomaddress.h"

#include <QNetworkInterface>
#include <QPair>

namespace {

bool isPrivateRange(const QHostAddress& ip)
{
    static const QPair<QHostAddress, int> ranges[] = {
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16"))};
    for (const auto& range : ranges)
        if (ip.isInSubnet(range))
            return true;
    return false;
}

// Higher is better; below zero: not for guests at all.
int score(const InterfaceAddress& entry)
{
    // Non-IPv4, down, loopback and link-local addresses score -1, and roomAddress() starts at -1
    // with a strict comparison, so they are never chosen.
    if (entry.ip.protocol() != QAbstractSocket::IPv4Protocol || !entry.up || entry.loopback ||
        entry.ip.isLoopback() || entry.ip.isLinkLocal())
        return -1;
    return (entry.running ? 4 : 0) + (entry.pointToPoint ? 0 : 2) +
           (isPrivateRange(entry.ip) ? 1 : 0);
}

} // namespace

QString roomAddress(const QList<InterfaceAddress>& interfaces)
{
    int best = -1;
    QString chosen;
    for (const InterfaceAddress& entry : interfaces) {
        const int s = score(entry);
        // Strictly greater, so the first of equal scores in the list is kept.
        if (s > best) {
            best = s;
            chosen = entry.ip.toString();
        }
    }
    // Empty when every entry scored -1 or the list was empty.
    return chosen;
}

QList<InterfaceAddress> machineAddresses()
{
    QList<InterfaceAddress> result;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            InterfaceAddress a;
            a.ip = entry.ip();
            a.up = flags & QNetworkInterface::IsUp;
            a.running = flags & QNetworkInterface::IsRunning;
            a.loopback = flags & QNetworkInterface::IsLoopBack;
            a.pointToPoint = flags & QNetworkInterface::IsPointToPoint;
            result.append(a);
        }
    }
    return result;
}
