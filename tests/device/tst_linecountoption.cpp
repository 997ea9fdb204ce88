/*
 * Checks the three-way conversions between LineCountOption, a plain line count (0, 2 or 4) and the
 * client's vyn_line_count values (0, 1 or 2). It also checks QueueEntry's defaults and constructor
 * order. In every direction an unknown input maps to Default. The last test also shows that a
 * QueueEntries container survives a QVariant round trip.
 */
#include "linecountoption.h"
#include "queueentry.h"

#include <QtTest>

// vyn_line_count needs a declared metatype to serve as a QTest data column.
Q_DECLARE_METATYPE(vyn_line_count)

class TestLineCountOption : public QObject
{
    Q_OBJECT
private slots:
    void fromInt_data();
    void fromInt();
    void toIntAndClient_data();
    void toIntAndClient();
    void fromClient_data();
    void fromClient();
    void reserveParametersDefaults();
    void reserveParametersKeepOrder();
};

void TestLineCountOption::fromInt_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<LineCountOption>("expected");

    QTest::newRow("0 default") << 0 << LineCountOption::Default;
    QTest::newRow("2 two lines") << 2 << LineCountOption::TwoLines;
    QTest::newRow("4 four lines") << 4 << LineCountOption::FourLines;
    // Enum values and stray numbers must not slip through as options.
    QTest::newRow("1 is not two lines") << 1 << LineCountOption::Default;
    QTest::newRow("3") << 3 << LineCountOption::Default;
    QTest::newRow("negative") << -2 << LineCountOption::Default;
    QTest::newRow("8") << 8 << LineCountOption::Default;
}

void TestLineCountOption::fromInt()
{
    QFETCH(int, lines);
    QFETCH(LineCountOption, expected);
    QCOMPARE(LineCountOptionFromInt(lines), expected);
}

void TestLineCountOption::toIntAndClient_data()
{
    QTest::addColumn<LineCountOption>("option");
    QTest::addColumn<int>("lines");
    QTest::addColumn<vyn_line_count>("client");

    QTest::newRow("default") << LineCountOption::Default << 0 << VYN_LINE_COUNT_DEFAULT;
    QTest::newRow("two lines") << LineCountOption::TwoLines << 2 << VYN_LINE_COUNT_TWO;
    QTest::newRow("four lines") << LineCountOption::FourLines << 4 << VYN_LINE_COUNT_FOUR;
    // An enum value outside the three known options converts to 0 lines and the client default
    // rather than failing.
    QTest::newRow("out of range") << static_cast<LineCountOption>(7) << 0 << VYN_LINE_COUNT_DEFAULT;
}

void TestLineCountOption::toIntAndClient()
{
    QFETCH(LineCountOption, option);
    QFETCH(int, lines);
    QFETCH(vyn_line_count, client);
    QCOMPARE(LineCountOptionToInt(option), lines);
    QCOMPARE(LineCountOptionTo_vyn_line_count(option), client);
    // The round trip is checked only for the real options. Value 7 would come back as Default, not
    // as 7.
    if (option <= LineCountOption::FourLines)
        QCOMPARE(LineCountOptionFromInt(LineCountOptionToInt(option)), option);
}

void TestLineCountOption::fromClient_data()
{
    QTest::addColumn<int>("client");
    QTest::addColumn<LineCountOption>("expected");

    QTest::newRow("0") << 0 << LineCountOption::Default;
    // Client values count from 0 upwards (0, 1, 2), so 1 maps to TwoLines and 2 to FourLines.
    QTest::newRow("1") << 1 << LineCountOption::TwoLines;
    QTest::newRow("2") << 2 << LineCountOption::FourLines;
    // 4 is a valid line count but not a client value, so here it gives Default.
    QTest::newRow("4 is no client value") << 4 << LineCountOption::Default;
    QTest::newRow("negative") << -1 << LineCountOption::Default;
}

void TestLineCountOption::fromClient()
{
    QFETCH(int, client);
    QFETCH(LineCountOption, expected);
    QCOMPARE(LineCountOptionFrom_vyn_line_count(client), expected);
}

void TestLineCountOption::reserveParametersDefaults()
{
    // A default-constructed entry has every number at zero and the line option at Default.
    const QueueEntry p;
    QCOMPARE(p.num, 0);
    QCOMPARE(p.key, 0);
    QCOMPARE(p.tempo, 0);
    QCOMPARE(p.melody, 0);
    QCOMPARE(p.lineCount, LineCountOption::Default);
    // A container sized up front is filled with such defaults.
    const QueueEntries list(3);
    QCOMPARE(list.size(), size_t(3));
    // Equality compares every field, so this shows the sized container's elements are all
    // defaults.
    QVERIFY(list[2] == QueueEntry());
}

void TestLineCountOption::reserveParametersKeepOrder()
{
    // The constructor order is num, key, tempo, melody, then lineCount.
    const QueueEntry p(1234, -2, 3, 1, LineCountOption::FourLines);
    QCOMPARE(p.num, 1234);
    QCOMPARE(p.key, -2);
    QCOMPARE(p.tempo, 3);
    QCOMPARE(p.melody, 1);
    QCOMPARE(p.lineCount, LineCountOption::FourLines);
    // Swapping the key and tempo values must give an unequal entry, which catches a constructor
    // that swaps them.
    QVERIFY(p != QueueEntry(1234, 3, -2, 1, LineCountOption::FourLines));

    // The container must travel through QVariant for queued connections.
    const QVariant v = QVariant::fromValue(QueueEntries{p});
    // Fails unless QueueEntries is registered with the meta-type system.
    QCOMPARE(v.value<QueueEntries>().at(0), p);
}

QTEST_GUILESS_MAIN(TestLineCountOption)
#include "tst_linecountoption.moc"
