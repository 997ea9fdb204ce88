#ifndef STARTUPFAILURE_H
#define STARTUPFAILURE_H

#include <QString>

// Tells the user that the program could not start.  Returns when the user
// has acknowledged it.
void showStartupFailure(const QString& title, const QString& text);

#endif // STARTUPFAILURE_H
