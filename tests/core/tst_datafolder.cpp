/*
 * Checks where the data folder lies: under XDG_DATA_HOME and named after the application. It also
 * checks that a helper running under another application name still finds the main program's
 * folder. Each test points XDG_DATA_HOME at a fresh temporary directory, so no real folder is
 * touched.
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
    void programFolderWhateverTheName_data();
    void programFolderWhateverTheName();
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
    // The path is only computed here, and the fresh directory starts empty, so finding nothing at
    // the path shows that the call created nothing.
    QVERIFY2(!QFileInfo::exists(path), "asking for the folder must not create it");
}

// vynctl asks for the program's folder under a name of its own: the answer
// is the folder the program itself gets.
void TestDataFolder::programFolderWhateverTheName_data()
{
    QTest::addColumn<QString>("organisation");
    QTest::newRow("no organisation") << QString();
    QTest::newRow("an organisation") << QStringLiteral("Orlenta");
}

void TestDataFolder::programFolderWhateverTheName()
{
    QFETCH(QString, organisation);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QCoreApplication::setOrganizationName(organisation);
    // The program's folder is taken first under the program's own name, then compared with what
    // the helper's lookup gives after the name changes.
    QCoreApplication::setApplicationName(programName());
    const QString programs = dataFolderPath();
    QCoreApplication::setApplicationName(QStringLiteral("vynctl"));
    QCOMPARE(programDataFolderPath(), programs);
    QVERIFY(dataFolderPath() != programs);
    // The organisation name is shared by the whole process, so it is cleared here and later rows
    // start without one.
    QCoreApplication::setOrganizationName(QString());
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
