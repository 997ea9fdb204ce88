#ifndef WARNINGWATCH_H
#define WARNINGWATCH_H

#include <QList>
#include <QObject>

class QQmlEngine;
class QQmlError;

// Turns every warning the QML engine reports for the scene (a script error
// such as a TypeError, a binding loop, a complaint of a Qt Quick item) into
// a failure of the test that is running, so that a fault the user would
// only see in the log cannot pass unnoticed.  The scene's own log lines
// (console.log, console.warn) are not engine warnings: tests expect those
// with ignoreWarning as usual.
class WarningWatch : public QObject
{
    Q_OBJECT
public:
    explicit WarningWatch(QQmlEngine *engine);

private:
    void fail(const QList<QQmlError> &warnings);
};

#endif // WARNINGWATCH_H
