#ifndef VYNCTLOPTIONS_H
#define VYNCTLOPTIONS_H

#include "linecountoption.h"

#include <QString>
#include <QStringList>

#include <vector>

// Everything the command line asked for, checked before the device is
// touched so that a bad argument never reaches it.
struct VynCtlOptions {
    QString host;
    QString dataFolder;    // empty: the application's data folder
    int timeoutMs = 10000; // for reaching the device and for each reply
    bool json = false;
    bool verbose = false; // show the adapter's debug messages
    bool force = false;   // sync: download even when current
    bool hasMinimumFirmware = false;
    int minimumFirmware[3] = {0, 0, 0};

    QString command;
    // play and reserve
    int song = 0;
    int key = 0;
    int tempo = 0;
    int melody = 2;
    LineCountOption lines = LineCountOption::Default;
    bool priority = false;
    // move, remove
    int from = 0;
    int to = 0;
    // blacklist: "" (show), "add", "remove", "clear", "on", "off"
    QString blacklistAction;
    std::vector<int> numbers;
    // events: stop after this many events, 0 for never
    int eventCount = 0;
};

// Parses arguments (without the program name).  Returns false and sets
// error to a one-line reason when they do not make a valid request; sets
// helpRequested for --help.
bool parseVynCtlOptions(const QStringList &arguments, VynCtlOptions *options, QString *error,
                        bool *helpRequested);

QString vynCtlUsage();

#endif // VYNCTLOPTIONS_H
