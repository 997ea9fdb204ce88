// The search part against the simulated device: searches into the full
// list, song look-ups, the top list, and the song counter and newest
// catalogue month that come with a connection.
#include "controllerharness.h"
#include "karblacklist.h"
#include "karsearch.h"
#include "karstatistics.h"
#include "mediadb.h"
#include "songmodel.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

// The loopback address the simulated device for this program listens on, apart from the addresses
// the other test programs use.
const QString Address = QStringLiteral("127.0.0.81");

// Linear scan for one number, so an empty list gives false and duplicates make no difference.
bool contains(const std::vector<int>& numbers, int num)
{
    return std::find(numbers.begin(), numbers.end(), num) != numbers.end();
}

} // namespace

// Every slot shares one controller and one simulated device, started once in initTestCase, so each
// test must leave the search and black list as init expects to find them.
class TestKarSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void emptySearchListsWholeCatalogue();
    void textSearchKeepsLibraryOrder();
    void searchFindingNothing();
    void topListLeavesOutUnknownSongs();
    void songCounterAndLastSongDate();
    void emptyTopListEmptiesTheSection();
    void songMapOfUnknownNumberIsEmpty();

private:
    KarCtrl& ctrl() { return m_c.ctrl(); }
    KarSearch& search() { return *ctrl().songSearch(); }
    ConnectedController m_c;
};

void TestKarSearch::initTestCase()
{
    // Set to the C locale before the process is set up, so text the controller formats by locale
    // does not vary from machine to machine.
    qputenv("LC_ALL", "C");
    QVERIFY(ControllerHarness::setUpProcess());
    QVERIFY(m_c.start(Address));
}

void TestKarSearch::init()
{
    // Every test starts from an empty black list and the whole catalogue.
    if (ctrl().blackListModel()->rowCount() > 0) {
        ctrl().blackList()->clear();
        QTRY_COMPARE(ctrl().blackListModel()->rowCount(), 0);
    }
    // Earlier tests narrow the song model, so each test first restores the full catalogue of 300
    // songs.
    ctrl().songSearch()->search(QString(), VYN_SEARCH_ALL);
    QTRY_COMPARE(ctrl().songModel()->rowCount(), 300);
}

void TestKarSearch::cleanupTestCase()
{
    m_c.stop();
}

void TestKarSearch::emptySearchListsWholeCatalogue()
{
    QSignalSpy result(&search(), &KarSearch::searchResultChanged);
    // The count is checked at once, with no wait, so the search emits its result as it runs; the
    // arguments are the songs found and the catalogue size.
    ctrl().songSearch()->search(QString(), VYN_SEARCH_ALL);
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(0).toInt(), 300);
    QCOMPARE(result.at(0).at(1).toInt(), 300);
    QCOMPARE(ctrl().songModel()->indexBuildType(), SongModel::IndexByArtistTitle);
    QCOMPARE(ctrl().songModel()->rowCount(), 300);
}

void TestKarSearch::textSearchKeepsLibraryOrder()
{
    // The first word of a known song's title guarantees at least one hit, and song 10 must be
    // among them.
    const QString title =
        search().songMapByNum(m_c.song(10)).value(QStringLiteral("title")).toString();
    const QString word = title.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    QVERIFY(!word.isEmpty());
    QSignalSpy result(&search(), &KarSearch::searchResultChanged);
    // Lower case on purpose: the controller upper-cases the text.
    search().search(word.toLower(), VYN_SEARCH_ALL);
    QCOMPARE(result.count(), 1);
    const int found = result.at(0).at(0).toInt();
    QVERIFY(found >= 1);
    QCOMPARE(result.at(0).at(1).toInt(), 300);
    // A text search keeps the order in which the songs were found instead of sorting by artist and
    // title.
    QCOMPARE(ctrl().songModel()->indexBuildType(), SongModel::IndexUnsorted);
    QCOMPARE(ctrl().songModel()->rowCount(), found);
    QVERIFY(contains(ctrl().songModel()->songNumbers(), m_c.song(10)));
}

void TestKarSearch::searchFindingNothing()
{
    QSignalSpy result(&search(), &KarSearch::searchResultChanged);
    // A word no title contains: nothing is found out of 300 and the model empties.
    search().search(QStringLiteral("qqqzzzxxyy"), VYN_SEARCH_ALL);
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(0).toInt(), 0);
    QCOMPARE(result.at(0).at(1).toInt(), 300);
    QCOMPARE(ctrl().songModel()->rowCount(), 0);
}

void TestKarSearch::topListLeavesOutUnknownSongs()
{
    QSignalSpy top(ctrl().statistics(), &KarStatistics::topSongsListChanged);
    // The unknown number 999999999 sits between two real songs; the list that arrives must hold
    // only those two, in the order they were sent.
    m_c.sim().control(
        QStringLiteral("send top-list %1 999999999 %2").arg(m_c.n(7), m_c.n(2)).toUtf8());
    // Earlier questions of the top list may still be answered; the report
    // sent here is the one naming an unknown song.
    QVariantList items;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Every emission is scanned, not just the last, since an earlier answer can arrive
            // after this one.
            for (const QList<QVariant>& args : top) {
                items = args.at(0).toList();
                if (items.size() == 2)
                    return true;
            }
            return false;
        },
        5000));
    QCOMPARE(items.at(0).toMap(), search().songMapByNum(m_c.song(7)));
    QCOMPARE(items.at(1).toMap(), search().songMapByNum(m_c.song(2)));
    const QVariantMap first = items.at(0).toMap();
    // A QVariantMap orders its keys, so this also proves that no other keys are present.
    QCOMPARE(first.keys(), (QStringList{"artist", "num", "title"}));
    QCOMPARE(first.value(QStringLiteral("num")).toInt(), m_c.song(7));
    QVERIFY(!first.value(QStringLiteral("title")).toString().isEmpty());
}

void TestKarSearch::songCounterAndLastSongDate()
{
    QSignalSpy counter(ctrl().statistics(), &KarStatistics::songCounterChanged);
    m_c.sim().control("send counter 42");
    QVERIFY(counter.wait(5000));
    QCOMPARE(counter.last().at(0).toInt(), 42);
    QCOMPARE(ctrl().statistics()->songCounter(), 42);

    // The newest release month of the catalogue, in capitals.
    int newest = 0;
    MediaDB* media = ctrl().songModel()->mediaDB();
    for (int num : m_c.songs())
        newest = std::max(newest, media->getSongByNumber(num)->release);
    QVERIFY(newest > 0);
    const QString text = ctrl().statistics()->lastSongDate();
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]+ \\d{4}$")).match(text).hasMatch(),
             qPrintable(text));
    QVERIFY(text.endsWith(QString::number(newest / 100)));
    QCOMPARE(text, KarStatistics::lastSongDateText(newest));
}

void TestKarSearch::emptyTopListEmptiesTheSection()
{
    QSignalSpy top(ctrl().statistics(), &KarStatistics::topSongsListChanged);
    // A one-song list is sent first, so the later empty report is a real change and shows up as a
    // new emission.
    m_c.sim().control(QStringLiteral("send top-list %1").arg(m_c.n(3)).toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(!top.isEmpty() && top.last().at(0).toList().size() == 1, 5000);
    // Cleared so that only emissions caused by the empty report are checked.
    top.clear();
    // A device that has counted nothing yet names no song.
    m_c.sim().control("send top-list");
    QTRY_VERIFY_WITH_TIMEOUT(!top.isEmpty() && top.last().at(0).toList().isEmpty(), 5000);
}

void TestKarSearch::songMapOfUnknownNumberIsEmpty()
{
    // An unknown number yields an empty map, while a known one carries its own number back.
    QVERIFY(search().songMapByNum(999999999).isEmpty());
    QCOMPARE(search().songMapByNum(m_c.song(0)).value(QStringLiteral("num")).toInt(), m_c.song(0));
}

QTEST_MAIN(TestKarSearch)
#include "tst_karsearch.moc"
