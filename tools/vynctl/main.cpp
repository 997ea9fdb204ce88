// vynctl: drive a karaoke device from the command line.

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
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VYN Manager"));

    // Searching needs no device, only the catalogue files.
    if (isVynCtlSearch(app.arguments().mid(1)))
        return vynCtlSearchMain(app.arguments().mid(1));

    VynCtlOptions options;
    QString error;
    bool help = false;
    if (!parseVynCtlOptions(app.arguments().mid(1), &options, &error, &help)) {
        QTextStream(stderr) << "vynctl: " << error << "\nTry 'vynctl --help'.\n";
        return ExitBadArgument;
    }
    if (help) {
        QTextStream(stdout) << vynCtlUsage() << vynCtlSearchUsage();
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
