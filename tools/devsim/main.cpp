// vyn-devsim: a simulated karaoke device for development and tests.  See
// --help for the options and the control commands.

#include "catgen/catgen.h"
#include "simcommandline.h"
#include "simcontrol.h"
#include "simserver.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SimCommandLine cmd;
    QString error;
    // A malformed command line exits with 2, while every later failure exits with 1, so a caller
    // can tell a usage error from a runtime one.
    if (!parseSimCommandLine(app.arguments(), &cmd, &error)) {
        std::fprintf(stderr, "vyn-devsim: %s\n", qPrintable(error));
        return 2;
    }
    // When helpShown is set the run ends here with success, before any file or socket is touched.
    if (cmd.helpShown)
        return 0;
    // Generation mode writes the catalogue and exits without starting the server; the seed and
    // lyrics table kind come from the same options the server would use.
    if (cmd.generateSongs > 0) {
        if (!generateCatalogue(cmd.generateDir, cmd.generateSongs, cmd.options.seed, &error,
                               cmd.options.lyricsTable)) {
            std::fprintf(stderr, "vyn-devsim: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }

    SimServer server(cmd.options);
    if (!server.start(&error)) {
        std::fprintf(stderr, "vyn-devsim: %s\n", qPrintable(error));
        return 1;
    }
    SimControl control(&server);
    control.watchStandardInput();
    // A control port of 0 leaves standard input as the only control channel.
    if (cmd.options.controlPort != 0 &&
        !control.listen(cmd.options.bind, cmd.options.controlPort, &error)) {
        std::fprintf(stderr, "vyn-devsim: %s\n", qPrintable(error));
        return 1;
    }
    QObject::connect(&server, &SimServer::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Tests wait for this line before they connect.
    std::fprintf(stdout, "listening %s\n", qPrintable(cmd.options.bind.toString()));
    // Flushed at once because piped standard output is buffered, and the waiting test would
    // otherwise not see the line.
    std::fflush(stdout);
    return app.exec();
}
