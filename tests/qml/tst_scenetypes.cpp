// The C++ types of the VynManager module as registerSceneTypes() gives them
// to the program and to the scene's tests.  A misspelt enumeration in the
// scene ("KarPlayback.Playng", "SearchFlag.Titel") is merely undefined in
// QML: a comparison with it is quietly false and a flag word drops it
// without a warning.  So every such name in the scene's files is looked up
// here.  And none of the objects can be made from QML: a scene that made
// its own controller would open a second connection to the device.
#include "scenetypes.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

const char* const ModuleTypes = "KarCtrl|KarConnection|KarPlayback|BGAPlayerServer|MediaType|"
                                "SearchFlag|SortBy";

// Every "Type.Name" of the module's types in the scene's components and
// scripts.
QStringList namesUsedByScene()
{
    const QDir scene(QStringLiteral(VYN_SOURCE_DIR "/qml/VynManager"));
    const QRegularExpression use(QStringLiteral("\\b(%1)\\.([A-Za-z_]\\w*)").arg(ModuleTypes));
    QSet<QString> names;
    const QStringList files =
        scene.entryList({QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files);
    for (const QString& name : files) {
        QFile file(scene.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = use.globalMatch(text); it.hasNext();)
            names.insert(it.next().captured(0));
    }
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

} // namespace

class TestSceneTypes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyNameTheSceneUsesResolves_data();
    void everyNameTheSceneUsesResolves();
    void notCreatableFromQml_data();
    void notCreatableFromQml();

private:
    QQmlEngine m_engine;
};

void TestSceneTypes::initTestCase()
{
    registerSceneTypes();
}

void TestSceneTypes::everyNameTheSceneUsesResolves_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names = namesUsedByScene();
    // The scene compares player and connection states and builds search
    // flags: if the scan found none of them, it is the scan that broke.
    QVERIFY(names.contains(QStringLiteral("KarPlayback.Playing")));
    QVERIFY(names.contains(QStringLiteral("SearchFlag.Title")));
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestSceneTypes::everyNameTheSceneUsesResolves()
{
    QFETCH(QString, name);
    QQmlComponent component(&m_engine);
    component.setData(QStringLiteral("import QtQml 2.0\nimport VynManager 1.0\n"
                                     "QtObject { property var value: %1 }")
                          .arg(name)
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    const QVariant value = object->property("value");
    QVERIFY2(value.isValid() && value.canConvert<int>(),
             qPrintable(name + QStringLiteral(" names nothing")));
}

void TestSceneTypes::notCreatableFromQml_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("the controller's root") << QStringLiteral("KarCtrl");
    QTest::newRow("the connection part") << QStringLiteral("KarConnection");
    QTest::newRow("the playback part") << QStringLiteral("KarPlayback");
    QTest::newRow("the background audio server") << QStringLiteral("BGAPlayerServer");
}

void TestSceneTypes::notCreatableFromQml()
{
    QFETCH(QString, type);
    QQmlComponent component(&m_engine);
    component.setData(
        QStringLiteral("import QtQml 2.0\nimport VynManager 1.0\n%1 {}").arg(type).toUtf8(),
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(!object);
    QVERIFY2(component.isError(), qPrintable(type));
}

QTEST_GUILESS_MAIN(TestSceneTypes)
#include "tst_scenetypes.moc"
