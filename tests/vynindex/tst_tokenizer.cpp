// Filtering and cutting texts into words.
#include <QtTest>

#include "tokenizer.h"
#include "tstunicode.h"

class TestTokenizer : public QObject
{
    Q_OBJECT

private slots:
    void filter_data();
    void filter();
    void words_data();
    void words();
    void tailCutAtCharacterBoundary_data();
    void tailCutAtCharacterBoundary();
    void linesTakeNineWords();
    void decodesAsTheTreeReads_data();
    void decodesAsTheTreeReads();
};

// Each row pairs an input with the exact bytes both filter entry points must produce; the rows
// show marks removed without leaving a space behind.
void TestTokenizer::filter_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("filtered");
    QTest::newRow("plain") << QByteArray("ABC DEF") << QByteArray("ABC DEF");
    QTest::newRow("ascii marks dropped")
        << QByteArray("\"DON'T!\" WHY? YES.") << QByteArray("DONT WHY YES");
    QTest::newRow("angle quotes dropped") << QByteArray("«ПЕСНЯ»") << QByteArray("ПЕСНЯ");
    QTest::newRow("typographic apostrophes dropped")
        << QByteArray("IT\u2019S I\u02BCM \u275CX") << QByteArray("ITS IM X");
    QTest::newRow("IO folds to IE") << QByteArray("ЁЛКА") << QByteArray("ЕЛКА");
    QTest::newRow("short I folds to I") << QByteArray("ЙОД") << QByteArray("ИОД");
    QTest::newRow("hard sign folds to soft sign") << QByteArray("ОБЪЕМ") << QByteArray("ОБЬЕМ");
    QTest::newRow("Ukrainian I and YI fold to Latin I")
        << QByteArray("\u0406\u0407") << QByteArray("II");
    // Lower-case Ё and Й pass through unchanged, so the folding in the rows above applies to
    // capitals only.
    QTest::newRow("lower case not folded") << QByteArray("ёлка й") << QByteArray("ёлка й");
    // Hyphen, slash and brackets survive filtering; the words rows below show them splitting words
    // only when tokenizing.
    QTest::newRow("separators kept by the filter")
        << QByteArray("A-B/C(D)") << QByteArray("A-B/C(D)");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
}

void TestTokenizer::filter()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, filtered);
    // 256 bytes is well above any row here, so no row is cut; cutting is tested in
    // tailCutAtCharacterBoundary.
    char out[256];
    // The returned length is the byte count written before the terminator, e.g. 7 for "ABC DEF"
    // and 8 for the four two-byte letters of ЕЛКА.
    const size_t length = vyn__search_filter(out, sizeof out, text.constData());
    QCOMPARE(QByteArray(out), filtered);
    QCOMPARE(length, size_t(filtered.size()));
    // The text variant returns a string instead of a length, and it must hold the same filtered
    // bytes.
    QCOMPARE(QByteArray(vyn__search_text_filter(out, sizeof out, text.constData())), filtered);
}

// Walks the tokenized buffer with vyn__search_next_word until it returns null; each word is copied
// up to its first zero byte, so the buffer must hold terminated words.
static QList<QByteArray> wordsOf(const char *buffer, size_t length)
{
    QList<QByteArray> words;
    const char *cursor = buffer;
    while (const char *word = vyn__search_next_word(&cursor, buffer + length))
        words << QByteArray(word);
    return words;
}

void TestTokenizer::words_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("words");
    QTest::newRow("blanks") << QByteArray("  ONE  TWO ") << QList<QByteArray>{"ONE", "TWO"};
    QTest::newRow("every separator")
        << QByteArray("A\tB\nC\rD E(F)G,H-I/J")
        << QList<QByteArray>{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    // Input of nothing but separators and dropped marks must yield zero words and a count of 0.
    QTest::newRow("only separators and dropped marks")
        << QByteArray(" - !?. ,") << QList<QByteArray>{};
    // Apostrophes are removed before splitting, so the three pieces join into one word.
    QTest::newRow("dropped marks join words")
        << QByteArray("ROCK'N'ROLL") << QList<QByteArray>{"ROCKNROLL"};
    // Only the separators in the row above split words; & and : stay inside them.
    QTest::newRow("other punctuation is part of a word")
        << QByteArray("A&B 1:2") << QList<QByteArray>{"A&B", "1:2"};
}

void TestTokenizer::words()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, words);
    char out[256];
    size_t length = 0;
    // The return is the number of words, and length receives how many bytes of out the words take,
    // which bounds the walk in wordsOf.
    const size_t count = vyn__search_tokenize_buffer(out, sizeof out, text.constData(), &length);
    QCOMPARE(count, size_t(words.size()));
    QCOMPARE(wordsOf(out, length), words);
}

void TestTokenizer::tailCutAtCharacterBoundary_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("kept");
    // "ЖЖЖ" is three two-byte characters.
    QTest::newRow("room for all") << 7 << QByteArray("ЖЖЖ");
    QTest::newRow("one byte short") << 6 << QByteArray("ЖЖ");
    QTest::newRow("half a character of room") << 4 << QByteArray("Ж");
    QTest::newRow("terminator only") << 1 << QByteArray("");
}

void TestTokenizer::tailCutAtCharacterBoundary()
{
    QFETCH(int, size);
    QFETCH(QByteArray, kept);
    // Filling with 0x55 makes any byte written at or past size show up as changed.
    QByteArray buffer(16, '\x55');
    // size counts the terminator: with 6 there are 5 bytes for text, which fits two 2-byte
    // characters but not half of the third, so "ЖЖ" is kept; with 4 only one character fits.
    vyn__search_filter(buffer.data(), size_t(size), "ЖЖЖ");
    QCOMPARE(QByteArray(buffer.constData()), kept);
    // Nothing is written beyond the buffer.
    QCOMPARE(buffer.mid(size), QByteArray(16 - size, '\x55'));
}

void TestTokenizer::linesTakeNineWords()
{
    char out[256];
    // One slot beyond SEARCH_MAX_LINE_WORDS leaves room for the null that ends the list walked
    // below.
    char *lineWords[SEARCH_MAX_LINE_WORDS + 1];
    char **words =
        vyn__search_tokenize_lines(out, sizeof out, "1 2 3 4 5 6 7 8 9 10 11", lineWords);
    QList<QByteArray> got;
    for (size_t k = 0; words[k]; ++k)
        got << QByteArray(words[k]);
    // Of the eleven numbers only the first nine come back.
    QCOMPARE(got, (QList<QByteArray>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // Dots are dropped by the filter, so "..." leaves no word and the list starts with null.
    words = vyn__search_tokenize_lines(out, sizeof out, "...", lineWords);
    QVERIFY(!words[0]);
}

void TestTokenizer::decodesAsTheTreeReads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("well-formed") << QByteArray("AЖ€😀");
    QTest::newRow("overlong NUL") << QByteArray("A\xC0\x80"
                                                "B");
    QTest::newRow("overlong three-byte NUL") << QByteArray("A\xE0\x80\x80"
                                                           "B");
    QTest::newRow("overlong A") << QByteArray("\xC1\x81\xE0\x81\x81");
    QTest::newRow("stray continuation") << QByteArray("\x80\xBF");
    QTest::newRow("lead without continuation") << QByteArray("\xD0"
                                                             "B\xE2\x82"
                                                             "C");
    QTest::newRow("cut by the end") << QByteArray("A\xE2\x82");
    QTest::newRow("F8 and above") << QByteArray("\xF8\xFF\xFEZ");
    QTest::newRow("four-byte lead") << QByteArray("\xF4\x8F\xBF\xBF\xF7\xBF\xBF\xBF");
}

// Filtering a text that holds no dropped or folded character must give the
// code points the tree itself reads, written in standard form.
void TestTokenizer::decodesAsTheTreeReads()
{
    QFETCH(QByteArray, text);
    QByteArray expected;
    const char *cursor = text.constData();
    // Builds the expected bytes by decoding with the tree's own reader until it yields 0 and
    // re-encoding each code point with its writer, which puts at most 4 bytes per code point.
    while (int32_t cp = vyn__tst_utf8_getc(&cursor)) {
        char bytes[4];
        char *out = bytes;
        const int n = vyn__tst_utf8_putc(&out, cp);
        expected.append(bytes, n);
    }
    char out[256];
    vyn__search_filter(out, sizeof out, text.constData());
    // Hex with spaces makes a mismatch show byte by byte.
    QCOMPARE(QByteArray(out).toHex(' '), expected.toHex(' '));
}

QTEST_GUILESS_MAIN(TestTokenizer)
#include "tst_tokenizer.moc"
