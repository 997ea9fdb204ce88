// CSV cells as a spreadsheet must read them, and evenings cut at long gaps.

#include "historycsv.h"
#include "historyevenings.h"

#include <QtTest>

class TestHistoryCsv : public QObject
{
    Q_OBJECT
private slots:
    void field_data();
    void field();
    void wholeFile();
    void evenings_data();
    void evenings();
};

void TestHistoryCsv::field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::newRow("plain") << "Калинка"
                           << "Калинка";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("comma") << "Hello, Goodbye"
                           << "\"Hello, Goodbye\"";
    QTest::newRow("quote") << "The \"Best\""
                           << "\"The \"\"Best\"\"\"";
    QTest::newRow("line feed") << "one\ntwo"
                               << "\"one\ntwo\"";
    QTest::newRow("carriage return") << "one\rtwo"
                                     << "\"one\rtwo\"";
    // A leading formula sign gets an apostrophe. The inner quotes then force the whole cell into
    // quotes, with each quote doubled.
    QTest::newRow("formula") << "=HYPERLINK(\"x\")"
                             << "\"'=HYPERLINK(\"\"x\"\")\"";
    // Just the apostrophe, when nothing else calls for quotes.
    QTest::newRow("plus") << "+1"
                          << "'+1";
    QTest::newRow("minus") << "-2 dB"
                           << "'-2 dB";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    // Only the first character counts as a formula sign.
    QTest::newRow("formula sign inside") << "A=B"
                                         << "A=B";
    // A leading apostrophe is not a formula sign and stays as it is.
    QTest::newRow("apostrophe first") << "'Til Tuesday"
                                      << "'Til Tuesday";
}

void TestHistoryCsv::field()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(csvField(text), cell);
}

void TestHistoryCsv::wholeFile()
{
    HistoryEntry e;
    // Local 20:15:07 is stored as UTC, and the file shows 20:15:07 again, so times are written in
    // local time.
    e.started = QDateTime(QDate(2026, 12, 12), QTime(20, 15, 7)).toUTC();
    e.number = 12345;
    e.title = QStringLiteral("=cmd|' /C calc'!A0");
    e.artist = QStringLiteral("Ария");
    e.key = -2;
    e.tempo = 1;
    e.completed = true;
    const QByteArray csv = historyCsv({e});
    // Header and row end in CRLF. The title only gains an apostrophe, since it has no comma, quote
    // or line end. The empty singer is an empty cell, and completed is yes.
    QCOMPARE(csv, QByteArray("started,number,title,artist,singer,key,tempo,completed\r\n"
                             "2026-12-12 20:15:07,12345,'=cmd|' /C calc'!A0,") +
                      QStringLiteral("Ария").toUtf8() + QByteArray(",,-2,1,yes\r\n"));
}

void TestHistoryCsv::evenings_data()
{
    QTest::addColumn<QList<int>>("minutes");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("none") << QList<int>{} << QList<int>{};
    QTest::newRow("one song") << QList<int>{0} << QList<int>{1};
    // Past midnight with a long dinner break is still one party.
    QTest::newRow("long break") << QList<int>{0, 5, 300, 360} << QList<int>{4};
    // A gap of exactly 360 minutes still joins; only a longer one splits.
    QTest::newRow("exactly six hours") << QList<int>{0, 360} << QList<int>{2};
    // Gaps of 10, 361, 9 and 1620 minutes: the 361 and 1620 minute gaps each begin an evening,
    // giving 2, 2, 1.
    QTest::newRow("next day") << QList<int>{0, 10, 371, 380, 2000} << QList<int>{2, 2, 1};
}

void TestHistoryCsv::evenings()
{
    QFETCH(QList<int>, minutes);
    QFETCH(QList<int>, sizes);
    const QDateTime base(QDate(2026, 12, 12), QTime(20, 0), Qt::UTC);
    QVector<HistoryEntry> plays;
    for (int m : minutes) {
        HistoryEntry e;
        e.started = base.addSecs(m * 60);
        plays.append(e);
    }
    QList<int> got;
    int next = 0;
    // Each evening must start right where the previous one ended, so evenings cover the plays in
    // order without gaps or overlap.
    for (const HistoryEvening &evening : groupEvenings(plays)) {
        QCOMPARE(evening.first, next);
        next += evening.count;
        got.append(evening.count);
    }
    QCOMPARE(got, sizes);
}

QTEST_GUILESS_MAIN(TestHistoryCsv)
#include "tst_historycsv.moc"
