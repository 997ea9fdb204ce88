#include "loghandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

#include <cstdio>

namespace {

// Process-wide log state.  The background audio worker logs from its own
// thread, so the file and stderr writes of one line happen under a lock to
// keep lines whole.
struct LogState {
    QFile file;
    const QString timeFormat = QStringLiteral("dd.MM.yy hh:mm:ss.zzz ");
    QtMessageHandler previous = nullptr;
    QMutex mutex;
};

LogState& logState()
{
    static LogState state;
    return state;
}

QString levelTag(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("[D]");
    case QtWarningMsg:
        return QStringLiteral("[W]");
    case QtCriticalMsg:
        return QStringLiteral("[C]");
    case QtFatalMsg:
        return QStringLiteral("[F]");
    default:
        return QString();
    }
}

} // namespace

QString formatLogLine(QtMsgType type, const QDateTime& when, const QString& message)
{
    return levelTag(type) + when.toString(logState().timeFormat) + message + QLatin1Char('\n');
}

QString logFilePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/debug.log");
}

bool setupLogHandler()
{
    return setupLogHandler(logFilePath());
}

bool setupLogHandler(const QString& path)
{
    LogState& state = logState();
    bool opened;
    QString error;
    {
        QMutexLocker lock(&state.mutex);
        if (state.file.isOpen())
            state.file.close();
        state.file.setFileName(path);
        opened = state.file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        error = state.file.errorString();
    }
    if (!opened) {
        qWarning() << "log handler create file:" << path << " error: " << error;
        return false;
    }
    qDebug() << "log file path " << path;
    const QtMessageHandler replaced = qInstallMessageHandler(msgHandler);
    QMutexLocker lock(&state.mutex);
    // A second set-up only moves the file; the platform's handler stays the
    // one to chain to, never this handler itself.
    if (replaced != msgHandler)
        state.previous = replaced;
    return true;
}

void msgHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogState& state = logState();
    const QString line = formatLogLine(type, QDateTime::currentDateTime(), message);
    QtMessageHandler previous;
    {
        QMutexLocker lock(&state.mutex);
        {
            QTextStream stream(&state.file);
            stream << line;
        }
        const QByteArray local = line.toLocal8Bit();
        std::fwrite(local.constData(), 1, size_t(local.size()), stderr);
        std::fflush(stderr);
        previous = state.previous;
    }
    // The platform's own output runs outside the lock: it may log itself.
    if (previous)
        previous(type, context, message);
}
