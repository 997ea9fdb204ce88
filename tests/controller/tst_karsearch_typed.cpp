// What people type into the window's search field, in lower case and with
// their slips, reaches the search part as the field sends it and lists the
// song they mean first: a slip, the other keyboard layout, a Latin spelling
// of a Cyrillic singer.  The simulated device serves a small catalogue
// written here.
#include "cataloguefixture.h"
#include "controllerharness.h"
#include "karsearch.h"
#include "songmodel.h"

#include <QtTest>

#include <memory>

namespace {

const QString Address = QStringLiteral("127.0.0.74");

} // namespace

class TestKarSearchTyped : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void typed_data();
    void typed();

private:
    QTemporaryDir m_dir;
    DevSimProcess m_sim;
    std::unique_ptr<ControllerHarness> m_harness;
};

void TestKarSearchTyped::initTestCase()
{
    QVERIFY(ControllerHarness::setUpProcess());
    QVERIFY(m_dir.isValid());
    const QString folder = m_dir.filePath(QStringLiteral("catalogue"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeCatalogue(folder + QStringLiteral("/content.db"),
                           {fixtureSong(10, QStringLiteral("YESTERDAY"),
                                        QStringLiteral("THE BEATLES")),
                            fixtureSong(11, QStringLiteral("YESTERDAY ONCE MORE"),
                                        QStringLiteral("CARPENTERS")),
                            fixtureSong(12, QStringLiteral("ПРИВЕТ"),
                                        QStringLiteral("ЛЕОНИД АГУТИН")),
                            fixtureSong(13, QStringLiteral("МИЛЛИОН АЛЫХ РОЗ"),
                                        QStringLiteral("АЛЛА ПУГАЧЁВА")),
                            fixtureSong(14, QStringLiteral("HELLO"), QStringLiteral("ADELE"))}));
    QVERIFY(writeTextFile(folder + QStringLiteral("/alternate.txt"), QByteArray()));
    m_sim.setLogPath(m_dir.filePath(QStringLiteral("device.log")));
    QVERIFY(m_sim.start(QStringLiteral(VYN_DEVSIM_PATH), Address, folder));
    m_harness = std::make_unique<ControllerHarness>();
    QVERIFY(m_harness->startAndWaitReady(Address));
}

void TestKarSearchTyped::cleanupTestCase()
{
    m_harness.reset();
    m_sim.stop();
}

void TestKarSearchTyped::typed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("first");

    QTest::newRow("neighbours swapped") << "yesetrday" << 10;
    QTest::newRow("Latin keyboard layout") << "ghbdtn" << 12;
    QTest::newRow("Latin spelling of a Cyrillic singer") << "pugacheva" << 13;
}

void TestKarSearchTyped::typed()
{
    QFETCH(QString, text);
    QFETCH(int, first);
    m_harness->ctrl().songSearch()->search(text, VYN_SEARCH_ALL);
    const std::vector<int> shown = m_harness->ctrl().songModel()->songNumbers();
    QVERIFY2(!shown.empty(), qPrintable(text));
    QCOMPARE(shown.front(), first);
}

QTEST_GUILESS_MAIN(TestKarSearchTyped)
#include "tst_karsearch_typed.moc"
