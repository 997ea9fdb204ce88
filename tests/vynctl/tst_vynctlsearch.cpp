// "vynctl search" run as a program over a generated catalogue in a
// temporary data folder: the index is built and cached, results carry the
// catalogue's texts and respect fields, types and genres, bad arguments are
// refused before anything is read.

#include "catgen.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// One catalogue row as the test reads it straight from content.db. It is the expected truth for
// every result line vynctl prints.
struct Song {
    int num = 0;
    int type = 0;
    int genre = 0;
    // Held with each "//" already turned into a space by readSongs, the form that result titles
    // are compared against.
    QString title;
    QString singer;
    QString movie;
};

struct Row {
    int num = 0;
    QString title;
    QString artist;
};

// Outcome of one vynctl run. exitCode stays -1 when the process timed out or did not exit
// normally, and rows stays empty then.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // Holds only stdout lines of exactly three tab-separated fields (number, title, artist), so
    // JSON output leaves this empty.
    QList<Row> rows;
};

// Returns the catalogue keyed by song number. If the file cannot be opened or the query fails, the
// map is simply empty, which the size check in initTestCase then reports.
QMap<int, Song> readSongs(const QString &catalogue)
{
    QMap<int, Song> songs;
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(catalogue).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT num, type, genre, title, singer, movie FROM media_info;", -1,
                           &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // sqlite3_column_text gives null for a NULL column, and QString::fromUtf8 turns that
            // into an empty string.
            auto text = [stmt](int c) {
                return QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
            };
            // Each "//" in the title is replaced by a space, e.g. "A//B" becomes "A B", the form
            // the results are compared and split into words against.
            const Song s{sqlite3_column_int(stmt, 0),
                         sqlite3_column_int(stmt, 1),
                         sqlite3_column_int(stmt, 2),
                         text(3).replace(QLatin1String("//"), QLatin1String(" ")),
                         text(4),
                         text(5)};
            songs.insert(s.num, s);
        }
    }
    // Runs on every path, including a failed open or prepare; finalize and close both accept null.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return songs;
}

// SHA-1 of the whole file, or an empty array when it cannot be opened; used to tell whether vynctl
// rewrote the cache.
QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

} // namespace

class TestVynCtlSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buildsOnceThenLoadsTheCache();
    void rebuildsAGarbledCache();
    void results_data();
    void results();
    void jsonLines();
    void badArguments_data();
    void badArguments();
    void missingCatalogue();
    void emptyCatalogueIsCachedToo();

private:
    Run search(const QStringList &arguments, const QString &folder = QString());
    QString cachePath() const { return dir.filePath(QStringLiteral("search.index")); }

    QTemporaryDir dir;
    QMap<int, Song> songs;
    Song probe; // a MIDI song with a genre and a title of two words or more
};

// Builds one 400-song catalogue shared by all tests, then picks the probe. QMap iterates by
// ascending number, so the probe is the lowest-numbered song with type bit 2 set, a genre and a
// space in its title.
void TestVynCtlSearch::initTestCase()
{
    QVERIFY(dir.isValid());
    QString error;
    QVERIFY2(generateCatalogue(dir.path(), 400, 7, &error), qPrintable(error));
    songs = readSongs(dir.filePath(QStringLiteral("content.db")));
    QCOMPARE(songs.size(), 400);
    for (const Song &s : qAsConst(songs)) {
        if ((s.type & 2) && s.genre != 0 && s.title.count(QLatin1Char(' ')) >= 1) {
            probe = s;
            break;
        }
    }
    // num stays 0 only when no song qualified, since a default Song has num 0.
    QVERIFY(probe.num != 0);
}

// Runs the vynctl binary with "--data" pointing at folder (or at the shared temporary directory
// when folder is empty), followed by the given arguments.
Run TestVynCtlSearch::search(const QStringList &arguments, const QString &folder)
{
    QProcess p;
    p.start(QStringLiteral(VYNCTL_PATH),
            QStringList{QStringLiteral("--data"), folder.isEmpty() ? dir.path() : folder} +
                arguments);
    Run run;
    // 20 s limit. A hung process is killed and reaped, and the returned Run keeps exitCode -1 and
    // no output.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    // A crash counts as -1 so it cannot pass as exit code 0.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    for (const QByteArray &line : run.out.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        // E.g. "42\tLOVE STORY\tSINGER" gives Row{42, "LOVE STORY", "SINGER"}; blank trailing
        // lines and lines of other shapes are skipped.
        if (f.size() == 3)
            run.rows.append(Row{f[0].toInt(), QString::fromUtf8(f[1]), QString::fromUtf8(f[2])});
    }
    return run;
}

// Deleting the cache first forces the first run to build it. The second run must answer
// identically while leaving the file's bytes and modification time untouched, showing it loaded
// the cache instead of rebuilding.
void TestVynCtlSearch::buildsOnceThenLoadsTheCache()
{
    QFile::remove(cachePath());
    // The first word of the probe's title guarantees at least one hit.
    const QStringList args{QStringLiteral("search"), probe.title.section(QLatin1Char(' '), 0, 0)};
    const Run first = search(args);
    QCOMPARE(first.exitCode, 0);
    QVERIFY(!first.rows.isEmpty());
    // Not a terminal: no progress bar, nothing at all on stderr.
    QCOMPARE(first.err, QByteArray());
    QVERIFY(QFileInfo(cachePath()).size() > 0);
    const QByteArray digest = fileDigest(cachePath());
    const QDateTime written = QFileInfo(cachePath()).lastModified();

    const Run second = search(args);
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.out, first.out);
    QCOMPARE(fileDigest(cachePath()), digest);
    QCOMPARE(QFileInfo(cachePath()).lastModified(), written);
}

// Damages the cache and expects vynctl to answer as before and replace the file. It relies on a
// cache existing, which the reference search itself writes when missing.
void TestVynCtlSearch::rebuildsAGarbledCache()
{
    const QStringList args{QStringLiteral("search"), probe.singer};
    const Run reference = search(args);
    QVERIFY(!reference.rows.isEmpty());
    QByteArray bytes = [this] {
        QFile f(cachePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // More than 100 bytes, so the middle byte and the 7 chopped bytes both fall inside real data.
    QVERIFY(bytes.size() > 100);
    // XOR with a nonzero pattern always changes that byte.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
    bytes.chop(7);
    {
        QFile f(cachePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    const Run again = search(args);
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, reference.out);
    // The file differs from the damaged bytes, so vynctl wrote a fresh cache rather than keeping
    // the garbled one.
    QVERIFY(fileDigest(cachePath()) != QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
    // A third run, now on the rewritten cache, must still agree.
    QCOMPARE(search(args).out, reference.out);
}

void TestVynCtlSearch::results_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("typeBits");    // every result has one of them
    QTest::addColumn<int>("genreBits");   // every result has one of them, 0: any
    QTest::addColumn<bool>("titleOnly");  // every result holds the first word in title or film
    QTest::addColumn<int>("firstNumber"); // 0: the probe must be somewhere

    // twoWords is the first two words of the probe's title, which initTestCase ensured has at
    // least one space.
    const QString word = probe.title.section(QLatin1Char(' '), 0, 0);
    const QString twoWords = probe.title.section(QLatin1Char(' '), 0, 1);
    // Finds the lowest set bit of the probe's genre; the loop ends because that genre is nonzero.
    // E.g. genre 12 (binary 1100) gives genreBit 2, passed as "--genre 2" and checked with mask 4.
    int genreBit = 0;
    while (!(probe.genre & (1 << genreBit)))
        ++genreBit;
    const QString search = QStringLiteral("search");
    // Lower case on purpose: the text is upper-cased as the application does.
    QTest::newRow("title word, every field")
        << QStringList{search, word.toLower()} << 7 << 0 << false << 0;
    QTest::newRow("two title words, titles")
        << QStringList{search, twoWords.toLower(), QStringLiteral("--fields"),
                       QStringLiteral("title")}
        << 7 << 0 << true << 0;
    QTest::newRow("singer, singers")
        << QStringList{search, probe.singer, QStringLiteral("--fields=singer")} << 7 << 0 << false
        << 0;
    // typeBits 2 is the bit the probe was chosen for, so the probe must still appear.
    QTest::newRow("midi only") << QStringList{search, word, QStringLiteral("--type"),
                                              QStringLiteral("midi")}
                               << 2 << 0 << false << 0;
    QTest::newRow("genre of the song")
        << QStringList{search, word, QStringLiteral("--genre"), QString::number(genreBit)} << 7
        << (1 << genreBit) << false << 0;
    // The probe was chosen by type bit 2, the bit the "midi only" row filters on, yet with "--type
    // live" it must come first. So a numeric query reaches the song past the type filter.
    QTest::newRow("song number ignores the filters")
        << QStringList{search, QString::number(probe.num), QStringLiteral("--type"),
                       QStringLiteral("live")}
        << 7 << 0 << false << probe.num;
}

// Checks each row against the catalogue: same title and singer, a type within typeBits, and a
// genre within genreBits when that is nonzero. For titleOnly rows, the first query word must be a
// whole word of the title or the movie.
void TestVynCtlSearch::results()
{
    QFETCH(QStringList, args);
    QFETCH(int, typeBits);
    QFETCH(int, genreBits);
    QFETCH(bool, titleOnly);
    QFETCH(int, firstNumber);

    const Run run = search(args);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.rows.isEmpty());
    // Upper-cased because the catalogue text is upper case while some queries are typed in lower
    // case.
    const QString word = args.at(1).section(QLatin1Char(' '), 0, 0).toUpper();
    bool probeFound = false;
    for (const Row &row : run.rows) {
        // An unknown number fails here, with that number as the message, before songs[] could
        // insert a default entry.
        QVERIFY2(songs.contains(row.num), qPrintable(QString::number(row.num)));
        const Song &s = songs[row.num];
        QCOMPARE(row.title, s.title);
        QCOMPARE(row.artist, s.singer);
        QVERIFY(s.type & typeBits);
        QVERIFY(genreBits == 0 || (s.genre & genreBits));
        if (titleOnly)
            QVERIFY2(s.title.split(QLatin1Char(' ')).contains(word) ||
                         s.movie.split(QLatin1Char(' ')).contains(word),
                     qPrintable(s.title));
        // Every data row expects the probe somewhere in the results, including the number lookup.
        probeFound = probeFound || row.num == probe.num;
    }
    if (firstNumber != 0)
        QCOMPARE(run.rows.first().num, firstNumber);
    QVERIFY(probeFound);
}

// An empty search text is accepted, unlike the missing one in badArguments. "--limit 3" caps it to
// exactly three lines, each one JSON object with num, title and artist.
void TestVynCtlSearch::jsonLines()
{
    const Run run = search({QStringLiteral("search"), QString(), QStringLiteral("--limit"),
                            QStringLiteral("3"), QStringLiteral("--json")});
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    for (const QByteArray &line : lines) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const int num = o.value(QStringLiteral("num")).toInt();
        QVERIFY(songs.contains(num));
        QCOMPARE(o.value(QStringLiteral("title")).toString(), songs[num].title);
        QCOMPARE(o.value(QStringLiteral("artist")).toString(), songs[num].singer);
    }
}

void TestVynCtlSearch::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    const QString s = QStringLiteral("search");
    const QString x = QStringLiteral("LOVE");
    QTest::newRow("no text") << QStringList{s};
    QTest::newRow("unknown field")
        << QStringList{s, x, QStringLiteral("--fields"), QStringLiteral("lyrics")};
    QTest::newRow("unknown type") << QStringList{s, x, QStringLiteral("--type=karaoke")};
    QTest::newRow("genre beyond the mask")
        << QStringList{s, x, QStringLiteral("--genre"), QStringLiteral("12")};
    QTest::newRow("genre not a number")
        << QStringList{s, x, QStringLiteral("--genre"), QStringLiteral("pop")};
    QTest::newRow("negative limit") << QStringList{s, x, QStringLiteral("--limit=-1")};
    QTest::newRow("option without value") << QStringList{s, x, QStringLiteral("--type")};
    QTest::newRow("option of another command") << QStringList{s, x, QStringLiteral("--priority")};
}

// Every refused argument set must exit with 2, print nothing on stdout and write something on
// stderr.
void TestVynCtlSearch::badArguments()
{
    QFETCH(QStringList, args);
    const Run run = search(args);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY(!run.err.isEmpty());
}

void TestVynCtlSearch::missingCatalogue()
{
    QTemporaryDir empty;
    const Run run = search({QStringLiteral("search"), QStringLiteral("LOVE")}, empty.path());
    QCOMPARE(run.exitCode, 7);
    QCOMPARE(run.out, QByteArray());
    QVERIFY(!QFile::exists(QDir(empty.path()).filePath(QStringLiteral("search.index"))));
}

// Copies the catalogue and empties media_info and media_lyrics, so the tables exist but hold no
// rows.
void TestVynCtlSearch::emptyCatalogueIsCachedToo()
{
    QTemporaryDir empty;
    const QString db = QDir(empty.path()).filePath(QStringLiteral("content.db"));
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("content.db")), db));
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(db).constData(), &raw), SQLITE_OK);
    const int rc = sqlite3_exec(raw, "DELETE FROM media_info; DELETE FROM media_lyrics;", nullptr,
                                nullptr, nullptr);
    sqlite3_close(raw);
    // rc is checked only after close, so the handle is released even when the delete fails.
    QCOMPARE(rc, SQLITE_OK);

    const QString cache = QDir(empty.path()).filePath(QStringLiteral("search.index"));
    // Two runs, each of which must find nothing and stay silent on stderr. The cache must exist
    // and be non-empty even for zero songs.
    for (int run = 0; run < 2; ++run) {
        const Run r = search({QStringLiteral("search"), QStringLiteral("LOVE")}, empty.path());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray());
        // A refused save would say so here and rebuild on every search.
        QCOMPARE(r.err, QByteArray());
        QVERIFY(QFileInfo(cache).size() > 0);
    }
}

QTEST_GUILESS_MAIN(TestVynCtlSearch)
#include "tst_vynctlsearch.moc"
