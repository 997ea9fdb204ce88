// An evening with the program, played by the keyboard on a virtual X
// server against the simulated device, whose songs last seconds: a search,
// a song played from the results, a second song chosen while the first
// plays (it goes to the front of the reserve list), both songs sung to the
// end and the window back to its plain title.
#include "programharness.h"

#include <QtTest>

namespace {

const int Songs = 2000;
// One song second lasts 20 ms: the generated songs run 3 to 7 s.
const QString TimeScale = QStringLiteral("0.02");

} // namespace

class TestE2EEvening : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void evening();

private:
    bool chooseFirstFound(const QString& text);
    bool waitForTitle(const QString& title, int timeoutMs);

    ProgramHarness m_run{QStringLiteral("127.0.0.151")};
};

void TestE2EEvening::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(VYN_MANAGER_PATH)));
    QString reason;
    bool skip = false;
    if (!m_run.setUp(Songs, &reason, &skip)) {
        if (skip)
            QSKIP(qPrintable(reason));
        QFAIL(qPrintable(reason));
    }
}

void TestE2EEvening::init()
{
    QVERIFY(m_run.newDataFolder());
}

void TestE2EEvening::cleanup()
{
    m_run.tearDown();
}

// Search, select the first song found with Down and choose it with Return.
bool TestE2EEvening::chooseFirstFound(const QString& text)
{
    return m_run.search(text)
           && m_run.xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
}

bool TestE2EEvening::waitForTitle(const QString& title, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_run.watch()->title() == title; }, timeoutMs);
}

void TestE2EEvening::evening()
{
    const QString ready = ProgramHarness::ReadyTitle;
    const QString playing = ready + QStringLiteral(" (Playing)");
    QVERIFY(m_run.startDevice({QStringLiteral("--time-scale"), TimeScale,
                               QStringLiteral("--state-interval"), QStringLiteral("100")}));
    m_run.startProgram();
    // Ready after the download and the index build.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return m_run.watch()->titles().size() >= 2 && m_run.watch()->title() == ready;
                 },
                 30000),
             qPrintable(m_run.watch()->titleTexts().join(QStringLiteral(" | "))));

    // Nothing plays: the chosen song starts at once.
    QVERIFY(chooseFirstFound(QStringLiteral("love")));
    QTRY_COMPARE_WITH_TIMEOUT(m_run.deviceLines("player-play"), 1, 5000);
    QVERIFY2(waitForTitle(playing, 5000), qPrintable(m_run.watch()->title()));

    // A song chosen while one plays is queued first, not started.
    QVERIFY(chooseFirstFound(QStringLiteral("moon")));
    QTRY_COMPARE_WITH_TIMEOUT(m_run.deviceLines("reserve-priority"), 1, 5000);
    QCOMPARE(m_run.deviceLines("player-play"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_run.programLog().contains("reserve list updated:  1 items"), 5000);

    // The first song ends, the queued one follows and empties the list; when
    // it ends too, nothing plays and the title is plain again.
    QTRY_VERIFY_WITH_TIMEOUT(m_run.programLog().indexOf("reserve list updated:  0 items",
                                                        m_run.programLog().indexOf("1 items"))
                                 > 0,
                             20000);
    QCOMPARE(m_run.watch()->title(), playing);
    QVERIFY2(waitForTitle(ready, 20000), qPrintable(m_run.watch()->titleTexts().join(QStringLiteral(" | "))));
    QCOMPARE(m_run.watch()->boxesShown(), 0);
    QCOMPARE(m_run.program()->state(), QProcess::Running);

    // The evening ends with the window closed.
    const int exitCode = m_run.closeProgram();
    QVERIFY2(exitCode == 0, m_run.programLog().right(6000).constData());
    QVERIFY(m_run.programLog().contains("Exiting from main"));
}

QTEST_GUILESS_MAIN(TestE2EEvening)
#include "tst_e2e_evening.moc"
