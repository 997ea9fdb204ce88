// Canonical device addresses: see deviceaddress.h.
#include "deviceaddress.h"

#include <QHostAddress>
#include <QStringList>

namespace {

// Four decimal numbers 0 to 255 of one to three digits, or empty.
QString dottedDecimal(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QString();
    QStringList numbers;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return QString();
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
        }
        const int value = part.toInt();
        if (value > 255)
            return QString();
        numbers << QString::number(value);
    }
    return numbers.join(QLatin1Char('.'));
}

} // namespace

QString DeviceAddress::canonical(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QString decimal = dottedDecimal(trimmed);
    if (!decimal.isEmpty())
        return decimal;
    // Other spellings of an IPv4 address that Qt reads the way the C
    // library does; Qt's text of them is the dotted quad.
    QHostAddress address;
    if (!trimmed.isEmpty() && address.setAddress(trimmed) &&
        address.protocol() == QAbstractSocket::IPv4Protocol)
        return address.toString();
    return QString();
}
