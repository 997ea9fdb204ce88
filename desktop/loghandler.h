#ifndef LOGHANDLER_H
#define LOGHANDLER_H

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The optional file log written with the "-debug" argument: every message
// of Qt's message logging also goes, tagged and time-stamped, to
// "debug.log" beside the executable and to the standard error stream.

// Opens (truncating) the log file and installs msgHandler.  Returns false,
// with a warning through the current handler, when the file cannot be
// opened; nothing is installed then.
bool setupLogHandler();

// The same with an explicit file path.
bool setupLogHandler(const QString& path);

// Where setupLogHandler() writes: the application folder + "/debug.log".
QString logFilePath();

void msgHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// One line of the log: level tag, time stamp, message and a line feed.
QString formatLogLine(QtMsgType type, const QDateTime& when, const QString& message);

#endif // LOGHANDLER_H
