// Whether a running program holds its data folder: the lock held by another
// process (the segment attached elsewhere), released, or abandoned by a copy
// that crashed; and the folder compared however it is written.
#include "datafolder.h"
#include "instancelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

class TestInstanceLock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void heldWhileAttached();
    void holdsOnlyTheProgramsFolder_data();
    void holdsOnlyTheProgramsFolder();

private:
    QTemporaryDir m_home;
    // A key of this test's own: a program running on the machine does not
    // count here.
    const QString m_key =
        QStringLiteral("instance lock test %1").arg(QCoreApplication::applicationPid());
};

void TestInstanceLock::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
    QCoreApplication::setApplicationName(QStringLiteral("vynctl"));
    QVERIFY(QDir().mkpath(programDataFolderPath()));
}

void TestInstanceLock::heldWhileAttached()
{
    QVERIFY(!InstanceLock::isHeld(m_key));
    {
        QSharedMemory program(m_key);
        QVERIFY2(program.create(1), qPrintable(program.errorString()));
        QVERIFY(InstanceLock::isHeld(m_key));
        // Asking lets go again: the program's segment stays.
        QVERIFY(InstanceLock::isHeld(m_key));
    }
    QVERIFY(!InstanceLock::isHeld(m_key));
}

void TestInstanceLock::holdsOnlyTheProgramsFolder_data()
{
    QTest::addColumn<QString>("folder"); // relative to the program's folder
    QTest::addColumn<bool>("held");
    QTest::newRow("the program's") << QString() << true;
    QTest::newRow("the program's, written another way")
        << QStringLiteral("/../VYN Manager/.") << true;
    QTest::newRow("vynctl's own") << QStringLiteral("/../vynctl") << false;
    QTest::newRow("one inside the program's") << QStringLiteral("/inner") << false;
}

void TestInstanceLock::holdsOnlyTheProgramsFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, held);
    const QString path = programDataFolderPath() + folder;
    QVERIFY(!InstanceLock::holdsFolder(path, m_key));
    QSharedMemory program(m_key);
    QVERIFY2(program.create(1), qPrintable(program.errorString()));
    QCOMPARE(InstanceLock::holdsFolder(path, m_key), held);
}

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
