/*
 * Scans the list once and removes every occurrence of the option, in either form, so the last one
 * given counts. The other arguments keep their order for the caller to check. *value and *present
 * are only ever written, never reset, so the caller's defaults survive when the option is absent.
 */
#include "vynctlargs.h"

bool takeValue(QStringList *args, const QString &name, QString *value, bool *present)
{
    const QString option = QStringLiteral("--") + name;
    for (int i = 0; i < args->size();) {
        if (args->at(i) == option) {
            // A bare option standing last fails. Occurrences already removed earlier in the scan
            // stay removed.
            if (i + 1 >= args->size())
                return false;
            *value = args->at(i + 1);
            args->erase(args->begin() + i, args->begin() + i + 2);
            if (present)
                *present = true;
        } else if (args->at(i).startsWith(option + QLatin1Char('='))) {
            *value = args->at(i).mid(option.size() + 1);
            args->removeAt(i);
            if (present)
                *present = true;
        } else {
            ++i;
        }
    }
    return true;
}
