#ifndef IPADDRESSVALIDATOR_H
#define IPADDRESSVALIDATOR_H

#include <QRegularExpressionValidator>

// Accepts a dotted IPv4 address: four numbers 0 to 255 of one to three
// digits each (leading zeros allowed).  A prefix of such an address is
// intermediate, so the user can type it, but editing only finishes on a
// complete address.
class IpAddressValidator : public QRegularExpressionValidator
{
    Q_OBJECT
public:
    explicit IpAddressValidator(QObject *parent = nullptr);

    static const char *pattern();
};

#endif // IPADDRESSVALIDATOR_H
