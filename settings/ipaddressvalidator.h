#ifndef IPADDRESSVALIDATOR_H
#define IPADDRESSVALIDATOR_H

#include <QRegularExpressionValidator>

// Accepts a dotted IPv4 address in the form the program keeps: four
// decimal numbers 0 to 255 without leading zeros.  A prefix of an address
// is intermediate, so the user can type it; numbers written with leading
// zeros are intermediate too, and finishing the edit drops the zeros
// (fixup), reading every number as decimal as the user means it: what the
// field emits is what the program stores and sends.
class IpAddressValidator : public QRegularExpressionValidator
{
    Q_OBJECT
public:
    explicit IpAddressValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    // What can be typed: four numbers of one to three digits, 0 to 255.
    static const char *pattern();
};

#endif // IPADDRESSVALIDATOR_H
