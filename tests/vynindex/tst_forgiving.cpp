// What people really type: one slip in a word, the other keyboard layout,
// Latin spellings of Cyrillic words and the reverse, each found below what
// the plain search finds.
#include <QTemporaryDir>
#include <QtTest>

#include "keyboardlayout.h"
#include "translit.h"
#include "vynindex_fixture.h"

namespace {

// Ten songs mixing Latin and Cyrillic titles and singers. Song 13's singer is in mixed case with
// Ё, and song 19 carries lyrics containing MONKEY.
QVector<CatalogueSong> catalogue()
{
    return {
        song(10, "YESTERDAY", "THE BEATLES"),
        song(11, "YESTERDAY ONCE AGAIN", "CARPENTERS"),
        song(12, "ПРИВЕТ МОЯ ЛЮБОВЬ", "ЛЕОНИД АГУТИН"),
        song(13, "МИЛЛИОН АЛЫХ РОЗ", "Алла Пугачёва"),
        song(14, "TAGANKA", "MIKHAIL SHUFUTINSKY"),
        song(15, "HELLO", "ADELE"),
        song(16, "MOSCOW НОЧЬ", "ЗАРА"),
        song(17, "ЦВЕТЫ", "ЮРИЙ ЩЕРБАКОВ"),
        song(18, "MONEY", "PINK FLOYD"),
        withLyrics(song(19, "BANANA SONG", "ZOO BAND"), "THE MONKEY ATE IT"),
    };
}

// Both songs hold the word YESTERDAY; every row that finds them expects 10 before 11.
const QList<int> kYesterday{10, 11};

} // namespace

class TestForgiving : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void search_data();
    void search();
    void otherLayout_data();
    void otherLayout();
    void transliterationKeys_data();
    void transliterationKeys();

private:
    QTemporaryDir m_dir;
    // Opened in initTestCase and closed in cleanupTestCase only if opening succeeded.
    vyn_media_db_t *m_db = nullptr;
};

// Writes the catalogue into the temporary folder, opens it with a cache file beside it and builds
// the index once. Every search row reads this same index.
void TestForgiving::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString db = m_dir.filePath("content.db");
    QVERIFY(writeCatalogue(db, catalogue()));
    m_db = openCatalogue(db, m_dir.filePath("search.index"));
    QVERIFY(m_db);
    QCOMPARE(buildIndex(m_db), 1);
}

void TestForgiving::cleanupTestCase()
{
    if (m_db)
        vyn_db_close(m_db);
}

void TestForgiving::search_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("expected");

    // One slip, at the start, in the middle and at the end of a word.
    QTest::newRow("letter left out, start") << QByteArray("ESTERDAY") << kYesterday;
    QTest::newRow("letter left out, middle") << QByteArray("YESTRDAY") << kYesterday;
    // Drops the last letter of МИЛЛИОН; the next row drops one letter of the doubled Л.
    QTest::newRow("letter left out, end") << QByteArray("МИЛЛИО") << QList<int>{13};
    QTest::newRow("letter left out, Cyrillic") << QByteArray("МИЛИОН") << QList<int>{13};
    QTest::newRow("letter inserted, start") << QByteArray("TYESTERDAY") << kYesterday;
    QTest::newRow("letter typed twice, middle") << QByteArray("YESTERRDAY") << kYesterday;
    QTest::newRow("letter typed twice, end") << QByteArray("YESTERDAYY") << kYesterday;
    QTest::newRow("neighbours swapped, start") << QByteArray("EYSTERDAY") << kYesterday;
    QTest::newRow("neighbours swapped, middle") << QByteArray("YESETRDAY") << kYesterday;
    QTest::newRow("neighbours swapped, end") << QByteArray("YESTERDYA") << kYesterday;
    QTest::newRow("neighbours swapped, Cyrillic") << QByteArray("ЛЮБВОЬ") << QList<int>{12};
    QTest::newRow("letter replaced") << QByteArray("YESTERDAX") << kYesterday;
    QTest::newRow("slip in the second word") << QByteArray("YESTERDAY AGIAN") << QList<int>{11};
    // Two slips in a word of eight letters or more, not in a shorter one.
    QTest::newRow("two slips, eight letters") << QByteArray("YESTRDYA") << kYesterday;
    // The length that allows a second slip is the typed word's. YESTRDYA has 8 letters but YSTRDAY
    // only 7, though both aim at the nine-letter YESTERDAY.
    QTest::newRow("two slips, seven letters") << QByteArray("YSTRDAY") << QList<int>{};
    // Words of four letters or fewer are too short to tell a slip from
    // another word.
    QTest::newRow("short: letter left out") << QByteArray("HELO") << QList<int>{};
    // OCNE is ONCE with neighbours swapped, and HELO is HELLO without one L.
    QTest::newRow("short: neighbours swapped") << QByteArray("OCNE") << QList<int>{};

    // The other keyboard layout, whole words and word by word.
    QTest::newRow("Latin layout for Cyrillic") << QByteArray("GHBDTN") << QList<int>{12};
    // The Latin layout's punctuation keys stand for Cyrillic letters, so they are kept as part of
    // the word.
    QTest::newRow("Latin layout, punctuation keys") << QByteArray("K.,JDM") << QList<int>{12};
    QTest::newRow("Latin layout, lower case") << QByteArray("ghbdtn") << QList<int>{12};
    // Each word is tried on its own: MOSCOW matches as typed, while YJXM is turned into the other
    // layout.
    QTest::newRow("Latin layout, word by word") << QByteArray("MOSCOW YJXM") << QList<int>{16};
    // Half a word in the wrong layout still matches as the start of ПРИВЕТ.
    QTest::newRow("Latin layout, half typed") << QByteArray("GHBD") << QList<int>{12};
    QTest::newRow("Cyrillic layout for Latin") << QByteArray("РУДДЩ") << QList<int>{15};
    QTest::newRow("layout of a word found as typed") << QByteArray("ZOO") << QList<int>{19};

    // Transliteration both ways.
    QTest::newRow("Latin for Cyrillic singer") << QByteArray("PUGACHEVA") << QList<int>{13};
    // PUGACHYOVA reaches the stored Ё spelling, just as PUGACHEVA does.
    QTest::newRow("Latin, YO for Ё") << QByteArray("PUGACHYOVA") << QList<int>{13};
    QTest::newRow("Latin, first name and surname")
        << QByteArray("ALLA PUGACHEVA") << QList<int>{13};
    QTest::newRow("Latin, TS and Y") << QByteArray("TSVETY") << QList<int>{17};
    QTest::newRow("Latin, C and I") << QByteArray("CVETI") << QList<int>{17};
    QTest::newRow("Latin, SHCH") << QByteArray("SHCHERBAKOV") << QList<int>{17};
    QTest::newRow("Latin, SCH") << QByteArray("SCHERBAKOV") << QList<int>{17};
    QTest::newRow("Latin, IU and Й as I") << QByteArray("IURI") << QList<int>{17};
    QTest::newRow("Latin, YU and Й as Y") << QByteArray("YURIY") << QList<int>{17};
    QTest::newRow("Latin, soft sign left out") << QByteArray("LYUBOV") << QList<int>{12};
    // Cyrillic spellings of a Latin singer and title reach song 14.
    QTest::newRow("Cyrillic for Latin singer") << QByteArray("ШУФУТИНСКИЙ") << QList<int>{14};
    QTest::newRow("Cyrillic for Latin title") << QByteArray("ТАГАНКА") << QList<int>{14};
    QTest::newRow("Cyrillic, KH for Х") << QByteArray("МИХАИЛ") << QList<int>{14};

    // As typed into the search field, in lower case.
    QTest::newRow("typed: pugacheva") << QByteArray("pugacheva") << QList<int>{13};
    // Lower-case input is folded to the catalogue's upper case before forgiving applies.
    QTest::newRow("typed: yesetrday") << QByteArray("yesetrday") << kYesterday;
    QTest::newRow("typed: alla pugachyova") << QByteArray("alla pugachyova") << QList<int>{13};

    // What the plain search finds comes first, in its own order.
    QTest::newRow("a word found as typed is not forgiven") << QByteArray("MONEY") << QList<int>{18};
    // MONKY is one slip from MONEY (18) and from MONKEY in song 19's lyrics; both are found, with
    // 18 first.
    QTest::newRow("near hit before a slip") << QByteArray("MONKY") << QList<int>{18, 19};
    // ZOO matches only song 19, so the forgiven MONKY keeps just 19.
    QTest::newRow("forgiven last word narrows the result")
        << QByteArray("ZOO MONKY") << QList<int>{19};
}

void TestForgiving::search()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, expected);
    // Compares the full ordered list of song numbers; an empty list means nothing may be found.
    QCOMPARE(searchNumbers(m_db, text.constData(), VYN_SEARCH_ALL), expected);
}

// An empty meant value asks for a zero-length result: input that mixes scripts, holds a digit or
// turns into punctuation is not converted.
void TestForgiving::otherLayout_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("meant");
    QTest::newRow("letters") << QByteArray("ghbdtn") << QByteArray("ПРИВЕТ");
    QTest::newRow("punctuation keys") << QByteArray("[jhjij;t") << QByteArray("ХОРОШОЖЕ");
    QTest::newRow("shifted punctuation") << QByteArray("<{") << QByteArray("БХ");
    QTest::newRow("Cyrillic to Latin") << QByteArray("руддщ") << QByteArray("HELLO");
    QTest::newRow("Cyrillic key of a comma") << QByteArray("БЫ") << QByteArray();
    QTest::newRow("mixed scripts") << QByteArray("ghЛ") << QByteArray();
    QTest::newRow("digit") << QByteArray("gh1") << QByteArray();
}

void TestForgiving::otherLayout()
{
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, meant);
    char out[64];
    // The length comes from the return value, so the output need not be null-terminated for the
    // comparison.
    const size_t n = vyn__keyboard_other_layout(typed.constData(), out, sizeof out);
    QCOMPARE(QByteArray(out, int(n)), meant);
}

void TestForgiving::transliterationKeys_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::newRow("ZH and J") << QByteArray("ЖУКОВА") << QByteArray("JUKOVA");
    QTest::newRow("KH and H") << QByteArray("ХИЛЬ") << QByteArray("HIL");
    QTest::newRow("Ы as I") << QByteArray("КАДЫШЕВА") << QByteArray("KADISHEVA");
    QTest::newRow("IA for Я") << QByteArray("МАРИЯ") << QByteArray("MARIA");
    QTest::newRow("doubled letters") << QByteArray("ФИЛИПП") << QByteArray("FILIP");
    QTest::newRow("hard sign") << QByteArray("ОБЪЯТИЯ") << QByteArray("OBYATIYA");
    QTest::newRow("YE at the start") << QByteArray("ЕЛЕНА") << QByteArray("ELENA");
}

// Each pair of a Cyrillic and a Latin spelling must give identical keys, and each call must report
// its input's script. E.g. ФИЛИПП and FILIP share a key, so doubled letters collapse, and ХИЛЬ
// against HIL drops the soft sign.
void TestForgiving::transliterationKeys()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    translit_t *t = vyn__translit_make();
    QVERIFY(t);
    char ka[TRANSLIT_KEY_SIZE], kb[TRANSLIT_KEY_SIZE];
    QCOMPARE(vyn__translit_key(t, a.constData(), ka), TRANSLIT_CYRILLIC);
    QCOMPARE(vyn__translit_key(t, b.constData(), kb), TRANSLIT_LATIN);
    // Freed before the comparison, since the keys already sit in the local buffers.
    vyn__translit_free(t);
    // Keys are compared as null-terminated strings.
    QCOMPARE(QByteArray(ka), QByteArray(kb));
}

QTEST_GUILESS_MAIN(TestForgiving)
#include "tst_forgiving.moc"
