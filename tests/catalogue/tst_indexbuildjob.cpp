// The build thread on its own: it hands over a handle and writes the cache
// only when the index is complete, stops between two songs when cancelled,
// and reports failures.
#include "cataloguefixture.h"
#include "indexbuildjob.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <thread>

// Runs IndexBuildJob directly, with no event loop. Its callbacks run off the test thread: one step
// callback blocks until the test acts, and the test can still act. So each test waits on atomics
// that the callbacks set, and a fresh temporary directory per test keeps one test's cache out of
// the next.
class TestIndexBuildJob : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function. It writes five songs, numbered 10 to 50 and titled TITLE1
    // to TITLE5, that share one singer, plus a one-line alternatives file, so each test starts
    // from the same catalogue and from no cache.
    void init();
    void buildHandsOverACompleteHandle();
    void cancelStopsBetweenTwoSongs();
    void failures_data();
    void failures();
    void filesReplacedDuringTheBuild_data();
    void filesReplacedDuringTheBuild();

private:
    // Builds the three UTF-8 paths that the job and vyn_db_open take: catalogue, index cache and
    // alternatives. The cache path names a file that exists only after a build has saved it.
    IndexBuildJob::Files files() const;
    // Spins with yield and no timeout, so a job that never sets the flag hangs the test instead of
    // failing it.
    static void waitFor(const std::atomic<bool> &flag);

    // Replaced in init, so each test gets a new directory and the previous one is removed with its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIndexBuildJob::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVector<FixtureSong> songs;
    for (int i = 1; i <= 5; ++i)
        songs << fixtureSong(i * 10, QStringLiteral("TITLE%1").arg(i), QStringLiteral("SINGER"));
    QVERIFY(writeCatalogue(m_dir->filePath(QStringLiteral("content.db")), songs));
    QVERIFY(writeTextFile(m_dir->filePath(QStringLiteral("alternate.txt")), "SINGER SINGA\n"));
}

IndexBuildJob::Files TestIndexBuildJob::files() const
{
    return {m_dir->filePath(QStringLiteral("content.db")).toUtf8(),
            m_dir->filePath(QStringLiteral("search.index")).toUtf8(),
            m_dir->filePath(QStringLiteral("alternate.txt")).toUtf8()};
}

void TestIndexBuildJob::waitFor(const std::atomic<bool> &flag)
{
    while (!flag)
        std::this_thread::yield();
}

void TestIndexBuildJob::buildHandsOverACompleteHandle()
{
    // Counts only steps that report a total of 5. Comparing with 5 below therefore also checks
    // that every step saw the whole five-song catalogue.
    std::atomic<int> steps{0};
    std::atomic<bool> finished{false};
    IndexBuildJob job(
        files(),
        [&](size_t, size_t total) {
            if (total == 5)
                ++steps;
        },
        [&] { finished = true; });
    waitFor(finished);
    QCOMPARE(job.outcome(), IndexBuildJob::Outcome::Built);
    QCOMPARE(steps.load(), 5);
    // The first takeHandle passes the handle out; the second returns null. From here the test owns
    // the handle and must close it.
    vyn_media_db_t *handle = job.takeHandle();
    QVERIFY(handle);
    QVERIFY(!job.takeHandle());
    QCOMPARE(vyn_index_obsolete(handle), 0);
    vyn_media_db_query_result_t *found = vyn_search(handle, "TITLE3", VYN_SEARCH_ALL);
    QVERIFY(found);
    QCOMPARE(found->count, uint64_t(1));
    // TITLE3 belongs to the third fixture song, number 3 * 10 = 30.
    QCOMPARE(vyn_media_db_query_result_numbers(found)[0], int64_t(30));
    vyn_media_db_query_result_free(found);
    vyn_db_close(handle);
    // The complete index is in the cache file: a new handle opens current.
    QVERIFY(job.cacheSaved());
    // A second handle opened from the same three files reads the cache the job wrote, and reports
    // its index current.
    vyn_media_db_t *cached = vyn_db_open(files().catalogue.constData(), files().cache.constData(),
                                         files().alternatives.constData());
    QVERIFY(cached);
    QCOMPARE(vyn_index_obsolete(cached), 0);
    vyn_db_close(cached);
}

// Position 1 is the second song. Its step signals the test and then blocks until the cancel has
// been sent, so the cancel lands after the second step and before the third, and exactly 2 steps
// are counted.
void TestIndexBuildJob::cancelStopsBetweenTwoSongs()
{
    std::atomic<int> steps{0};
    std::atomic<bool> second{false};
    std::atomic<bool> cancelSent{false};
    std::atomic<bool> finished{false};
    IndexBuildJob job(
        files(),
        [&](size_t position, size_t) {
            ++steps;
            if (position == 1) {
                second = true;
                waitFor(cancelSent);
            }
        },
        [&] { finished = true; });
    waitFor(second);
    job.cancel();
    cancelSent = true;
    waitFor(finished);
    QCOMPARE(job.outcome(), IndexBuildJob::Outcome::Cancelled);
    QCOMPARE(steps.load(), 2);
    QVERIFY(!job.takeHandle());
    QVERIFY(!job.cacheSaved());
    // A cancelled build leaves no cache file, so a later open cannot mistake the partial index for
    // a whole one.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("search.index"))));
}

void TestIndexBuildJob::failures_data()
{
    QTest::addColumn<QString>("fault");
    // The three faults: no catalogue file, no alternatives file, and a catalogue written with
    // writeCatalogue's last argument false, which the row name calls having no lyrics table.
    QTest::newRow("no catalogue") << QStringLiteral("catalogue");
    QTest::newRow("no alternatives") << QStringLiteral("alternatives");
    QTest::newRow("no lyrics table") << QStringLiteral("lyrics");
}

void TestIndexBuildJob::failures()
{
    QFETCH(QString, fault);
    if (fault == QLatin1String("catalogue"))
        QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("content.db"))));
    else if (fault == QLatin1String("alternatives"))
        QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("alternate.txt"))));
    else
        QVERIFY(writeCatalogue(m_dir->filePath(QStringLiteral("content.db")),
                               {fixtureSong(1, QStringLiteral("A"), QStringLiteral("B"))}, false));
    std::atomic<bool> finished{false};
    // No step callback is given. The job is expected to run without one.
    IndexBuildJob job(files(), nullptr, [&] { finished = true; });
    waitFor(finished);
    QCOMPARE(job.outcome(), IndexBuildJob::Outcome::Failed);
    QVERIFY(!job.takeHandle());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("search.index"))));
}

// A new catalogue (or alternatives file) renamed over the old one while the
// build reads it, as the device client does: the build ends Superseded and
// leaves no cache file, which would otherwise tie this index to the new file.
void TestIndexBuildJob::filesReplacedDuringTheBuild_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("catalogue") << QStringLiteral("content.db");
    QTest::newRow("alternatives") << QStringLiteral("alternate.txt");
}

void TestIndexBuildJob::filesReplacedDuringTheBuild()
{
    QFETCH(QString, file);
    // The replacement is first written as a .part file beside the target, then renamed over it, so
    // the build's file name points at a new file partway through the build.
    const QString target = m_dir->filePath(file);
    const QString part = target + QStringLiteral(".part");
    if (file == QLatin1String("content.db")) {
        QVector<FixtureSong> songs;
        // Seven songs with new numbers and texts, so that a build which mixed the two files would
        // differ from either of them.
        for (int i = 1; i <= 7; ++i)
            songs << fixtureSong(i * 100, QStringLiteral("NEW%1").arg(i), QStringLiteral("OTHER"));
        QVERIFY(writeCatalogue(part, songs));
    } else {
        QVERIFY(writeTextFile(part, "OTHER OTHA\n"));
    }
    std::atomic<bool> third{false};
    std::atomic<bool> renamed{false};
    std::atomic<bool> finished{false};
    IndexBuildJob job(
        files(),
        [&](size_t position, size_t) {
            // Position 2 is the third song. The build holds there until the rename is done, so the
            // replacement always happens mid-build.
            if (position == 2) {
                third = true;
                waitFor(renamed);
            }
        },
        [&] { finished = true; });
    waitFor(third);
    QCOMPARE(::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()),
             0);
    renamed = true;
    waitFor(finished);
    QCOMPARE(job.outcome(), IndexBuildJob::Outcome::Superseded);
    QVERIFY(!job.takeHandle());
    QVERIFY(!job.cacheSaved());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("search.index"))));

    // A build of what is there now is whole and current.
    finished = false;
    // This build reads the files as they are now, unchanged during the build, so it ends Built and
    // saves its cache.
    IndexBuildJob again(files(), nullptr, [&] { finished = true; });
    waitFor(finished);
    QCOMPARE(again.outcome(), IndexBuildJob::Outcome::Built);
    QVERIFY(again.cacheSaved());
}

QTEST_GUILESS_MAIN(TestIndexBuildJob)
#include "tst_indexbuildjob.moc"
