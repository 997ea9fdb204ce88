#ifndef ERRORMESSAGE_H
#define ERRORMESSAGE_H

#include <QString>

// The one formatter of error texts shown to the user: the message, a word
// on support, and the code (errorcodes.h, or the device's own) unless it
// is 0.  Every part and the program's start-up failure use it, so all
// errors read alike.
QString formatErrorMessage(const QString& message, int code);

#endif // ERRORMESSAGE_H
