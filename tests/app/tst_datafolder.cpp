/*
 * Checks that dataFolderPath() joins XDG_DATA_HOME and the application name with no trailing
 * slash. It also checks that asking for the path only computes it, leaving the folder uncreated.
 */
#include "datafolder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

class TestDataFolder : public QObject
{
    Q_OBJECT
private slots:
    void followsApplicationNameAndXdgHome();
};

void TestDataFolder::followsApplicationNameAndXdgHome()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QCoreApplication::setApplicationName(QStringLiteral("VYN Manager"));

    const QString path = dataFolderPath();
    QCOMPARE(path, home.path() + QStringLiteral("/VYN Manager"));
    QVERIFY(!path.endsWith(QLatin1Char('/')));
    QVERIFY2(!QFileInfo::exists(path), "asking for the folder must not create it");
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
