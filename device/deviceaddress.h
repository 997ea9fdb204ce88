#ifndef DEVICEADDRESS_H
#define DEVICEADDRESS_H

#include <QString>

// The one reading of a device address typed by the user or stored in the
// settings.  The protocol client takes only a plain dotted quad, while Qt
// and the settings file let other forms through ("127.1", "0x7f.0.0.1",
// " 127.0.0.2 ", leading zeros that Qt reads as octal).  Every place that
// keeps or passes an address turns it into the canonical form first.
namespace DeviceAddress {

// The address as four decimal numbers without leading zeros, or an empty
// text when the client cannot use it.  Four numbers of one to three
// decimal digits are read as decimal, leading zeros as the user means them
// ("192.168.1.010" is .10); other IPv4 forms that Qt reads ("127.1",
// "0x7f.0.0.1") are taken as Qt reads them; blanks around it are dropped.
QString canonical(const QString &text);

} // namespace DeviceAddress

#endif // DEVICEADDRESS_H
