/*
 * Parented to the engine, the watch ties its warnings signal to fail(), which turns each warning
 * into a test failure at the warning's file and line.
 */
#include "warningwatch.h"

#include <QQmlEngine>
#include <QQmlError>
#include <QtTest>

WarningWatch::WarningWatch(QQmlEngine *engine)
    : QObject(engine)
{
    connect(engine, &QQmlEngine::warnings, this, &WarningWatch::fail);
}

void WarningWatch::fail(const QList<QQmlError> &warnings)
{
    for (const QQmlError &warning : warnings) {
        const QByteArray text = "The scene reported: " + warning.toString().toUtf8();
        const QByteArray file = warning.url().toString().toUtf8();
        QTest::qFail(text.constData(), file.constData(), warning.line());
    }
}
