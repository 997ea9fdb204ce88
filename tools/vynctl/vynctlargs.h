#ifndef VYNCTLARGS_H
#define VYNCTLARGS_H

// The option reader the commands that need no device share.

#include <QString>
#include <QStringList>

// Pulls "--name VALUE" or "--name=VALUE" (the last one given counts) out
// of the argument list and sets *present when it was there (present may be
// null); false when the option stands last without a value.
bool takeValue(QStringList *args, const QString &name, QString *value, bool *present = nullptr);

#endif // VYNCTLARGS_H
