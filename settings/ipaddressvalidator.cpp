#include "ipaddressvalidator.h"

const char *IpAddressValidator::pattern()
{
    return "^(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
           "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
           "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
           "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$";
}

IpAddressValidator::IpAddressValidator(QObject *parent)
    : QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern())), parent)
{
}
