// Word tree: insert, the three search modes, node chunks and value sets.
#include <QtTest>

#include "tstvalueset.h"

namespace {

// Words are stored with themselves as value, so a callback can tell which
// word it was handed.
const char *const kWords[] = {
    "ABCD",
    "ABCE",
    "ABC",
    "ABCDE",
    "ABDC",
    "AB",
    "XYZ",
    "\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90", // ЁЛКА
    "\xD0\x81\xD0\x96",                 // ЁЖ
};

// Values are the word strings themselves, converted from UTF-8 so Cyrillic words compare as text.
void collect(void *context, void *value)
{
    static_cast<QStringList *>(context)->append(
        QString::fromUtf8(static_cast<const char *>(value)));
}

// Frees nothing, since every value here is a string literal or a plain number the tree does not
// own.
void keep_value(void *)
{ }

// Owns one UTF-8 tree for a test and frees it on scope exit; add passes no combine, so adding a
// word again replaces its value.
struct Tree {
    tst_t *t = vyn__tst_make(TST_OPTION_UTF8);
    ~Tree() { vyn__tst_free(t, keep_value); }
    void add(const char *word) { vyn__tst_insert(t, word, const_cast<char *>(word), nullptr); }
};

// Sorted copy for comparing results whose order the tests do not fix.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestTstSet : public QObject
{
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void nearSearchCountsCodePoints();
    void combineSeesFirstValue();
    void emptyKeyIsTerminalAtRoot();
    void nodesComeFromChunks();
    void longKeyDoesNotExhaustStack();
    void repeatedWordsKeepTheirOwnValues();
    void setGrowth();
    void setOrder_data();
    void setOrder();
    void setSingleFormRange();
    void setAtBeyondCount();
    void setUnionIntersection();
};

// result is the return of vyn__tst_search: 1 for an exact hit, 1 for prefix rows unless the first
// letter is absent, and 0 for every near row.
void TestTstSet::search_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("words"); // in reported order, or sorted for near

    // The low bits of mode carry the edit distance for near search, so near | 2 allows two edits
    // and near alone allows none.
    const int near = TST_SEARCH_NEAR;
    QTest::newRow("exact hit") << QByteArray("ABCD") << TST_SEARCH_EXACT << 1
                               << QStringList{"ABCD"};
    // "ABCDE".left(1) is "A", which lies on the path of every A word but is not stored itself.
    QTest::newRow("exact proper prefix of a word")
        << QByteArray("ABCDE").left(1) << TST_SEARCH_EXACT << 0 << QStringList{};
    QTest::newRow("exact miss") << QByteArray("ABX") << TST_SEARCH_EXACT << 0 << QStringList{};
    QTest::newRow("exact longer than stored")
        << QByteArray("ABCDEF") << TST_SEARCH_EXACT << 0 << QStringList{};
    // With the exact bit set, the other bits and the distance are ignored.
    QTest::newRow("exact wins over other bits")
        << QByteArray("ABC") << (TST_SEARCH_EXACT | TST_SEARCH_PREFIX | near | 3) << 1
        << QStringList{"ABC"};
    // Prefix results include the key itself and come in ascending byte order.
    QTest::newRow("prefix includes key, ascending") << QByteArray("ABC") << TST_SEARCH_PREFIX << 1
                                                    << QStringList{"ABC", "ABCD", "ABCDE", "ABCE"};
    // The longer bit leaves out the key itself.
    QTest::newRow("prefix, longer words only")
        << QByteArray("ABC") << (TST_SEARCH_PREFIX | TST_SEARCH_LONGER) << 1
        << QStringList{"ABCD", "ABCDE", "ABCE"};
    QTest::newRow("prefix one letter") << QByteArray("A") << TST_SEARCH_PREFIX << 1
                                       << QStringList{"AB", "ABC", "ABCD", "ABCDE", "ABCE", "ABDC"};
    QTest::newRow("prefix of a word not stored itself")
        << QByteArray("ABD") << TST_SEARCH_PREFIX << 1 << QStringList{"ABDC"};
    // Even with no matching word these prefix rows return 1; only an absent first letter gives 0.
    QTest::newRow("prefix longer than any word")
        << QByteArray("ABCDEF") << TST_SEARCH_PREFIX << 1 << QStringList{};
    QTest::newRow("prefix diverging")
        << QByteArray("ABX") << TST_SEARCH_PREFIX << 1 << QStringList{};
    QTest::newRow("prefix first letter absent")
        << QByteArray("Q") << TST_SEARCH_PREFIX << 0 << QStringList{};
    QTest::newRow("prefix cyrillic") << QByteArray("\xD0\x81\xD0\x9B") << TST_SEARCH_PREFIX << 1
                                     << QStringList{QString::fromUtf8("ЁЛКА")};
    // ABC is one deletion, ABCDE one insertion and ABCE one substitution away, while ABDC needs
    // two edits.
    QTest::newRow("near d=1 ABCD")
        << QByteArray("ABCD") << (near | 1) << 0 << QStringList{"ABC", "ABCD", "ABCDE", "ABCE"};
    QTest::newRow("near d=0 is exact") << QByteArray("ABCD") << near << 0 << QStringList{"ABCD"};
    QTest::newRow("near d=1 one off at end")
        << QByteArray("ABCF") << (near | 1) << 0 << QStringList{"ABC", "ABCD", "ABCE"};
    // ЁЖ has two code points, so replacing both is two edits; ABCDE and XYZ are three away.
    QTest::newRow("near d=2 shorter key")
        << QByteArray("AB") << (near | 2) << 0
        << QStringList{"AB", "ABC", "ABCD", "ABCE", "ABDC", QString::fromUtf8("ЁЖ")};
    // A swap counts as two edits, so only ABDC itself is within one.
    QTest::newRow("near d=1 swapped letters")
        << QByteArray("ABDC") << (near | 1) << 0 << QStringList{"ABDC"};
    // With an empty key the distance is the word length in code points, so only the two-character
    // words AB and ЁЖ qualify.
    QTest::newRow("near empty key")
        << QByteArray("") << (near | 2) << 0 << QStringList{"AB", QString::fromUtf8("ЁЖ")};
    // Without a mode bit nothing is found and 0 comes back.
    QTest::newRow("no mode bit") << QByteArray("ABCD") << 0 << 0 << QStringList{};
}

void TestTstSet::search()
{
    QFETCH(QByteArray, key);
    QFETCH(int, mode);
    QFETCH(int, result);
    QFETCH(QStringList, words);

    Tree tree;
    for (const char *w : kWords)
        tree.add(w);
    QStringList got;
    QCOMPARE(vyn__tst_search(tree.t, key.constData(), mode, &got, collect), result);
    // Exact and prefix order is fixed, so it is compared as is; near order is not, so the results
    // are sorted first.
    if (mode & (TST_SEARCH_EXACT | TST_SEARCH_PREFIX))
        QCOMPARE(got, words);
    else
        QCOMPARE(sorted(got), words); // and each word once
    // A null callback is a search that reports nothing.
    QCOMPARE(vyn__tst_search(tree.t, key.constData(), mode, nullptr, nullptr), result);
}

void TestTstSet::nearSearchCountsCodePoints()
{
    Tree tree;
    for (const char *w : kWords)
        tree.add(w);
    QStringList got;
    // ЁЛКИ differs from ЁЛКА only in its last letter, one code point, so that word alone is within
    // one edit.
    vyn__tst_search(tree.t, "\xD0\x81\xD0\x9B\xD0\x9A\xD0\x98", TST_SEARCH_NEAR | 1, &got,
                    collect); // ЁЛКИ
    QCOMPARE(got, QStringList{QString::fromUtf8("ЁЛКА")});
}

void TestTstSet::combineSeesFirstValue()
{
    // Static because only a lambda without captures converts to the plain function pointer the
    // tree takes.
    static QList<quintptr> seen;
    seen.clear();
    auto combine = [](void *old_value, void *value) -> void * {
        seen << reinterpret_cast<quintptr>(old_value);
        return reinterpret_cast<void *>(reinterpret_cast<quintptr>(old_value) +
                                        reinterpret_cast<quintptr>(value));
    };
    tst_t *t = vyn__tst_make(TST_OPTION_UTF8);
    // The first insert hands combine a null old value, so the stored value is 0 + 2; the second
    // hands it 2 and stores 42.
    QCOMPARE(vyn__tst_insert(t, "LOVE", reinterpret_cast<void *>(2), combine), 1);
    QCOMPARE(vyn__tst_insert(t, "LOVE", reinterpret_cast<void *>(40), combine), 1);
    QCOMPARE(seen, (QList<quintptr>{0, 2}));
    // latest_terminal points at the terminal node of the word last inserted.
    QCOMPARE(t->latest_terminal->value, reinterpret_cast<void *>(42));
    // Without combine the value is replaced.
    vyn__tst_insert(t, "LOVE", reinterpret_cast<void *>(7), nullptr);
    QCOMPARE(t->latest_terminal->value, reinterpret_cast<void *>(7));
    vyn__tst_free(t, keep_value);
}

void TestTstSet::emptyKeyIsTerminalAtRoot()
{
    Tree tree;
    // The empty word adds one node, a terminal at the root with character 0.
    tree.add("");
    QVERIFY(tree.t->root);
    QCOMPARE(tree.t->root->ch, 0);
    QCOMPARE(tree.t->node_count, quint64(1));
    QStringList got;
    QCOMPARE(vyn__tst_search(tree.t, "", TST_SEARCH_EXACT, &got, collect), 1);
    QCOMPARE(got, QStringList{""});
}

void TestTstSet::nodesComeFromChunks()
{
    // Three-letter words over 26 letters share little, so a few thousand
    // of them take more nodes than one chunk holds.
    tst_t *t = vyn__tst_make(TST_OPTION_UTF8);
    QCOMPARE(vyn__tst_options(t), 0x80u);
    QCOMPARE(t->node_count, quint64(0));
    // "ABC" takes four nodes, one per letter and one terminal; "ABD" shares A and B and adds D and
    // its terminal, giving 6.
    vyn__tst_insert(t, "ABC", nullptr, nullptr);
    QCOMPARE(t->node_count, quint64(4));
    vyn__tst_insert(t, "ABD", nullptr, nullptr);
    QCOMPARE(t->node_count, quint64(6));
    QByteArray word("AAA");
    // i runs over all 17576 three-letter words: i / 676 picks the first letter, i / 26 % 26 the
    // second and i % 26 the third, e.g. i = 700 gives "BAY".
    for (int i = 0; i < 26 * 26 * 26; ++i) {
        word[0] = char('A' + i / 676);
        word[1] = char('A' + i / 26 % 26);
        word[2] = char('A' + i % 26);
        vyn__tst_insert(t, word.constData(), nullptr, nullptr);
    }
    QVERIFY(t->node_count > TST_CHUNK_NODES);
    // Checks every 97th word, spread over the whole range, with exact search.
    for (int i = 0; i < 26 * 26 * 26; i += 97) {
        word[0] = char('A' + i / 676);
        word[1] = char('A' + i / 26 % 26);
        word[2] = char('A' + i % 26);
        QCOMPARE(vyn__tst_search(t, word.constData(), TST_SEARCH_EXACT, nullptr, nullptr), 1);
    }
    vyn__tst_free(t, keep_value);
}

void TestTstSet::longKeyDoesNotExhaustStack()
{
    // Far deeper than any call stack would take one frame per character.
    const int length = 400000;
    // The two keys share their first 399999 characters and differ only in the last.
    QByteArray key(length, 'A');
    QByteArray other = key;
    other[length - 1] = 'B';
    Tree tree;
    vyn__tst_insert(tree.t, key.constData(), const_cast<char *>("long"), nullptr);
    vyn__tst_insert(tree.t, other.constData(), const_cast<char *>("other"), nullptr);
    QStringList got;
    QCOMPARE(vyn__tst_search(tree.t, key.constData(), TST_SEARCH_EXACT, &got, collect), 1);
    QCOMPARE(got, QStringList{"long"});
    got.clear();
    QCOMPARE(vyn__tst_search(tree.t, "AAAA", TST_SEARCH_PREFIX, &got, collect), 1);
    // "long" comes before "other" because its last letter A sorts before B.
    QCOMPARE(got, (QStringList{"long", "other"}));
    got.clear();
    vyn__tst_search(tree.t, key.constData(), TST_SEARCH_NEAR | 1, &got, collect);
    // Each key is one substitution from the other, so near search with distance 1 finds both.
    QCOMPARE(sorted(got), (QStringList{"long", "other"}));
}

void TestTstSet::repeatedWordsKeepTheirOwnValues()
{
    // Enough nodes for the tree to speed up repeated inserts, first with a
    // small table and then a large one; every word met again must still
    // reach its own terminal node.
    auto combine = [](void *old_value, void *value) -> void * {
        return vyn__tst_set_insert(static_cast<tst_set_t *>(old_value),
                                   reinterpret_cast<qintptr>(value));
    };
    QVector<QByteArray> words;
    // Each word is the upper-case base-36 form of i * 7919 % 1000003 plus "-TAIL", and every index
    // with i % 3 == 0 gets a leading Ж, mixing one-byte and two-byte first letters.
    for (int i = 0; i < 40000; ++i) {
        QByteArray w = QByteArray::number(i * 7919 % 1000003, 36).toUpper() + "-TAIL";
        words << (i % 3 ? w : QString::fromUtf8("Ж%1").arg(QString::fromLatin1(w)).toUtf8());
    }
    tst_t *t = vyn__tst_make(TST_OPTION_UTF8);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < words.size(); ++i) {
            // 31 shares no factor with 40000, so each round visits every index once, in a
            // scattered order shifted by 7 per round.
            int k = (i * 31 + round * 7) % words.size();
            // Rounds 0 and 2 insert k, which the set keeps once, and round 1 inserts k + 100000,
            // so every set ends as {k, k + 100000}.
            vyn__tst_insert(t, words[k].constData(),
                            reinterpret_cast<void *>(qintptr(k + (round == 1 ? 100000 : 0))),
                            combine);
        }
    }
    QVERIFY(t->node_count > 262144);
    // The same walk as collectSet in the file tests; as a lambda without captures it converts to
    // the callback pointer.
    auto collectSet = [](void *context, void *value) {
        auto *out = static_cast<QList<qint64> *>(context);
        auto *set = static_cast<tst_set_t *>(value);
        for (uint32_t i = 0; i < vyn__tst_set_length(set); ++i)
            *out << vyn__tst_set_at(set, i);
    };
    for (int k = 0; k < words.size(); ++k) {
        QList<qint64> got;
        QCOMPARE(vyn__tst_search(t, words[k].constData(), TST_SEARCH_EXACT, &got, collectSet), 1);
        QCOMPARE(got, (QList<qint64>{k, k + 100000}));
    }
    const quint64 nodes = t->node_count;
    // After the cache is released, inserting a known word must still find its node and add none.
    vyn__tst_release_insert_cache(t);
    vyn__tst_insert(t, words[0].constData(), reinterpret_cast<void *>(qintptr(5)), combine);
    QCOMPARE(t->node_count, nodes);
    vyn__tst_free(t, vyn__tst_set_value_free);
}

void TestTstSet::setGrowth()
{
    // A set of one value starts in single form; inserting a value already present returns the same
    // pointer.
    tst_set_t *s = vyn__tst_make_set1(10);
    QVERIFY(vyn__tst_is_set1(s));
    QCOMPARE(vyn__tst_set_length(s), 1u);
    QCOMPARE(vyn__tst_set_insert(s, 10), s); // already there: same single form

    // The second value moves the set into a block of capacity 2, and the third doubles it to 4.
    s = vyn__tst_set_insert(s, 5);
    QVERIFY(!vyn__tst_is_set1(s));
    QCOMPARE(vyn__tst_set_capacity(s), 2u);
    QCOMPARE(vyn__tst_set_length(s), 2u);
    s = vyn__tst_set_insert(s, 7);
    QCOMPARE(vyn__tst_set_capacity(s), 4u);
    QCOMPARE(vyn__tst_set_length(s), 3u);
    // Values are kept ascending whatever the insert order.
    QCOMPARE(vyn__tst_set_at(s, 0), qint64(5));
    QCOMPARE(vyn__tst_set_at(s, 1), qint64(7));
    QCOMPARE(vyn__tst_set_at(s, 2), qint64(10));
    vyn__tst_set_free(s);

    // Inserting into null starts a single-form set; two single forms of 3 compare equal because
    // the value is held in the pointer itself, as setSingleFormRange shows.
    QCOMPARE(vyn__tst_set_insert(nullptr, 3), vyn__tst_make_set1(3));
    QCOMPARE(vyn__tst_set_length(nullptr), 0u);
    QVERIFY(!vyn__tst_set_contains(nullptr, 0));
}

void TestTstSet::setOrder_data()
{
    QTest::addColumn<QList<qint64>>("inserted");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("ascending") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{1, 2, 3, 4, 5};
    QTest::newRow("descending") << QList<qint64>{5, 4, 3, 2, 1} << QList<qint64>{1, 2, 3, 4, 5};
    QTest::newRow("mixed with duplicates")
        << QList<qint64>{5, 3, 9, 3, 1, 9, 5, 7} << QList<qint64>{1, 3, 5, 7, 9};
    QTest::newRow("negative and zero")
        << QList<qint64>{0, -4, 12, -1} << QList<qint64>{-4, -1, 0, 12};
    QTest::newRow("into the middle")
        << QList<qint64>{10, 20, 30, 40, 15, 35, 25} << QList<qint64>{10, 15, 20, 25, 30, 35, 40};
}

void TestTstSet::setOrder()
{
    QFETCH(QList<qint64>, inserted);
    QFETCH(QList<qint64>, expected);
    // Starts from null and keeps whatever each insert returns, since the set may move.
    tst_set_t *s = nullptr;
    for (qint64 v : inserted)
        s = vyn__tst_set_insert(s, v);
    QList<qint64> got;
    for (uint32_t i = 0; i < vyn__tst_set_length(s); ++i)
        got << vyn__tst_set_at(s, i);
    QCOMPARE(got, expected);
    for (qint64 v : expected)
        QVERIFY(vyn__tst_set_contains(s, v));
    // 8 and 100 are absent from every row.
    QVERIFY(!vyn__tst_set_contains(s, 8));
    QVERIFY(!vyn__tst_set_contains(s, 100));
    vyn__tst_set_free(s);
}

void TestTstSet::setSingleFormRange()
{
    // limit is 2^62; values from -2^62 to 2^62 - 1 fit the single form, and 2^62 itself does not.
    const qint64 limit = qint64(1) << 62;
    QList<qint64> values{limit - 1, -limit, -1, 0};
    for (qint64 v : values) {
        tst_set_t *s = vyn__tst_make_set1(v);
        QVERIFY2(vyn__tst_is_set1(s), qPrintable(QString::number(v)));
        QCOMPARE(vyn__tst_set_at(s, 0), v);
        QVERIFY(vyn__tst_set_contains(s, v));
    }
    // Too wide for a pointer: a one-value block holds it instead.
    tst_set_t *s = vyn__tst_make_set1(limit);
    QVERIFY(!vyn__tst_is_set1(s));
    QCOMPARE(vyn__tst_set_length(s), 1u);
    QCOMPARE(vyn__tst_set_at(s, 0), limit);
    vyn__tst_set_free(s);
}

void TestTstSet::setAtBeyondCount()
{
    // An empty block with room for 8; reading index 0 of it gives 0.
    tst_set_t *s = vyn__tst_make_set(8);
    QCOMPARE(vyn__tst_set_at(s, 0), qint64(0));
    s = vyn__tst_set_insert(s, 3);
    s = vyn__tst_set_insert(s, 4);
    QCOMPARE(vyn__tst_set_capacity(s), 8u);
    QCOMPARE(vyn__tst_set_at(s, 1), qint64(4));
    // Any index at or past the length, 2 or 1000, reads as 0 instead of failing.
    QCOMPARE(vyn__tst_set_at(s, 2), qint64(0));
    QCOMPARE(vyn__tst_set_at(s, 1000), qint64(0));
    vyn__tst_set_free(s);
}

void TestTstSet::setUnionIntersection()
{
    // a becomes the block {1, 4, 6, 9} and b the single form {4}.
    tst_set_t *a = nullptr, *b = vyn__tst_make_set1(4);
    for (qint64 v : {1, 4, 6, 9})
        a = vyn__tst_set_insert(a, v);
    tst_set_t *u = vyn__tst_set_union(a, b);
    tst_set_t *x = vyn__tst_set_intersection(a, b);
    // The union holds 4 once, so its length is 4, while its capacity of 5 equals 4 + 1.
    QCOMPARE(vyn__tst_set_length(u), 4u);
    QCOMPARE(vyn__tst_set_capacity(u), 5u);
    // The intersection keeps only 4.
    QCOMPARE(vyn__tst_set_length(x), 1u);
    QCOMPARE(vyn__tst_set_at(x, 0), qint64(4));
    b = vyn__tst_set_insert(b, 5);
    // b is now {4, 5}, so inserting it into a gives {1, 4, 5, 6, 9}, with 5 at index 2.
    tst_set_t *c = vyn__tst_set_insert_set(a, b);
    QCOMPARE(vyn__tst_set_length(c), 5u);
    QCOMPARE(vyn__tst_set_at(c, 2), qint64(5));
    vyn__tst_set_free(u);
    vyn__tst_set_free(x);
    vyn__tst_set_free(b);
    vyn__tst_set_free(c);
}

QTEST_APPLESS_MAIN(TestTstSet)
#include "tst_tstset.moc"
