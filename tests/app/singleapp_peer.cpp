// A second copy of the program in miniature: builds the application object
// on the key given as the first argument and, when another instance holds
// it, sends the usual message.  Exit code 0 when it found the other one,
// 2 when it became the first instance itself.
#include "singleapplication.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const QString key = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    SingleApplication app(argc, argv, key);
    if (!app.isRunning())
        return 2;
    std::printf("sent %d\n", app.sendMessage(QStringLiteral("message from other instance.")));
    return 0;
}
