// UTF-8 reading, writing, comparing and upper-casing.
#include <QtTest>

#include "tstunicode.h"

using CodePoints = QList<qint32>;

// Each _data slot fills a table whose rows QtTest runs one by one through the slot of the same
// name without the suffix, and that slot reads the row's columns with QFETCH.
class TestTstUnicode : public QObject
{
    Q_OBJECT

private slots:
    void getc_data();
    void getc();
    void localGetc();
    void putcRoundTrip_data();
    void putcRoundTrip();
    void length_data();
    void length();
    void compare_data();
    void compare();
    void upperCase_data();
    void upperCase();
};

// Each row pairs a NUL-terminated byte text with the code points the decoder returns before its
// first 0. Where a hex digit follows a hex escape, the literal is split, because C++ would
// otherwise read that digit as part of the escape.
void TestTstUnicode::getc_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<CodePoints>("expected");

    QTest::newRow("ascii") << QByteArray("AZ") << CodePoints{'A', 'Z'};
    QTest::newRow("two bytes") << QByteArray("\xC3\xA9") << CodePoints{0xE9};
    QTest::newRow("three bytes") << QByteArray("\xE2\x82\xAC!") << CodePoints{0x20AC, '!'};
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << CodePoints{0x1F600};
    // F7 gives payload 0x7 and each continuation gives 0x3F: (0x7 << 18) | (0x3F << 12) | (0x3F <<
    // 6) | 0x3F = 0x1FFFFF. This lies above the Unicode range, yet it is decoded like any other
    // four-byte form.
    QTest::newRow("largest four-byte form")
        << QByteArray("\xF7\xBF\xBF\xBF") << CodePoints{0x1FFFFF};
    QTest::newRow("cyrillic") << QByteArray("\xD0\x81\xD1\x8F") << CodePoints{0x401, 0x44F};
    // A byte that can only continue a sequence comes back as a code point equal to its own value,
    // and decoding resumes at the next byte.
    QTest::newRow("stray continuation byte") << QByteArray("\x80"
                                                           "A")
                                             << CodePoints{0x80, 'A'};
    // F8 starts no sequence, so it comes back alone as its own value, and so does the 0x80 after
    // it.
    QTest::newRow("lead F8 is one byte") << QByteArray("\xF8\x80"
                                                       "A")
                                         << CodePoints{0xF8, 0x80, 'A'};
    QTest::newRow("lead FF is one byte") << QByteArray("\xFF"
                                                       "A")
                                         << CodePoints{0xFF, 'A'};
    // The byte after C3 is taken as a continuation without checking its top bits. C3 gives 0x03
    // and 'A' (0x41) masked with 0x3F gives 0x01, so the result is 0xC1 and 'A' is consumed.
    QTest::newRow("continuations not checked") << QByteArray("\xC3"
                                                             "A")
                                               << CodePoints{(0x03 << 6) | 0x01};
    // When the terminator stands where a continuation is due, the bits gathered so far are
    // returned, here 0x03 from C3, and the terminator is not consumed.
    QTest::newRow("two-byte cut by terminator") << QByteArray("A\xC3") << CodePoints{'A', 0x03};
    // E2 contributes 0x2 and 82 contributes 0x02, which gives 0x82. The missing third byte is
    // never read.
    QTest::newRow("three-byte cut by terminator")
        << QByteArray("\xE2\x82") << CodePoints{(0x2 << 6) | 0x02};
    // A four-byte lead followed at once by the terminator yields 0xFFFD instead of its payload
    // bits.
    QTest::newRow("four-byte cut after lead") << QByteArray("\xF0") << CodePoints{0xFFFD};
    // C0 80 would assemble to 0, the value that ends the reading loop. It comes back as 0xFFFD, so
    // 'B' is still reached.
    QTest::newRow("overlong NUL") << QByteArray("\xC0\x80"
                                                "B")
                                  << CodePoints{0xFFFD, 'B'};
    QTest::newRow("empty") << QByteArray("") << CodePoints{};
}

void TestTstUnicode::getc()
{
    QFETCH(QByteArray, text);
    QFETCH(CodePoints, expected);

    const char *cursor = text.constData();
    CodePoints got;
    // The guard caps the loop at 64 calls, so a decoder that never returns 0 fails the comparison
    // instead of hanging the test.
    for (int guard = 0; guard < 64; ++guard) {
        qint32 c = vyn__tst_utf8_getc(&cursor);
        if (c == 0)
            break;
        got << c;
    }
    QCOMPARE(got, expected);
    // The cursor ends on the terminator and stays there.
    QCOMPARE(cursor, text.constData() + text.size());
    QCOMPARE(vyn__tst_utf8_getc(&cursor), 0);
    QCOMPARE(cursor, text.constData() + text.size());
}

// The local reader returns each byte unchanged, so D0 81 gives two values. The local length counts
// bytes, here three, not code points.
void TestTstUnicode::localGetc()
{
    const char text[] = "A\xD0\x81";
    const char *cursor = text;
    QCOMPARE(vyn__tst_local_getc(&cursor), 'A');
    QCOMPARE(vyn__tst_local_getc(&cursor), 0xD0);
    QCOMPARE(vyn__tst_local_getc(&cursor), 0x81);
    QCOMPARE(vyn__tst_local_getc(&cursor), 0);
    QCOMPARE(cursor, text + 3);
    QCOMPARE(vyn__tst_local_strlen(text), size_t(3));
}

// Each row sits at a boundary of the encoded length: 0x7F is the last one-byte value and 0x80 the
// first two-byte one, and likewise 0x7FF/0x800 and 0xFFFF/0x10000. 0x1FFFFF is the largest
// four-byte value.
void TestTstUnicode::putcRoundTrip_data()
{
    QTest::addColumn<qint32>("codePoint");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("7F") << 0x7F << QByteArray("\x7F");
    QTest::newRow("80") << 0x80 << QByteArray("\xC2\x80");
    QTest::newRow("7FF") << 0x7FF << QByteArray("\xDF\xBF");
    QTest::newRow("800") << 0x800 << QByteArray("\xE0\xA0\x80");
    QTest::newRow("FFFF") << 0xFFFF << QByteArray("\xEF\xBF\xBF");
    QTest::newRow("10000") << 0x10000 << QByteArray("\xF0\x90\x80\x80");
    QTest::newRow("1FFFFF") << 0x1FFFFF << QByteArray("\xF7\xBF\xBF\xBF");
}

void TestTstUnicode::putcRoundTrip()
{
    QFETCH(qint32, codePoint);
    QFETCH(QByteArray, bytes);
    // The zeroed buffer leaves a NUL after the at most four bytes written, and that NUL ends both
    // the QByteArray copy and the decoder.
    char buffer[8] = {0};
    char *cursor = buffer;
    // The return value is the number of bytes written, and the cursor must move by exactly that
    // much.
    QCOMPARE(vyn__tst_utf8_putc(&cursor, codePoint), bytes.size());
    QCOMPARE(cursor - buffer, bytes.size());
    QCOMPARE(QByteArray(buffer), bytes);
    const char *reader = buffer;
    // Decoding the written bytes must give back the original value, so writer and reader agree at
    // every boundary.
    QCOMPARE(vyn__tst_utf8_getc(&reader), codePoint);
}

// Length counts code points as the decoder reads them: the cut sequence E2 82 counts once, and
// each FF counts as one.
void TestTstUnicode::length_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("ascii") << QByteArray("LOVE") << 4;
    QTest::newRow("cyrillic") << QByteArray("\xD0\x9B\xD0\x95\xD0\xA1") << 3;
    QTest::newRow("emoji") << QByteArray("A\xF0\x9F\x98\x80") << 2;
    QTest::newRow("cut sequence") << QByteArray("AB\xE2\x82") << 3;
    QTest::newRow("lead FF") << QByteArray("\xFF\xFF") << 2;
}

void TestTstUnicode::length()
{
    QFETCH(QByteArray, text);
    QFETCH(int, length);
    QCOMPARE(vyn__tst_utf8_strlen(text.constData()), size_t(length));
}

// Results must be exactly -1, 0 or 1, since the test compares against these values and against
// their negation.
void TestTstUnicode::compare_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("result");
    QTest::newRow("prefix first") << QByteArray("ABC") << QByteArray("ABCD") << -1;
    QTest::newRow("longer last") << QByteArray("ABCD") << QByteArray("ABC") << 1;
    QTest::newRow("equal") << QByteArray("ABC") << QByteArray("ABC") << 0;
    QTest::newRow("both empty") << QByteArray("") << QByteArray("") << 0;
    QTest::newRow("empty first") << QByteArray("") << QByteArray("A") << -1;
    // 0xE9 from the two bytes sorts before 0x20AC from the three bytes, because the comparison is
    // on decoded values.
    QTest::newRow("code point not byte count")
        << QByteArray("\xC3\xA9") << QByteArray("\xE2\x82\xAC") << -1;
    QTest::newRow("cyrillic after ascii z") << QByteArray("z") << QByteArray("\xD0\x90") << -1;
    QTest::newRow("cyrillic after ascii Z") << QByteArray("\xD0\x81") << QByteArray("Z") << 1;
    // D0 81 decodes to (0x10 << 6) | 0x01 = 0x401 and D0 90 decodes to 0x410, so the first sorts
    // first.
    QTest::newRow("IO before A by code point")
        << QByteArray("\xD0\x81") << QByteArray("\xD0\x90") << -1;
    // 'a' (0x61) sorts after 'B' (0x42), so no case folding takes place.
    QTest::newRow("lower after upper") << QByteArray("a") << QByteArray("B") << 1;
}

// Swapping the arguments must negate the result, so each row is checked in both directions.
void TestTstUnicode::compare()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, result);
    QCOMPARE(vyn__tst_utf8_strcmp(a.constData(), b.constData()), result);
    QCOMPARE(vyn__tst_utf8_strcmp(b.constData(), a.constData()), -result);
}

// size is the destination capacity in bytes, terminator included, and the output must stay inside
// it.
void TestTstUnicode::upperCase_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ascii") << QByteArray("Love me 2") << 8192 << QByteArray("LOVE ME 2");
    // The two-byte letter becomes two one-byte letters, so seven source bytes give seven output
    // bytes while the letter count grows by one.
    QTest::newRow("sharp s grows") << QByteArray("stra\xC3\x9F"
                                                 "e")
                                   << 8192 << QByteArray("STRASSE");
    QTest::newRow("cyrillic")
        << QByteArray("\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x91\xD0\xB6") << 4096
        << QByteArray("\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2 \xD0\x81\xD0\x96");
    // The three-byte ligature expands to the two letters F and I.
    QTest::newRow("ligature") << QByteArray("\xEF\xAC\x81le") << 64 << QByteArray("FILE");
    // Lowercase i maps to plain I, with no locale-specific capital.
    QTest::newRow("dotted i stays root") << QByteArray("istanbul") << 64 << QByteArray("ISTANBUL");
    QTest::newRow("empty") << QByteArray("") << 1 << QByteArray("");
    // Seven output bytes plus the terminator exactly fill 8.
    QTest::newRow("exact fit") << QByteArray("stra\xC3\x9F"
                                             "e")
                               << 8 << QByteArray("STRASSE");
    // Capacity 7 leaves 6 bytes for text, so the final E is dropped after SS.
    QTest::newRow("grown result one byte too long") << QByteArray("stra\xC3\x9F"
                                                                  "e")
                                                    << 7 << QByteArray("STRASS");
    // Six bytes leave five for text. Two two-byte capitals take four, and the third would need two
    // more, so it is left out whole rather than split.
    QTest::newRow("cut before a two-byte letter")
        << QByteArray("\xD0\xBF\xD1\x80\xD0\xB8") << 6 << QByteArray("\xD0\x9F\xD0\xA0");
    // Capacity 1 holds only the terminator, so nothing is written and the return value is 0.
    QTest::newRow("room for the terminator only") << QByteArray("abc") << 1 << QByteArray("");
    // Capacity 4 leaves 3 bytes after A, too few for the four-byte character.
    QTest::newRow("cut before an emoji") << QByteArray("a\xF0\x9F\x98\x80") << 4 << QByteArray("A");
    // A null expected array marks input whose output is not fixed; only the bounds and the leading
    // A are checked.
    QTest::newRow("malformed bytes") << QByteArray("a\xFF\xC3") << 64 << QByteArray();
}

void TestTstUnicode::upperCase()
{
    QFETCH(QByteArray, source);
    QFETCH(int, size);
    QFETCH(QByteArray, expected);

    // A guard zone after the buffer shows any write beyond size.
    const int guard = 16;
    QByteArray buffer(size + guard, '\x5A');
    // The return value is the byte length written, not counting the terminator.
    size_t n = vyn__utf8_to_upper_case(source.constData(), buffer.data(), size_t(size));
    // n below size shows the terminator was placed inside the buffer.
    QVERIFY(n < size_t(size));
    QCOMPARE(buffer.at(int(n)), '\0');
    QCOMPARE(buffer.mid(size), QByteArray(guard, '\x5A'));
    // Only the malformed row has a null expected array, and there the leading 'a' must still come
    // out as 'A'.
    if (expected.isNull()) {
        // Malformed input: only the guarantees above matter.
        QVERIFY(buffer.startsWith('A'));
        return;
    }
    // The comparison as a C string stops at the terminator the function wrote.
    QCOMPARE(QByteArray(buffer.constData()), expected);
    QCOMPARE(n, size_t(expected.size()));
}

// No application object is created, since only plain functions are under test.
QTEST_APPLESS_MAIN(TestTstUnicode)
#include "tst_tstunicode.moc"
