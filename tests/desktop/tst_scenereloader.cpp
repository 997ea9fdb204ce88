/*
 * Checks that SceneReloader, after the QML file behind a view is rewritten, reloads the view from
 * the same source on a later turn of the event loop, so the root object shows the new label while
 * the source URL stays the same and no override cursor is left set.
 */
#include "scenereloader.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

class TestSceneReloader : public QObject
{
    Q_OBJECT
private slots:
    void reloadReadsEditedFile();

private:
    static bool writeScene(const QString& path, const QByteArray& label);
};

bool TestSceneReloader::writeScene(const QString& path, const QByteArray& label)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The label goes unescaped into a QML string literal, so it must hold no quote.
    file.write("import QtQuick 2.4\nItem { property string label: \"" + label + "\" }\n");
    return true;
}

void TestSceneReloader::reloadReadsEditedFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Scene.qml"));
    QVERIFY(writeScene(path, "before"));
    QQuickView view;
    view.setSource(QUrl::fromLocalFile(path));
    QCOMPARE(view.status(), QQuickView::Ready);
    QCOMPARE(view.rootObject()->property("label").toString(), QStringLiteral("before"));

    QVERIFY(writeScene(path, "after"));
    SceneReloader reloader(view);
    reloader.scheduleReload(0);
    // Nothing happens before the event loop turns.
    QCOMPARE(view.rootObject()->property("label").toString(), QStringLiteral("before"));
    // QTRY_COMPARE turns the event loop until the label changes or its time runs out.
    QTRY_COMPARE(view.rootObject()->property("label").toString(), QStringLiteral("after"));
    QCOMPARE(view.source(), QUrl::fromLocalFile(path));
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TestSceneReloader)
#include "tst_scenereloader.moc"
