// The address field's validator: see ipaddressvalidator.h.
#include "ipaddressvalidator.h"

#include <QStringList>

namespace {

// The four numbers of a typed address in decimal without leading zeros.
QString withoutLeadingZeros(const QString &address)
{
    QStringList numbers = address.split(QLatin1Char('.'));
    for (QString &number : numbers)
        number = QString::number(number.toInt(nullptr, 10));
    return numbers.join(QLatin1Char('.'));
}

} // namespace

const char *IpAddressValidator::pattern()
{
    // Each group takes up to two leading zeros through [01]?, so "001" and "099" match while "256"
    // does not.
    return "^(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
           "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
           "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
           "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$";
}

IpAddressValidator::IpAddressValidator(QObject *parent)
    : QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern())), parent)
{ }

QValidator::State IpAddressValidator::validate(QString &input, int &pos) const
{
    const State state = QRegularExpressionValidator::validate(input, pos);
    // A full match is Acceptable only in canonical form. Demoting it to Intermediate makes
    // QLineEdit call fixup() before it lets the edit finish.
    if (state == Acceptable && input != withoutLeadingZeros(input))
        return Intermediate;
    return state;
}

void IpAddressValidator::fixup(QString &input) const
{
    int pos = 0;
    QString typed = input;
    // Only a complete address is rewritten; a prefix is left as typed and stays Intermediate.
    if (QRegularExpressionValidator::validate(typed, pos) == Acceptable)
        input = withoutLeadingZeros(typed);
}
