// The cache file "search.index": written after a build, used at the next
// open only for the very files it was built from, and never trusted when
// damaged.
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include "searchcache.h"
#include "vynindex_fixture.h"
#include "vynsearch.h"

namespace {

// Checks the search index cache on disk. Before each test, init writes a fresh catalogue and
// alternatives file, builds the index once, keeps the results of every query in kQueries as the
// baseline and saves the cache. Later tests reopen the same files through open, which either loads
// a matching cache or reports the index obsolete, and compare what they find against that
// baseline. The rejected rows each change the cache or one of its source files in one way and
// require a rebuild, while corruptionNeverCrashes damages bytes at many offsets. indexFile covers
// the lower-level save and load of a bare index.
QVector<CatalogueSong> catalogue()
{
    return {
        withLyrics(song(1, "LOVE STORY", "ANDY WILLIAMS"), "WHERE DO I BEGIN"),
        withLyrics(song(2, "ПЕСНЯ О ДРУГЕ", "ВЫСОЦКИЙ"), "ЕСЛИ ДРУГ ОКАЗАЛСЯ ВДРУГ"),
        withLyrics(song(3, "HOUSE OF THE RISING SUN", "ANIMALS"), "THERE IS A HOUSE"),
        song(4, "ALPHA SONG", "ALPHA BAND", VYN_MEDIA_TYPE_LIVE, 0x4),
        withMovie(song(5, "THEME", "ORCHESTRA"), "Star Wars"),
        song(12, "TWELVE", "DOZEN"),
        song(13, "TWELVE", "DOZEN"),
        withLyrics(song(20, "ЁЛКА", "Детский хор"), "В ЛЕСУ РОДИЛАСЬ ЁЛОЧКА"),
        song(21, "LOVELY DAY", "BILL WITHERS"),
        song(22, "MIX", "MIXER", VYN_MEDIA_TYPE_LOSSLESS | VYN_MEDIA_TYPE_LIVE, 0),
    };
}

// Word pairs of alternative spellings, one pair per line; roundTripGivesTheSameResults checks that
// VISOTSKY finds song 2 only through them, and rejected edits the last line in place, so these
// exact bytes matter there.
const QByteArray kAlternatives = "alpha alfa\nвысоцкий visotsky\n";
// The baseline keeps one result list per query in this order, so tests pick them by position: 0 is
// LOVE, 3 VISOTSKY, 11 HUOSE, 12 GTCYZ and 13 VYSOTSKY PESNYA. The empty query is included so that
// the full listing order is compared too.
const char *const kQueries[] = {"LOVE", "ПЕСНЯ", "ALFA", "VISOTSKY", "", "12", "HOUS", "ДРУГ",
                                "ЕЛОЧКА", "WARS", "MIX",
                                // Forgiven: a slip, the other layout, a transliteration.
                                "HUOSE", "GTCYZ", "VYSOTSKY PESNYA"};

} // namespace

class TestSearchCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTripGivesTheSameResults();
    void rebuildWritesIdenticalBytes();
    void rejected_data();
    void rejected();
    void missingAlternativesFailTheOpen();
    void unreadableAlternativesLeaveAnEmptyCache();
    void savingWithoutIndexIsRejectedLater();
    void savingToUnwritablePathFails();
    void corruptionNeverCrashes();
    void indexFile();

private:
    QString path(const char *name) const { return m_dir->filePath(name); }
    // Every open uses the same three paths, so a cache saved earlier in a test is what the next
    // open finds; an empty alternatives path opens without any.
    vyn_media_db_t *open(bool withAlternatives = true)
    {
        return openCatalogue(path("content.db"), path("search.index"),
                             withAlternatives ? path("alternate.txt") : QString());
    }
    // Opens, builds when needed and saves; false on any failure.
    bool buildAndSave(bool withAlternatives = true);
    // Searches every field for each entry of kQueries and returns the lists in kQueries order, so
    // they can be compared with m_baseline whole.
    QList<QList<int>> results(vyn_media_db_t *h);

    // Recreated by init before each test, so each starts with its own catalogue, alternatives and
    // cache.
    QScopedPointer<QTemporaryDir> m_dir;
    // Results of the first build in init; every later load or rebuild from unchanged files must
    // match them exactly.
    QList<QList<int>> m_baseline;
};

void TestSearchCache::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(writeCatalogue(path("content.db"), catalogue()));
    QVERIFY(writeFile(path("alternate.txt"), kAlternatives));
    vyn_media_db_t *h = open();
    QVERIFY(h);
    // The directory is new and holds no cache yet, so the first open must report the index
    // obsolete.
    QVERIFY(vyn_index_obsolete(h));
    QCOMPARE(buildIndex(h), 1);
    m_baseline = results(h);
    // A return of 0 means saved; the bytes written here are what rebuildWritesIdenticalBytes and
    // rejected start from.
    QCOMPARE(vyn_save_search_index_to_file(h, path("search.index").toUtf8().constData()), 0);
    vyn_db_close(h);
}

bool TestSearchCache::buildAndSave(bool withAlternatives)
{
    vyn_media_db_t *h = open(withAlternatives);
    if (!h)
        return false;
    // An index already loaded from a matching cache is saved as it stands; only an obsolete one is
    // built first, and a failed build skips the save through the short-circuit.
    bool ok = !vyn_index_obsolete(h) || buildIndex(h) == 1;
    ok = ok && vyn_save_search_index_to_file(h, path("search.index").toUtf8().constData()) == 0;
    vyn_db_close(h);
    return ok;
}

QList<QList<int>> TestSearchCache::results(vyn_media_db_t *h)
{
    QList<QList<int>> all;
    for (const char *query : kQueries)
        all << searchNumbers(h, query, VYN_SEARCH_ALL);
    return all;
}

void TestSearchCache::roundTripGivesTheSameResults()
{
    // A few baseline entries are pinned first, so the comparison below cannot pass on two equally
    // wrong lists.
    QVERIFY(m_baseline[0].contains(1));
    QCOMPARE(m_baseline[3], QList<int>{2}); // through the alternatives
    QCOMPARE(m_baseline[11], QList<int>{3});
    QCOMPARE(m_baseline[12], QList<int>{2});
    QCOMPARE(m_baseline[13], QList<int>{2}); // through the saved keys
    vyn_media_db_t *h = open();
    QVERIFY(h);
    // The cache saved by init matches the unchanged files, so this open loads it instead of
    // marking the index obsolete.
    QCOMPARE(vyn_index_obsolete(h), 0);
    QCOMPARE(results(h), m_baseline);
    vyn_db_close(h);
}

void TestSearchCache::rebuildWritesIdenticalBytes()
{
    const QByteArray first = readFile(path("search.index"));
    QVERIFY(first.size() > SEARCH_CACHE_HEADER_SIZE);
    // The magic is 18 bytes and ends in a zero byte, hence the explicit length.
    QVERIFY(first.startsWith(QByteArray("VYN-MANAGER-INDEX\0", 18)));
    quint64 stored = 0;
    // Bytes 30 to 37 hold the length of the whole file, which must equal its real size.
    memcpy(&stored, first.constData() + 30, 8);
    QCOMPARE(stored, quint64(first.size()));

    // A fresh build in a fresh handle.
    QVERIFY(QFile::remove(path("search.index")));
    // With the cache removed, the open inside buildAndSave finds the index obsolete and builds.
    QVERIFY(buildAndSave());
    // The build must be deterministic: the same catalogue and alternatives give byte-identical
    // output.
    QCOMPARE(readFile(path("search.index")), first);

    // An index loaded from the cache and saved again.
    vyn_media_db_t *h = open();
    QVERIFY(h);
    QCOMPARE(vyn_index_obsolete(h), 0);
    QCOMPARE(vyn_save_search_index_to_file(h, path("again.index").toUtf8().constData()), 0);
    QCOMPARE(readFile(path("again.index")), first);
    // A second build in the same handle, which needs the alternatives again.
    QCOMPARE(buildIndex(h), 1);
    QCOMPARE(vyn_save_search_index_to_file(h, path("again.index").toUtf8().constData()), 0);
    // Both saves from this handle, before and after its rebuild, must equal the first cache byte
    // for byte.
    QCOMPARE(readFile(path("again.index")), first);
    vyn_db_close(h);
}

void TestSearchCache::rejected_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("one byte longer") << "longer";
    QTest::newRow("one byte shorter") << "shorter";
    QTest::newRow("catalogue changed") << "catalogue";
    QTest::newRow("alternatives changed") << "alternatives";
    QTest::newRow("catalogue's last byte changed") << "catalogue tail";
    QTest::newRow("alternatives' last line changed, same size") << "alternatives tail";
    QTest::newRow("older format") << "older format";
    QTest::newRow("opened without alternatives") << "no alternatives";
    QTest::newRow("built without alternatives") << "built without";
    QTest::newRow("wrong version") << "version";
    QTest::newRow("wrong magic") << "magic";
    QTest::newRow("length field zero") << "length zero";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("index header damaged") << "index header";
    QTest::newRow("tag record damaged") << "tag";
}

void TestSearchCache::rejected()
{
    QFETCH(QString, change);
    QByteArray cache = readFile(path("search.index"));
    bool withAlternatives = true;
    // Only rows that leave the catalogue and alternatives as init wrote them can be checked
    // against the baseline after the rebuild; the others change what a search should find.
    const bool sameFiles = change != "catalogue" && change != "alternatives" &&
                           change != "catalogue tail" && change != "alternatives tail";
    QVector<CatalogueSong> songs = catalogue();
    if (change == "longer")
        cache.append('\0');
    else if (change == "shorter")
        cache.chop(1);
    else if (change == "catalogue") {
        // A changed title changes the catalogue's content, so the cache built from the old one
        // must not be used.
        songs[0].title = "LOVE STORIES";
        QVERIFY(writeCatalogue(path("content.db"), songs));
    } else if (change == "alternatives")
        QVERIFY(writeFile(path("alternate.txt"), kAlternatives + "beta bet\n"));
    else if (change == "catalogue tail") {
        // Past the part the device's checksum covers.
        QByteArray db = readFile(path("content.db"));
        // Flipping the lowest bit of the last byte keeps the file size the same, so only a check
        // over the whole file notices it.
        db[db.size() - 1] = char(db[db.size() - 1] ^ 0x01);
        QVERIFY(writeFile(path("content.db"), db));
    } else if (change == "alternatives tail") {
        QByteArray alternatives = kAlternatives;
        alternatives.replace("visotsky\n", "visotski\n"); // within the last 4 bytes
        // The size is unchanged, so the cache can reject this only by the file's content.
        QCOMPARE(alternatives.size(), kAlternatives.size());
        QVERIFY(writeFile(path("alternate.txt"), alternatives));
    } else if (change == "older format") {
        // The layout before the exact sizes and whole checksums, with its
        // version: rejected before anything past it is read.
        cache.remove(38, SEARCH_CACHE_HEADER_SIZE - 38);
        // Bytes from 38 up to the header size are cut away and the older version is written at
        // offset 18; the length at 30 is then corrected, so only the version tells this layout
        // apart.
        const quint32 version = qToLittleEndian(quint32(0x3000F009));
        cache.replace(18, 4, reinterpret_cast<const char *>(&version), 4);
        const quint64 length = qToLittleEndian(quint64(cache.size()));
        cache.replace(30, 8, reinterpret_cast<const char *>(&length), 8);
    } else if (change == "no alternatives")
        withAlternatives = false;
    else if (change == "built without") {
        QVERIFY(QFile::remove(path("search.index")));
        // A cache built without alternatives is valid in itself, but must not be accepted by an
        // open that has them.
        QVERIFY(buildAndSave(false));
        cache = readFile(path("search.index"));
    } else if (change == "version")
        cache[18] = char(cache[18] ^ 1);
    else if (change == "magic")
        cache[0] = 'X';
    else if (change == "length zero")
        memset(cache.data() + 30, 0, 8);
    else if (change == "empty")
        cache.clear();
    else if (change == "index header")
        cache[SEARCH_CACHE_HEADER_SIZE + 8] = 4;
    else if (change == "tag")
        cache[SEARCH_CACHE_HEADER_SIZE + 12] = 'X';
    // Written back even when unchanged, as in the rows that alter only the source files.
    QVERIFY(writeFile(path("search.index"), cache));

    vyn_media_db_t *h = open(withAlternatives);
    QVERIFY(h);
    // Every row must be rejected at open, and a rebuild must still succeed afterwards.
    QCOMPARE(vyn_index_obsolete(h), 1);
    QCOMPARE(buildIndex(h), 1);
    // Opened without alternatives, the search lacks their spellings, so those results are not
    // compared.
    if (sameFiles && withAlternatives)
        QCOMPARE(results(h), m_baseline);
    vyn_db_close(h);
}

void TestSearchCache::missingAlternativesFailTheOpen()
{
    QVERIFY(QFile::remove(path("alternate.txt")));
    // A named alternatives file that is missing makes the open fail, rather than go on without it.
    QVERIFY(!open());
}

void TestSearchCache::unreadableAlternativesLeaveAnEmptyCache()
{
    // Shorter than 8 bytes: its checksum reads as unreadable.
    QVERIFY(writeFile(path("alternate.txt"), "a b\n"));
    vyn_media_db_t *h = open();
    QVERIFY(h);
    QCOMPARE(vyn_index_obsolete(h), 1);
    QCOMPARE(buildIndex(h), 1);
    // The build succeeds, but the save returns 1 and leaves the file at zero bytes, so nothing
    // usable is written for the next open.
    QCOMPARE(vyn_save_search_index_to_file(h, path("search.index").toUtf8().constData()), 1);
    vyn_db_close(h);
    QCOMPARE(QFileInfo(path("search.index")).size(), qint64(0));
    h = open();
    QVERIFY(h);
    // An empty cache file counts as no cache, so the next open marks the index obsolete again.
    QCOMPARE(vyn_index_obsolete(h), 1);
    vyn_db_close(h);
}

void TestSearchCache::savingWithoutIndexIsRejectedLater()
{
    QVERIFY(QFile::remove(path("search.index")));
    vyn_media_db_t *h = open();
    QVERIFY(h);
    const QByteArray cache = path("search.index").toUtf8();
    // Before any build, the save returns 22 and writes nothing.
    QCOMPARE(vyn_save_search_index_to_file(h, cache.constData()), 22);
    // Nor may a build half done become a cache.
    QCOMPARE(vyn_start_indexing(h), 0);
    // A single step leaves the build unfinished, and the save must still refuse with 22.
    QCOMPARE(vyn_index_next(h, nullptr, nullptr), 0);
    QCOMPARE(vyn_save_search_index_to_file(h, cache.constData()), 22);
    // QFileInfo reports 0 both for an absent file and for an empty one, so this holds only if the
    // refused saves wrote no data.
    QCOMPARE(QFileInfo(path("search.index")).size(), qint64(0));
    vyn_db_close(h);
    h = open();
    QVERIFY(h);
    QCOMPARE(vyn_index_obsolete(h), 1);
    vyn_db_close(h);
}

void TestSearchCache::savingToUnwritablePathFails()
{
    vyn_media_db_t *h = open();
    QVERIFY(h);
    // A path under a missing directory makes the save return ENOENT.
    QCOMPARE(
        vyn_save_search_index_to_file(h, path("no/such/folder/search.index").toUtf8().constData()),
        ENOENT);
    vyn_db_close(h);
}

// Damage the cache at many places; every open must either reject it and
// rebuild, or accept it and search without crashing.
void TestSearchCache::corruptionNeverCrashes()
{
    const QByteArray good = readFile(path("search.index"));
    const int size = good.size();
    int rejected = 0, accepted = 0;
    // Returns false only when the damaged file cannot be written, the open fails, or a rejected
    // cache does not rebuild to the baseline; an accepted cache must merely search without
    // crashing, and its results are not compared.
    auto check = [&](const QByteArray &damaged) {
        if (!writeFile(path("search.index"), damaged))
            return false;
        vyn_media_db_t *h = open();
        if (!h)
            return false;
        if (vyn_index_obsolete(h)) {
            ++rejected;
            const bool rebuilt = buildIndex(h) == 1 && results(h) == m_baseline;
            vyn_db_close(h);
            return rebuilt;
        }
        ++accepted;
        results(h);
        vyn_db_close(h);
        return true;
    };
    // Rewrites bytes 30 to 37 with the real size, lowest byte first, so the length field no longer
    // gives the cut away; cuts shorter than 38 bytes are left as they are. A cut at 500 bytes
    // stores F4 01 followed by six zero bytes.
    auto withLength = [](QByteArray bytes) {
        const quint64 length = quint64(bytes.size());
        for (int i = 0; i < 8 && bytes.size() >= 38; ++i)
            bytes[30 + i] = char(length >> (8 * i));
        return bytes;
    };
    // Every byte of the headers, then a spread over the trees and sets.
    for (int offset = 0; offset < size; offset += offset < 100 ? 1 : 9) {
        // Each offset is damaged twice, first with all eight bits flipped and then with only the
        // lowest one; offsets run one by one up to 99 and then every ninth: 100, 109, 118 and so
        // on.
        for (char mask : {char(0xFF), char(0x01)}) {
            QByteArray damaged = good;
            damaged[offset] = char(damaged[offset] ^ mask);
            QVERIFY2(check(damaged), qPrintable(QString("flip at %1").arg(offset)));
        }
    }
    // Cut lengths start at 0, which tries the empty file, and step by 3 below 100 and by 17 after
    // that.
    for (int length = 0; length < size; length += length < 100 ? 3 : 17) {
        QVERIFY2(check(good.left(length)), qPrintable(QString("cut at %1").arg(length)));
        // The same cut with the length field telling the truth: the loader
        // itself must notice the missing tail.
        QVERIFY2(check(withLength(good.left(length))),
                 qPrintable(QString("cut at %1, length fixed").arg(length)));
    }
    // Huge counts where the tree and set counts stand.
    for (int offset = 38; offset + 4 <= size; offset += 13) {
        QByteArray damaged = good;
        // Four 0xFF bytes go at offsets 38, 51, 64 and onward, up to the last position that still
        // fits four bytes.
        memset(damaged.data() + offset, 0xFF, 4);
        QVERIFY(check(damaged));
    }
    // Both outcomes must occur across the damage above, so both rejection and searching an
    // accepted file are exercised.
    QVERIFY(rejected > 0);
    QVERIFY(accepted > 0); // bytes without meaning, such as node padding
}

void TestSearchCache::indexFile()
{
    // A bare index with no catalogue, used to test its own save and load.
    vyn_index_t *index = vyn__make_vyn_index();
    QVERIFY(index);
    // Every word counts, repeats included, so ONE TWO, TWO gives 3.
    QCOMPARE(vyn_index_add(index, vyn_index_tag(index, "title"), 5, "ONE TWO, TWO"), size_t(3));
    QCOMPARE(vyn_index_add(index, vyn_index_tag(index, "lyrics"), 6, "TWO"), size_t(1));
    const QByteArray file = QFile::encodeName(path("index.bin"));
    QCOMPARE(vyn_index_save(index, file.constData()), 0);
    // A null index is refused with 22.
    QCOMPARE(vyn_index_save(nullptr, file.constData()), 22);

    vyn_index_t *loaded = nullptr;
    QCOMPARE(vyn_index_load(&loaded, file.constData()), 0);
    QVERIFY(loaded);
    // TWO is found once under each tag, for songs 5 and 6.
    QCOMPARE(vyn_index_query(loaded, "TWO", 7), size_t(2));
    // The title hit comes first; each value combines the song number with a constant that differs
    // between the two tags here.
    QCOMPARE(vyn_index_result_at(loaded, 0), 0x800000u | 5u);
    QCOMPARE(vyn_index_result_at(loaded, 1), 0x400000u | 6u);
    // The output must be empty, the file present and of this format.
    QCOMPARE(vyn_index_load(&loaded, file.constData()), 22);
    vyn_index_t *other = nullptr;
    // A file that does not exist gives ENOENT.
    QCOMPARE(vyn_index_load(&other, QFile::encodeName(path("none.bin")).constData()), ENOENT);
    // Both bad files start with the tree magic and differ in the byte after it; each gets its own
    // nonzero code.
    QVERIFY(writeFile(path("bad.bin"), "VYNTREE\0\4\0\0\0"));
    QCOMPARE(vyn_index_load(&other, QFile::encodeName(path("bad.bin")).constData()), 1);
    QVERIFY(writeFile(path("bad.bin"), QByteArray("VYNTREE\0\3\0\0\0TAG", 15)));
    QCOMPARE(vyn_index_load(&other, QFile::encodeName(path("bad.bin")).constData()), 5);
    // The failed loads leave the output pointer null.
    QVERIFY(!other);
    // The index from vyn_index_load is freed the same way as the one made directly.
    vyn__free_vyn_index(loaded);
    vyn__free_vyn_index(index);
}

QTEST_GUILESS_MAIN(TestSearchCache)
#include "tst_searchcache.moc"
