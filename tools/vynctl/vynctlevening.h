#ifndef VYNCTLEVENING_H
#define VYNCTLEVENING_H

#include <QStringList>
#include <QTextStream>

// "vynctl history" and "vynctl songbook": both read the data folder alone,
// without a device.

// The command word of the arguments (without the program name), skipping
// the global options and their values; empty when there is none.
QString vynCtlCommandWord(const QStringList &arguments);

// "[--data DIR] history [--since YYYY-MM-DD] [--csv]": prints the history,
// evening by evening, or as CSV.  Returns a vynctl exit code.
int runVynCtlHistory(const QStringList &arguments, QTextStream &out, QTextStream &err);

// "[--data DIR] songbook --out FILE.pdf [--by artist|title|number]
// [--type midi|live|all]": writes the catalogue's songbook.  Needs a
// QGuiApplication.  Returns a vynctl exit code.
int runVynCtlSongbook(const QStringList &arguments, QTextStream &out, QTextStream &err);

// The songbook command for main, before any application object exists:
// it makes the GUI application that setting text needs, on the offscreen
// platform unless one was chosen, since vynctl shows no window.
int vynCtlSongbookMain(int argc, char *argv[]);

QString vynCtlEveningUsage();

#endif // VYNCTLEVENING_H
