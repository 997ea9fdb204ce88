// A copy of the program in miniature: builds the application object on the
// key given as the first argument.  When another instance holds the key it
// sends the usual message and exits with 0; when it became the first
// instance itself it exits with 2, or, given "crash" as second argument,
// dies without letting go of the segment, as a crashed program would, or,
// given "hold", says "first" and keeps the segment until its input ends.
#include "singleapplication.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const QString key = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool crash = argc > 2 && std::strcmp(argv[2], "crash") == 0;
    const bool hold = argc > 2 && std::strcmp(argv[2], "hold") == 0;
    SingleApplication app(argc, argv, key);
    if (!app.isRunning()) {
        if (crash)
            std::_Exit(3);
        if (hold) {
            std::printf("first\n");
            std::fflush(stdout);
            while (std::getchar() != EOF) {
            }
        }
        return 2;
    }
    std::printf("sent %d\n", app.sendMessage(QStringLiteral("message from other instance.")));
    return 0;
}
