#ifndef VYN_DEVSIM_SIMCOMMANDLINE_H
#define VYN_DEVSIM_SIMCOMMANDLINE_H

#include "simoptions.h"

#include <QStringList>

struct SimCommandLine {
    SimOptions options;
    // --generate N --out DIR: write a catalogue and exit.
    int generateSongs = 0;
    QString generateDir;
    bool helpShown = false;
};

// Reads the arguments (the first is the program name).  False with a
// message in *error when an argument is missing or does not read; with
// --help the help text is printed and helpShown is set.
bool parseSimCommandLine(const QStringList &arguments, SimCommandLine *out, QString *error);

#endif
