// Tree file format: exact bytes, round trip, bounded and damaged input.
#include <QtTest>

#include <cstdio>

#include "tstvalueset.h"

namespace {

using Entries = QList<QPair<QByteArray, QList<qint64>>>;

// Builds a UTF-8 tree with one insert per value; combine adds each value to the word's set,
// starting from a null set on the first insert, so a word listed with several values ends with all
// of them in one set.
tst_t *buildTree(const Entries &entries)
{
    tst_t *t = vyn__tst_make(TST_OPTION_UTF8);
    auto combine = [](void *old_value, void *value) -> void * {
        return vyn__tst_set_insert(static_cast<tst_set_t *>(old_value),
                                   reinterpret_cast<qintptr>(value));
    };
    for (const auto &entry : entries) {
        for (qint64 n : entry.second)
            vyn__tst_insert(t, entry.first.constData(), reinterpret_cast<void *>(qintptr(n)),
                            combine);
    }
    return t;
}

// Rewinds first because the writer leaves the file position at the end, then reads 4096-byte
// blocks until fread gives 0.
QByteArray readAll(FILE *f)
{
    QByteArray bytes;
    rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, int(n));
    return bytes;
}

// Returns an empty array both when no temporary file can be made and when the writer reports an
// error, so callers treat empty as failure.
QByteArray save(const tst_t *t)
{
    FILE *f = tmpfile();
    if (!f)
        return QByteArray();
    int err = vyn__tst_save_to(t, f, vyn__tst_set_value_writer);
    QByteArray bytes = err == 0 ? readAll(f) : QByteArray();
    fclose(f);
    return bytes;
}

// The input reads straight from bytes, which must stay alive during the load; the set reader
// decodes each value and the set free function releases values already read when loading fails.
int load(const QByteArray &bytes, tst_t **t)
{
    tst_input_t in;
    vyn__tst_input_from_buffer(&in, bytes.constData(), size_t(bytes.size()));
    return vyn__tst_load_from(t, &in, vyn__tst_set_value_reader, vyn__tst_set_value_free);
}

// Appends a set's values in index order, which the set tests show is ascending.
void collectSet(void *context, void *value)
{
    auto *out = static_cast<QList<qint64> *>(context);
    auto *s = static_cast<tst_set_t *>(value);
    for (uint32_t i = 0; i < vyn__tst_set_length(s); ++i)
        *out << vyn__tst_set_at(s, i);
}

// Prefix hits come word by word, so "LOVE" gives LOVE's 17 and 42 before LOVELY's 5.
QList<qint64> prefixHits(tst_t *t, const char *key)
{
    QList<qint64> hits;
    vyn__tst_search(t, key, TST_SEARCH_PREFIX, &hits, collectSet);
    return hits;
}

// Words with sets of one, two and four values, a shared prefix in LOVE and LOVELY, and a word of
// two-byte letters.
const Entries &sampleEntries()
{
    static const Entries entries{
        {"LOVE", {17, 42}},
        {"LOVELY", {5}},
        {"STORY", {17, 3, 99, 1000000}},
        {"\xD0\x9B\xD0\x95\xD0\xA1", {7}}, // ЛЕС
        {"A", {262143}},
    };
    return entries;
}

// Seed trees of the loader's fuzz corpus; the stored files must be exactly
// what the writer makes of these.
const QList<Entries> &seedTrees()
{
    // Seed i is stored as valid_i.tst, so the order here fixes the file names; the last seed mixes
    // shared prefixes with an empty word.
    static const QList<Entries> seeds{
        {},
        {{"A", {7}}},
        sampleEntries(),
        {{"ABCD", {1}}, {"ABCE", {2, 3}}, {"ABC", {4}}, {"ABCDE", {5}}, {"ABDC", {6}}, {"", {8}}},
    };
    return seeds;
}

QString corpusDir()
{
    return QStringLiteral(VYN_TEST_SOURCE_DIR "/fuzz/corpus_tree");
}

// Little-endian: byte i holds bits 8i to 8i+7, so le32(0x80) is 80 00 00 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// Offset of the first set value in the saved form of {"A" -> s}.
const int kOneWordSetOffset = 12 + 2 * 32;

} // namespace

class TestTstFile : public QObject
{
    Q_OBJECT

private slots:
    void exactBytes();
    void emptyTree();
    void roundTrip();
    void longWordRoundTrip();
    void damaged_data();
    void damaged();
    void everyTruncationFails();
    void flippedBytesNeverCrash();
    void streamInputStopsAtLimit();
    void readerErrorReleasesValuesRead();
    void shortWrite();
    void seedCorpusMatchesWriter();
};

void TestTstFile::exactBytes()
{
    tst_t *t = buildTree({{"A", {7}}});
    // The 12-byte header holds the magic, the options word and the node count, 2 for the node of
    // 'A' plus its terminal.
    QByteArray expected = QByteArray("TST\0", 4) + le32(0x80) + le32(2);
    // Each node record is 32 bytes, which with the 12-byte header puts the set at offset 12 + 2 *
    // 32 = 76, the kOneWordSetOffset used by damaged_data.
    expected += le32('A') + le32(0) + le32(1) + le32(0) + QByteArray(16, '\0'); // eq follows
    expected += QByteArray(32, '\0');                                           // terminal
    // A set is a 32-bit count followed by 64-bit little-endian values, here count 1 and the value
    // 7 as its low and high words.
    expected += le32(1) + le32(7) + le32(0);                                    // set {7}
    QCOMPARE(save(t).toHex(), expected.toHex());
    vyn__tst_free(t, vyn__tst_set_value_free);
}

void TestTstFile::emptyTree()
{
    tst_t *t = vyn__tst_make(TST_OPTION_UTF8);
    QByteArray bytes = save(t);
    vyn__tst_free(t, vyn__tst_set_value_free);
    // An empty tree saves as the 12-byte header alone with a node count of 0, and loads back as a
    // tree with no root.
    QCOMPARE(bytes.toHex(), (QByteArray("TST\0", 4) + le32(0x80) + le32(0)).toHex());
    tst_t *loaded = nullptr;
    QCOMPARE(load(bytes, &loaded), 0);
    QVERIFY(loaded);
    QVERIFY(!loaded->root);
    QCOMPARE(loaded->node_count, quint64(0));
    QCOMPARE(vyn__tst_options(loaded), 0x80u);
    vyn__tst_free(loaded, vyn__tst_set_value_free);
}

void TestTstFile::roundTrip()
{
    tst_t *t = buildTree(sampleEntries());
    QByteArray bytes = save(t);
    QVERIFY(!bytes.isEmpty());

    tst_t *loaded = nullptr;
    QCOMPARE(load(bytes, &loaded), 0);
    QCOMPARE(loaded->node_count, t->node_count);
    QCOMPARE(vyn__tst_options(loaded), vyn__tst_options(t));
    // The two-byte key is the first letter of ЛЕС and "X" matches nothing, so partial and empty
    // results must agree as well.
    for (const char *key : {"LOVE", "STORY", "\xD0\x9B", "A", "X"})
        QCOMPARE(prefixHits(loaded, key), prefixHits(t, key));
    QCOMPARE(prefixHits(loaded, "LOVE"), (QList<qint64>{17, 42, 5}));
    // Same data, same bytes: the cache of an unchanged catalogue does not
    // change either.
    QCOMPARE(save(loaded), bytes);
    // A second tree built from scratch must also save to the same bytes, so the output depends
    // only on the contents.
    tst_t *again = buildTree(sampleEntries());
    QCOMPARE(save(again), bytes);
    vyn__tst_free(again, vyn__tst_set_value_free);
    vyn__tst_free(loaded, vyn__tst_set_value_free);
    vyn__tst_free(t, vyn__tst_set_value_free);
}

void TestTstFile::longWordRoundTrip()
{
    QByteArray word(300000, 'Q');
    tst_t *t = buildTree({{word, {1}}, {"QQ", {2}}});
    QByteArray bytes = save(t);
    tst_t *loaded = nullptr;
    QCOMPARE(load(bytes, &loaded), 0);
    QCOMPARE(loaded->node_count, t->node_count);
    // "QQ" is a prefix of the 300000-letter word, so the prefix search reports QQ's value 2 before
    // the long word's 1.
    QCOMPARE(prefixHits(loaded, "QQ"), (QList<qint64>{2, 1}));
    vyn__tst_free(loaded, vyn__tst_set_value_free);
    vyn__tst_free(t, vyn__tst_set_value_free);
}

void TestTstFile::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");

    tst_t *t = buildTree({{"A", {7}}});
    const QByteArray good = save(t);
    vyn__tst_free(t, vyn__tst_set_value_free);
    tst_t *two = buildTree({{"A", {7, 9}}});
    const QByteArray pair = save(two);
    vyn__tst_free(two, vyn__tst_set_value_free);

    // Takes b by value, so every row patches its own copy of good or pair.
    auto patched = [](QByteArray b, int offset, const QByteArray &with) {
        b.replace(offset, with.size(), with);
        return b;
    };
    // The rows pair code 5 with input that ends too soon and 22 with bytes that are all present
    // but inconsistent.
    QTest::newRow("empty") << QByteArray() << 5;
    QTest::newRow("short header") << good.left(11) << 5;
    QTest::newRow("wrong magic") << patched(good, 0, "TSU") << 22;
    // Offset 8 is the node count; 3 asks for a node the input lacks, and 0xFFFFFFFF must likewise
    // give 5.
    QTest::newRow("count beyond input") << patched(good, 8, le32(3)) << 5;
    QTest::newRow("count huge") << patched(good, 8, le32(0xFFFFFFFF)) << 5;
    // Appending 32 zero bytes supplies enough input for the count of 3, so the failure becomes 22
    // instead of 5.
    QTest::newRow("fewer nodes than counted")
        << patched(good, 8, le32(3)) + QByteArray(32, '\0') << 22;
    // Count 1 while two node records follow.
    QTest::newRow("more nodes than counted") << patched(good, 8, le32(1)) << 22;
    // Offset 36 lies 24 bytes into the first node record, in one of its zero fields.
    QTest::newRow("link to a node not counted") << patched(good, 12 + 24, le32(1)) << 22;
    QTest::newRow("link to a missing node")
        << patched(patched(good, 12 + 24, le32(1)), 8, le32(3)) + QByteArray(20, 0) << 5;
    // 0x7FFFFFFF values would need far more bytes than follow, so the load fails as short input.
    QTest::newRow("set count beyond input")
        << patched(good, kOneWordSetOffset, le32(0x7FFFFFFF)) << 5;
    // In pair the set is {7, 9}; offset +4 is the low word of the first value, so 10 turns it into
    // 10, 9 and 9 into 9, 9, and both must be rejected.
    QTest::newRow("set values descending") << patched(pair, kOneWordSetOffset + 4, le32(10)) << 22;
    QTest::newRow("set values repeated") << patched(pair, kOneWordSetOffset + 4, le32(9)) << 22;
    // Dropping the final byte cuts the high word of the set value 7.
    QTest::newRow("set cut short") << good.left(good.size() - 1) << 5;
}

void TestTstFile::damaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    // A sentinel pointer shows that a failed load leaves *t exactly as it was.
    tst_t *sentinel = reinterpret_cast<tst_t *>(quintptr(0x10));
    tst_t *t = sentinel;
    QCOMPARE(load(bytes, &t), error);
    QCOMPARE(t, sentinel);
}

void TestTstFile::everyTruncationFails()
{
    tst_t *t = buildTree(sampleEntries());
    const QByteArray bytes = save(t);
    vyn__tst_free(t, vyn__tst_set_value_free);
    // Every length from 0 up to one byte short must fail with 5 or 22 and leave loaded null.
    for (int len = 0; len < bytes.size(); ++len) {
        tst_t *loaded = nullptr;
        int err = load(bytes.left(len), &loaded);
        QVERIFY2(err == 5 || err == 22,
                 qPrintable(QStringLiteral("length %1 gave %2").arg(len).arg(err)));
        QVERIFY(!loaded);
    }
}

void TestTstFile::flippedBytesNeverCrash()
{
    // Whatever a damaged byte does, the loader either fails with a code or
    // gives a tree that can be searched, saved and freed.
    tst_t *t = buildTree(sampleEntries());
    const QByteArray bytes = save(t);
    vyn__tst_free(t, vyn__tst_set_value_free);
    int failures = 0;
    for (int pos = 0; pos < bytes.size(); ++pos) {
        // Each byte is flipped in its lowest bit, its highest bit and all bits, one at a time,
        // giving three damaged copies per position.
        for (char mask : {char(0x01), char(0x80), char(0xFF)}) {
            QByteArray damaged = bytes;
            damaged[pos] = char(damaged[pos] ^ mask);
            tst_t *loaded = nullptr;
            int err = load(damaged, &loaded);
            if (err != 0) {
                QVERIFY(err == 5 || err == 22);
                QVERIFY(!loaded);
                ++failures;
                continue;
            }
            // Results are not checked; a prefix search, a near search within 3 edits, a save and a
            // free must simply run on whatever loaded.
            prefixHits(loaded, "L");
            QList<qint64> hits;
            vyn__tst_search(loaded, "STORY", TST_SEARCH_NEAR | 3, &hits, collectSet);
            QVERIFY(!save(loaded).isEmpty());
            vyn__tst_free(loaded, vyn__tst_set_value_free);
        }
    }
    // At least one flip must be caught, so the loader cannot accept everything.
    QVERIFY(failures > 0);
}

void TestTstFile::streamInputStopsAtLimit()
{
    tst_t *t = buildTree(sampleEntries());
    const QByteArray tree = save(t);
    vyn__tst_free(t, vyn__tst_set_value_free);

    FILE *f = tmpfile();
    QVERIFY(f);
    // Four tag bytes follow the tree so the test can see where the loader stops in a stream.
    QByteArray file = tree + QByteArray("TAG\0", 4);
    QCOMPARE(fwrite(file.constData(), 1, size_t(file.size()), f), size_t(file.size()));

    rewind(f);
    tst_input_t in;
    // The limit is the whole file, 4 bytes more than the tree.
    vyn__tst_input_from_stream(&in, f, quint64(file.size()));
    tst_t *loaded = nullptr;
    QCOMPARE(vyn__tst_load_from(&loaded, &in, vyn__tst_set_value_reader, vyn__tst_set_value_free),
             0);
    // The loader consumed exactly the tree, leaving the 4 tag bytes; reading them gives 0 and one
    // more byte past the limit gives 5.
    QCOMPARE(vyn__tst_input_remaining(&in), quint64(4));
    char tag[4];
    QCOMPARE(vyn__tst_input_read(&in, tag, 4), 0);
    QCOMPARE(QByteArray(tag, 4), QByteArray("TAG\0", 4));
    QCOMPARE(vyn__tst_input_read(&in, tag, 1), 5);
    vyn__tst_free(loaded, vyn__tst_set_value_free);

    // A limit below the tree's size is a short input, even though the
    // stream itself has more.
    rewind(f);
    // The limit is one byte under the tree, so the stream's extra bytes must not be read.
    vyn__tst_input_from_stream(&in, f, quint64(tree.size() - 1));
    loaded = nullptr;
    QCOMPARE(vyn__tst_load_from(&loaded, &in, vyn__tst_set_value_reader, vyn__tst_set_value_free),
             5);
    QVERIFY(!loaded);
    fclose(f);
}

namespace {
// Counters shared with the plain callbacks below, which take no context; reset before each use.
int g_reads;
int g_frees;

// Fails with 77 on its third call and otherwise reads normally.
int failingReader(tst_input_t *in, void **value)
{
    if (++g_reads == 3)
        return 77;
    return vyn__tst_set_value_reader(in, value);
}

void countingFree(void *value)
{
    ++g_frees;
    vyn__tst_set_free(static_cast<tst_set_t *>(value));
}
} // namespace

// On a reader error the load returns the reader's own code, leaves loaded null and frees exactly
// the two values read before it.
void TestTstFile::readerErrorReleasesValuesRead()
{
    tst_t *t = buildTree(sampleEntries());
    const QByteArray bytes = save(t);
    vyn__tst_free(t, vyn__tst_set_value_free);

    g_reads = g_frees = 0;
    tst_input_t in;
    vyn__tst_input_from_buffer(&in, bytes.constData(), size_t(bytes.size()));
    tst_t *loaded = nullptr;
    QCOMPARE(vyn__tst_load_from(&loaded, &in, failingReader, countingFree), 77);
    QVERIFY(!loaded);
    QCOMPARE(g_reads, 3);
    QCOMPARE(g_frees, 2);
}

void TestTstFile::shortWrite()
{
    FILE *full = fopen("/dev/full", "wb");
    if (!full)
        QSKIP("no /dev/full here");
    // Unbuffered, so each write fails at once and vyn__tst_save_to sees the error instead of it
    // surfacing only at fclose.
    setvbuf(full, nullptr, _IONBF, 0);
    tst_t *t = buildTree(sampleEntries());
    // A failed write gives code 5.
    QCOMPARE(vyn__tst_save_to(t, full, vyn__tst_set_value_writer), 5);
    vyn__tst_free(t, vyn__tst_set_value_free);
    fclose(full);
}

void TestTstFile::seedCorpusMatchesWriter()
{
    // With VYN_REGENERATE_CORPUS set, each seed is written over its file instead of compared, so
    // the corpus follows a change to the writer.
    const bool regenerate = qEnvironmentVariableIsSet("VYN_REGENERATE_CORPUS");
    const QList<Entries> &seeds = seedTrees();
    for (int i = 0; i < seeds.size(); ++i) {
        tst_t *t = buildTree(seeds[i]);
        QByteArray bytes = save(t);
        vyn__tst_free(t, vyn__tst_set_value_free);
        // corpusDir is built from VYN_TEST_SOURCE_DIR, so these files live in the source tree.
        QFile file(QStringLiteral("%1/valid_%2.tst").arg(corpusDir()).arg(i));
        if (regenerate) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            continue;
        }
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QCOMPARE(file.readAll().toHex(), bytes.toHex());
    }
}

QTEST_APPLESS_MAIN(TestTstFile)
#include "tst_tstfile.moc"
