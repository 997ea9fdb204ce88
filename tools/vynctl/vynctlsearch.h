#ifndef VYNCTLSEARCH_H
#define VYNCTLSEARCH_H

#include "vynctlsearchoptions.h"

#include <QTextStream>

// "vynctl search": opens the catalogue files of the data folder
// ("content.db", "alternate.txt", "search.index"), builds the word index
// when the cache is missing or stale and saves it, then prints the ranked
// results.  A progress bar goes to err while building when showProgress.
// Returns a vynctl exit code.
int runVynCtlSearch(const VynCtlSearchOptions &options, QTextStream &out, QTextStream &err,
                    bool showProgress);

// The whole search command for main: arguments without the program name,
// output to the standard streams, the bar only when they are a terminal.
int vynCtlSearchMain(const QStringList &arguments);

#endif // VYNCTLSEARCH_H
