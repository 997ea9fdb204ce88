/*
 * Checks, with Qt Test data tables, how three small signed settings share one 24-bit word and how
 * a value is stepped within bounds. The pack rows expect tempo in the low byte, key in the middle
 * byte and melody in the third, each cut to its low byte. The unpack rows read those bytes back as
 * signed values, and each unpacked word is packed again and must match its low three bytes. The
 * clamp rows check change_value, and also increment_value or decrement_value where the step is one
 * either way.
 */
#include "songoptions.h"

#include <QtTest>

class TestSongOptions : public QObject
{
    Q_OBJECT

private slots:
    void packs_data();
    void packs();
    void unpacks_data();
    void unpacks();
    void clamps_data();
    void clamps();
};

void TestSongOptions::packs_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("tempo");
    QTest::addColumn<int>("melody");
    QTest::addColumn<quint32>("word");
    QTest::newRow("base key and tempo, melody mute") << 0 << 0 << 0 << 0x000000u;
    QTest::newRow("key +2, tempo -1, melody 2") << 2 << -1 << 2 << 0x0202FFu;
    QTest::newRow("range ends") << -6 << 7 << 3 << 0x03FA07u;
    // 0x102 keeps 02 for the key, -129 ends in the bits 7F and keeps 7F for the tempo, and 0x1FF
    // keeps FF for the melody.
    QTest::newRow("only the low byte of each value") << 0x102 << -129 << 0x1FF << 0xFF027Fu;
}

void TestSongOptions::packs()
{
    QFETCH(int, key);
    QFETCH(int, tempo);
    QFETCH(int, melody);
    QFETCH(quint32, word);
    QCOMPARE(packSongOptions(key, tempo, melody), word);
}

void TestSongOptions::unpacks_data()
{
    QTest::addColumn<quint32>("word");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("tempo");
    QTest::addColumn<int>("melody");
    QTest::newRow("zero") << 0u << 0 << 0 << 0;
    QTest::newRow("bytes 05 FE 03 00") << 0x03FE05u << -2 << 5 << 3;
    QTest::newRow("three low bytes FF") << 0xFFFFFFu << -1 << -1 << -1;
    QTest::newRow("top byte ignored") << 0xAB0202FFu << 2 << -1 << 2;
    // 0x80 in the low and third bytes is read as -128, while 0x7F in the middle byte stays 127.
    QTest::newRow("signed byte ends") << 0x807F80u << 0x7F << -128 << -128;
}

void TestSongOptions::unpacks()
{
    QFETCH(quint32, word);
    QFETCH(int, key);
    QFETCH(int, tempo);
    QFETCH(int, melody);
    const SongOptions options = unpackSongOptions(word);
    QCOMPARE(options.key, key);
    QCOMPARE(options.tempo, tempo);
    QCOMPARE(options.melody, melody);
    // Every word whose top byte is clear comes back unchanged.
    QCOMPARE(packSongOptions(options.key, options.tempo, options.melody), word & 0xFFFFFFu);
}

void TestSongOptions::clamps_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("result");
    QTest::newRow("inside") << 2 << 1 << -6 << 6 << 3;
    QTest::newRow("at the top") << 7 << 1 << -7 << 7 << 7;
    QTest::newRow("at the bottom") << -6 << -1 << -6 << 6 << -6;
    QTest::newRow("far above comes back to the top") << 50 << 1 << 0 << 3 << 3;
    QTest::newRow("far below comes back to the bottom") << -50 << -1 << 0 << 3 << 0;
    QTest::newRow("line count by two") << 2 << 2 << 0 << 4 << 4;
    // Value plus step passes the int range here, yet the expected result is high, not a wrapped
    // value below low.
    QTest::newRow("no overflow at the int end") << INT_MAX << 1 << 0 << 3 << 3;
    QTest::newRow("no overflow at the other end") << INT_MIN << -1 << 0 << 3 << 0;
}

void TestSongOptions::clamps()
{
    QFETCH(int, value);
    QFETCH(int, step);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(int, result);
    QCOMPARE(change_value(value, step, low, high), result);
    // The one-step helpers must agree with change_value on the rows whose step they take.
    if (step == 1)
        QCOMPARE(increment_value(value, low, high), result);
    if (step == -1)
        QCOMPARE(decrement_value(value, low, high), result);
}

QTEST_GUILESS_MAIN(TestSongOptions)
#include "tst_songoptions.moc"
