#ifndef VYNCTLSEARCHOPTIONS_H
#define VYNCTLSEARCHOPTIONS_H

#include <QString>
#include <QStringList>

// The search command works on the catalogue files of a data folder alone,
// without a device, so it has options of its own.
struct VynCtlSearchOptions {
    QString dataFolder; // empty: the application's data folder
    QString text;
    unsigned flags = 0; // vyn_search flags
    int limit = 0;      // 0: every result
    bool json = false;
};

// Whether the command word of the arguments (without the program name) is
// "search".
bool isVynCtlSearch(const QStringList &arguments);

// Parses "[--data DIR] search TEXT... [--fields F] [--type T] [--genre N]
// [--limit N] [--json]"; false with a one-line reason in *error otherwise.
bool parseVynCtlSearchOptions(const QStringList &arguments, VynCtlSearchOptions *options,
                              QString *error);

QString vynCtlSearchUsage();

#endif // VYNCTLSEARCHOPTIONS_H
