/*
 * Checks the three title builders against a fixed base title. A connection state adds its name in
 * parentheses unless the connection is ready. A player text adds itself in parentheses unless it
 * is empty. Progress adds a label and a whole percentage. Each test passes one data row to one
 * builder and compares the whole string.
 */
#include "windowtitle.h"

#include <QtTest>

namespace {
// VYN_VERSION is joined to the literal at compile time, so the build must define it as a string
// literal.
const QString Title = QStringLiteral("VYN Manager v." VYN_VERSION);
}

class TestWindowTitle : public QObject
{
    Q_OBJECT
private slots:
    void state_data();
    void state();
    void player_data();
    void player();
    void progress_data();
    void progress();
};

void TestWindowTitle::state_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ready") << true << "Ready" << Title;
    QTest::newRow("discovering") << false << "Discovering" << Title + " (Discovering)";
    QTest::newRow("error") << false << "Error" << Title + " (Error)";
}

void TestWindowTitle::state()
{
    QFETCH(bool, ready);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(windowTitleForState(Title, ready, name), expected);
}

void TestWindowTitle::player_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // An empty player text adds nothing to the title, not even empty parentheses.
    QTest::newRow("idle") << "" << Title;
    QTest::newRow("playing") << "Playing" << Title + " (Playing)";
    QTest::newRow("paused, translated")
        << QStringLiteral("Пауза") << Title + QStringLiteral(" (Пауза)");
}

void TestWindowTitle::player()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(windowTitleForPlayer(Title, text), expected);
}

void TestWindowTitle::progress_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("expected");
    // Percentages round to the nearest whole number: 1 of 300 is 0.33% and gives 0, 1 of 200 is
    // exactly 0.5% and gives 1, and 2 of 3 is 66.7% and gives 67.
    QTest::newRow("start") << 0 << 300 << Title + " Database indexing (0%)";
    QTest::newRow("rounds down") << 1 << 300 << Title + " Database indexing (0%)";
    QTest::newRow("rounds half up") << 1 << 200 << Title + " Database indexing (1%)";
    QTest::newRow("two thirds") << 2 << 3 << Title + " Database indexing (67%)";
    QTest::newRow("done") << 300 << 300 << Title + " Database indexing (100%)";
    // A zero total gives 0% instead of dividing by zero.
    QTest::newRow("no total") << 5 << 0 << Title + " Database indexing (0%)";
    // 2000000000 times 100 is outside the int range, so the expected 95 (2000000000 of 2100000000
    // is 95.2%) holds only if the percentage is worked out without that overflow.
    QTest::newRow("large byte counts")
        << 2000000000 << 2100000000 << Title + " Database indexing (95%)";
}

void TestWindowTitle::progress()
{
    QFETCH(int, n);
    QFETCH(int, total);
    QFETCH(QString, expected);
    QCOMPARE(windowTitleForProgress(Title, QStringLiteral("Database indexing"), n, total),
             expected);
}

QTEST_GUILESS_MAIN(TestWindowTitle)
#include "tst_windowtitle.moc"
