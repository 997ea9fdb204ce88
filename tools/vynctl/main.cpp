// vynctl: drive a karaoke device from the command line.

#include "vynctldiscover.h"
#include "vynctlevening.h"
#include "vynctloptions.h"
#include "vynctlsearch.h"
#include "vynctlsession.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    // The songbook sets text, which needs a GUI application of its own.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    if (vynCtlCommandWord(words) == QLatin1String("songbook") &&
        !words.contains(QStringLiteral("--help")))
        return vynCtlSongbookMain(argc, argv);

    QCoreApplication app(argc, argv);
    // A data folder of its own: the program's may be open in a running window.
    QCoreApplication::setApplicationName(QStringLiteral("vynctl"));

    // Searching needs no device, only the catalogue files.
    if (isVynCtlSearch(app.arguments().mid(1)))
        return vynCtlSearchMain(app.arguments().mid(1));
    if (vynCtlCommandWord(app.arguments().mid(1)) == QLatin1String("history") &&
        !app.arguments().contains(QStringLiteral("--help"))) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return runVynCtlHistory(app.arguments().mid(1), out, err);
    }

    // Listing the devices needs no device address.
    if (vynCtlCommandWord(app.arguments().mid(1)) == QLatin1String("discover") &&
        !app.arguments().contains(QStringLiteral("--help"))) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return runVynCtlDiscover(app.arguments().mid(1), out, err);
    }

    VynCtlOptions options;
    QString error;
    bool help = false;
    if (!parseVynCtlOptions(app.arguments().mid(1), &options, &error, &help)) {
        QTextStream(stderr) << "vynctl: " << error << "\nTry 'vynctl --help'.\n";
        return ExitBadArgument;
    }
    if (help) {
        QTextStream(stdout) << vynCtlUsage() << vynCtlSearchUsage() << vynCtlEveningUsage()
                            << vynCtlDiscoverUsage();
        return ExitOk;
    }
    // The adapter's diagnostics are for the application's log file; here
    // they would bury the answer.
    if (!options.verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    try {
        VynCtlSession session(options);
        return session.run();
    } catch (const std::exception &e) {
        QTextStream(stderr) << "vynctl: " << e.what() << '\n';
        return ExitLocalProblem;
    }
}
