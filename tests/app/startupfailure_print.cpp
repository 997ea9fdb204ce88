// The start-up failure box of test builds: the text goes to the standard
// error stream instead of a box that waits for a click.
#include "startupfailure.h"

#include <cstdio>

void showStartupFailure(const QString& title, const QString& text)
{
    std::fprintf(stderr, "BOX: %s\n%s\nEND BOX\n", qPrintable(title), qPrintable(text));
    std::fflush(stderr);
}
