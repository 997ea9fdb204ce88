// Catalogue operations against the simulated device: searches, the black
// list kept the same on the device, in the filter and in its model, the top
// list, the song counter and the newest catalogue month.
#include "controllerharness.h"
#include "devsimprocess.h"
#include "mediadb.h"
#include "songmodel.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Address the simulated device is started on and the controller connects to; one device serves
// every test in this program.
const QString Address = QStringLiteral("127.0.0.81");

// The client ends number lists with a blank before CR LF.
QStringList trimmed(QStringList lines)
{
    // The list is taken by value, so the caller's copy is left as it was.
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

bool contains(const std::vector<int>& numbers, int num)
{
    return std::find(numbers.begin(), numbers.end(), num) != numbers.end();
}

} // namespace

// All tests share one running simulator and one connected controller built in initTestCase; init
// restores an empty black list and the whole catalogue before each test.
class TestKarCtrlCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void emptySearchListsWholeCatalogue();
    void textSearchKeepsLibraryOrder();
    void searchFindingNothing();
    void blackListRoundTrip();
    void blackListWholeSearchResult();
    void blackListSwitchFollowsDevice();
    void blackListSort_data();
    void blackListSort();
    void topListLeavesOutUnknownSongs();
    void songCounterAndLastSongDate();
    void songMapOfUnknownNumberIsEmpty();

private:
    KarCtrl& ctrl() { return m_harness->ctrl(); }
    // The number of lines the device has logged so far, used as a start index so each test
    // inspects only commands sent after it.
    int mark() const { return m_sim.receivedLines().size(); }
    // song(i) is the i-th smallest catalogue number, since m_songs is sorted once at start; n(i)
    // is the same number as text.
    int song(int i) const { return m_songs.at(size_t(i)); }
    QString n(int i) const { return QString::number(song(i)); }

    // Holds the generated catalogue and the device log.
    QTemporaryDir m_dir;
    std::vector<int> m_songs;
    DevSimProcess m_sim;
    // Held by pointer so it is built only once the simulator runs and can be destroyed before the
    // simulator stops.
    std::unique_ptr<ControllerHarness> m_harness;
};

void TestKarCtrlCatalogue::initTestCase()
{
    // The C locale keeps month names the same on any machine, which songCounterAndLastSongDate
    // relies on.
    qputenv("LC_ALL", "C");
    QVERIFY(ControllerHarness::setUpProcess());
    QVERIFY(m_dir.isValid());
    const QString catalogue = m_dir.filePath(QStringLiteral("catalogue"));
    // A catalogue of 300 songs is generated by the simulator program before the simulator is
    // started on it.
    QVERIFY(generateCatalogue(QStringLiteral(VYN_DEVSIM_PATH), catalogue, 300, 1));
    m_sim.setLogPath(m_dir.filePath(QStringLiteral("device.log")));
    QVERIFY(m_sim.start(QStringLiteral(VYN_DEVSIM_PATH), Address, catalogue));
    m_harness = std::make_unique<ControllerHarness>();
    // Waits until the controller reports ready, so the song model is already filled when it is
    // read below.
    QVERIFY(m_harness->startAndWaitReady(Address));
    m_songs = ctrl().songModel()->songNumbers();
    // Sorting fixes which song each index names, whatever order the model lists them in.
    std::sort(m_songs.begin(), m_songs.end());
    QCOMPARE(m_songs.size(), size_t(300));
}

void TestKarCtrlCatalogue::init()
{
    // Every test starts from an empty black list and the whole catalogue.
    if (ctrl().blackListModel()->rowCount() > 0) {
        // The clear goes through the device, so the model may empty only later; QTRY keeps the
        // event loop turning until it does.
        ctrl().blacklistClear();
        QTRY_COMPARE(ctrl().blackListModel()->rowCount(), 0);
    }
    // An empty text with VYN_SEARCH_ALL lists the whole catalogue again.
    ctrl().search(QString(), VYN_SEARCH_ALL);
    QTRY_COMPARE(ctrl().songModel()->rowCount(), 300);
}

void TestKarCtrlCatalogue::cleanupTestCase()
{
    // The controller is destroyed before the simulator is stopped.
    m_harness.reset();
    m_sim.stop();
}

void TestKarCtrlCatalogue::emptySearchListsWholeCatalogue()
{
    // searchResultChanged carries found then total; an empty search gives 300 of 300, sorted by
    // artist and title.
    QSignalSpy result(&ctrl(), &KarCtrl::searchResultChanged);
    ctrl().search(QString(), VYN_SEARCH_ALL);
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(0).toInt(), 300);
    QCOMPARE(result.at(0).at(1).toInt(), 300);
    QCOMPARE(ctrl().songModel()->indexBuildType(), SongModel::IndexByArtistTitle);
    QCOMPARE(ctrl().songModel()->rowCount(), 300);
}

void TestKarCtrlCatalogue::textSearchKeepsLibraryOrder()
{
    // The first word of a known song's title is sure to find at least that song.
    const QString title = ctrl().songMapByNum(song(10)).value(QStringLiteral("title")).toString();
    const QString word = title.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    QVERIFY(!word.isEmpty());
    QSignalSpy result(&ctrl(), &KarCtrl::searchResultChanged);
    // Lower case on purpose: the controller upper-cases the text.
    ctrl().search(word.toLower(), VYN_SEARCH_ALL);
    QCOMPARE(result.count(), 1);
    const int found = result.at(0).at(0).toInt();
    QVERIFY(found >= 1);
    QCOMPARE(result.at(0).at(1).toInt(), 300);
    // A text search keeps the library's order: the model is left unsorted.
    QCOMPARE(ctrl().songModel()->indexBuildType(), SongModel::IndexUnsorted);
    QCOMPARE(ctrl().songModel()->rowCount(), found);
    QVERIFY(contains(ctrl().songModel()->songNumbers(), song(10)));
}

void TestKarCtrlCatalogue::searchFindingNothing()
{
    QSignalSpy result(&ctrl(), &KarCtrl::searchResultChanged);
    // Nothing matches: found is 0, the total is still 300, and the signal is still sent once.
    ctrl().search(QStringLiteral("qqqzzzxxyy"), VYN_SEARCH_ALL);
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(0).toInt(), 0);
    QCOMPARE(result.at(0).at(1).toInt(), 300);
    QCOMPARE(ctrl().songModel()->rowCount(), 0);
}

// Adding is applied locally at once and then sent to the device as the whole list: a clear, an add
// naming the song, then a top-list request.
void TestKarCtrlCatalogue::blackListRoundTrip()
{
    const int num = song(3);
    QSignalSpy result(&ctrl(), &KarCtrl::searchResultChanged);
    // Marks the log so commands sent by earlier tests are not matched.
    int from = mark();
    ctrl().blacklistAdd(num);
    // Adding repeats no search; the change shows at once all the same.
    QCOMPARE(result.count(), 0);
    QCOMPARE(ctrl().blackListModel()->songNumbers(), std::vector<int>{num});
    QCOMPARE(ctrl().songModel()->rowCount(), 299);
    QVERIFY(!contains(ctrl().songModel()->songNumbers(), num));
    QVERIFY(m_sim.waitForLine(QStringLiteral("top-list"), from));
    // Only the first three lines are compared, since more device traffic may follow them.
    QCOMPARE(trimmed(m_sim.receivedLinesFrom(from).mid(0, 3)),
             (QStringList{"blacklist-clear", "blacklist-add " + n(3), "top-list"}));

    // The device's reports repeat the search, and its list with the song
    // switches the filter on.
    QTRY_VERIFY_WITH_TIMEOUT(!result.isEmpty() && result.last().at(0).toInt() == 299, 10000);
    // After the repeated search the song stays hidden.
    QCOMPARE(ctrl().songModel()->rowCount(), 299);
    QVERIFY(!contains(ctrl().songModel()->songNumbers(), num));

    from = mark();
    ctrl().blacklistRemove(num);
    QCOMPARE(ctrl().blackListModel()->rowCount(), 0);
    QVERIFY(m_sim.waitForLine(QStringLiteral("top-list"), from));
    // An empty list sends no add command.
    QCOMPARE(trimmed(m_sim.receivedLinesFrom(from).mid(0, 2)),
             (QStringList{"blacklist-clear", "top-list"}));
    // The song comes back only after the device's report repeats the search, hence the wait.
    QTRY_COMPARE(ctrl().songModel()->rowCount(), 300);
    QVERIFY(contains(ctrl().songModel()->songNumbers(), num));
}

// Black-listing the whole current result empties the list at once: the single search emitted
// reports 0 found out of the old result's size, not out of 300.
void TestKarCtrlCatalogue::blackListWholeSearchResult()
{
    const QString title = ctrl().songMapByNum(song(20)).value(QStringLiteral("title")).toString();
    ctrl().search(title.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0), VYN_SEARCH_ALL);
    const std::vector<int> listed = ctrl().songModel()->songNumbers();
    QVERIFY(!listed.empty());

    QSignalSpy result(&ctrl(), &KarCtrl::searchResultChanged);
    const int from = mark();
    ctrl().blacklistAddSearchResult();
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(0).toInt(), 0);
    QCOMPARE(result.at(0).at(1).toInt(), int(listed.size()));
    QCOMPARE(ctrl().songModel()->rowCount(), 0);
    QCOMPARE(ctrl().blackListModel()->rowCount(), int(listed.size()));
    QVERIFY(m_sim.waitForLine(QStringLiteral("blacklist-add"), from));
    // The size must hold after the device's report as well, not just after the local update.
    QTRY_COMPARE(ctrl().blackListModel()->rowCount(), int(listed.size()));
}

void TestKarCtrlCatalogue::blackListSwitchFollowsDevice()
{
    const bool initial = ctrl().blackListState();
    QSignalSpy state(&ctrl(), &KarCtrl::blackListStateChanged);
    int from = mark();
    // Asking for the state it already has sends nothing.
    ctrl().setBlackListState(initial);
    ctrl().setBlackListState(!initial);
    // The switch changes only when the device answers.
    QCOMPARE(ctrl().blackListState(), initial);
    QVERIFY(state.wait(5000));
    QCOMPARE(state.last().at(0).toBool(), !initial);
    QCOMPARE(ctrl().blackListState(), !initial);
    QVERIFY(m_sim.waitForLine(QStringLiteral("blacklist-state"), from));
    // Lines of the black list commands of init() may still reach the log
    // after the mark, so look for the switch and what follows it.
    const QStringList lines = m_sim.receivedLinesFrom(from).filter(QStringLiteral("blacklist-"));
    // The enable command carries 1 to switch on and 0 to switch off, the opposite of the initial
    // state here.
    const int enable = lines.indexOf(QStringLiteral("blacklist-enable %1").arg(initial ? 0 : 1));
    QVERIFY2(enable >= 0, qPrintable(lines.join(QLatin1Char('|'))));
    // The state query must come right after the enable command among the black list lines.
    QCOMPARE(lines.value(enable + 1), QStringLiteral("blacklist-state"));

    from = mark();
    ctrl().setBlackListState(initial);
    QTRY_COMPARE(ctrl().blackListState(), initial);
    QVERIFY(m_sim.waitForLine(QStringLiteral("blacklist-state"), from));
    QVERIFY(m_sim.receivedLinesFrom(from).contains(
        QStringLiteral("blacklist-enable %1").arg(initial ? 1 : 0)));
}

void TestKarCtrlCatalogue::blackListSort_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("order");
    // No flag, or the number flag, sorts by number; with artist and title both set, artist wins.
    QTest::newRow("none") << 0u << int(SongModel::IndexByNumber);
    QTest::newRow("number") << uint(SORTBY_NUMBER) << int(SongModel::IndexByNumber);
    QTest::newRow("artist") << uint(SORTBY_ARTIST) << int(SongModel::IndexByArtist);
    QTest::newRow("title") << uint(SORTBY_TITLE) << int(SongModel::IndexByTitle);
    QTest::newRow("artist and title") << uint(SORTBY_ARTIST | SORTBY_TITLE)
                                      << int(SongModel::IndexByArtist);
}

void TestKarCtrlCatalogue::blackListSort()
{
    QFETCH(uint, flags);
    QFETCH(int, order);
    // Sorting by title first means each row starts from a known order that differs from most of
    // the expected ones.
    ctrl().blacklistSort(SORTBY_TITLE);
    ctrl().blacklistSort(flags);
    QCOMPARE(int(ctrl().blackListModel()->indexBuildType()), order);
    // Called with no argument, the sort returns to number order.
    ctrl().blacklistSort();
    QCOMPARE(ctrl().blackListModel()->indexBuildType(), SongModel::IndexByNumber);
}

void TestKarCtrlCatalogue::topListLeavesOutUnknownSongs()
{
    QSignalSpy top(&ctrl(), &KarCtrl::topSongsListChanged);
    // The device reports a top list of three numbers, the middle one unknown to the catalogue; the
    // controller must pass on only the two it knows, in the order sent.
    m_sim.control(QStringLiteral("send top-list %1 999999999 %2").arg(n(7), n(2)).toUtf8());
    // Earlier questions of the top list may still be answered; the report
    // sent here is the one naming an unknown song.
    QVariantList items;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QList<QVariant>& args : top) {
                items = args.at(0).toList();
                if (items.size() == 2)
                    return true;
            }
            return false;
        },
        5000));
    // Each item equals the map songMapByNum builds for that song.
    QCOMPARE(items.at(0).toMap(), ctrl().songMapByNum(song(7)));
    QCOMPARE(items.at(1).toMap(), ctrl().songMapByNum(song(2)));
    const QVariantMap first = items.at(0).toMap();
    // QVariantMap keys come sorted, so this also shows that no other key is present.
    QCOMPARE(first.keys(), (QStringList{"artist", "num", "title"}));
    QCOMPARE(first.value(QStringLiteral("num")).toInt(), song(7));
    QVERIFY(!first.value(QStringLiteral("title")).toString().isEmpty());
}

void TestKarCtrlCatalogue::songCounterAndLastSongDate()
{
    QSignalSpy counter(&ctrl(), &KarCtrl::songCounterChanged);
    // A counter report from the device is stored and emitted unchanged.
    m_sim.control("send counter 42");
    QVERIFY(counter.wait(5000));
    QCOMPARE(counter.last().at(0).toInt(), 42);
    QCOMPARE(ctrl().songCounter(), 42);

    // The newest release month of the catalogue, in capitals.
    int newest = 0;
    MediaDB* media = ctrl().songModel()->mediaDB();
    for (int num : m_songs)
        newest = std::max(newest, media->getSongByNumber(num)->release);
    QVERIFY(newest > 0);
    const QString text = ctrl().lastSongDate();
    // Under the C locale the month is an English name, so capitals alone must precede the
    // four-digit year.
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]+ \\d{4}$")).match(text).hasMatch(),
             qPrintable(text));
    QVERIFY(text.endsWith(QString::number(newest / 100)));
    QCOMPARE(text, KarCtrl::lastSongDateText(newest));
}

void TestKarCtrlCatalogue::songMapOfUnknownNumberIsEmpty()
{
    // An unknown number gives an empty map rather than one with empty fields.
    QVERIFY(ctrl().songMapByNum(999999999).isEmpty());
    QCOMPARE(ctrl().songMapByNum(song(0)).value(QStringLiteral("num")).toInt(), song(0));
}

QTEST_MAIN(TestKarCtrlCatalogue)
#include "tst_karctrl_catalogue.moc"
