// The black list part against the simulated device: the list kept the
// same on the device, in the catalogue filter and in its model, and the
// device's switch.
#include "controllerharness.h"
#include "karblacklist.h"
#include "karsearch.h"
#include "mediadb.h"
#include "songmodel.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

const QString Address = QStringLiteral("127.0.0.82");

// The client ends number lists with a blank before CR LF.
QStringList trimmed(QStringList lines)
{
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

bool contains(const std::vector<int>& numbers, int num)
{
    return std::find(numbers.begin(), numbers.end(), num) != numbers.end();
}

} // namespace

class TestKarBlackList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void blackListRoundTrip();
    void blackListWholeSearchResult();
    void blackListSwitchFollowsDevice();
    void blackListSort_data();
    void blackListSort();

private:
    KarCtrl& ctrl() { return m_c.ctrl(); }
    KarBlackList& blackList() { return *ctrl().blackList(); }
    ConnectedController m_c;
};

void TestKarBlackList::initTestCase()
{
    qputenv("LC_ALL", "C");
    QVERIFY(ControllerHarness::setUpProcess());
    QVERIFY(m_c.start(Address));
}

void TestKarBlackList::init()
{
    // Every test starts from an empty black list and the whole catalogue.
    if (blackList().model()->rowCount() > 0) {
        ctrl().blacklistClear();
        QTRY_COMPARE(blackList().model()->rowCount(), 0);
    }
    ctrl().search(QString(), VYN_SEARCH_ALL);
    QTRY_COMPARE(ctrl().songModel()->rowCount(), 300);
}

void TestKarBlackList::cleanupTestCase()
{
    m_c.stop();
}

void TestKarBlackList::blackListRoundTrip()
{
    const int num = m_c.song(3);
    QSignalSpy result(ctrl().songSearch(), &KarSearch::searchResultChanged);
    int from = m_c.mark();
    blackList().add(num);
    // Adding repeats no search; the change shows at once all the same.
    QCOMPARE(result.count(), 0);
    QCOMPARE(blackList().model()->songNumbers(), std::vector<int>{num});
    QCOMPARE(ctrl().songModel()->rowCount(), 299);
    QVERIFY(!contains(ctrl().songModel()->songNumbers(), num));
    QVERIFY(m_c.sim().waitForLine(QStringLiteral("top-list"), from));
    QCOMPARE(trimmed(m_c.sim().receivedLinesFrom(from).mid(0, 3)),
             (QStringList{"blacklist-clear", "blacklist-add " + m_c.n(3), "top-list"}));

    // The device's reports repeat the search, and its list with the song
    // switches the filter on.
    QTRY_VERIFY_WITH_TIMEOUT(!result.isEmpty() && result.last().at(0).toInt() == 299, 10000);
    QCOMPARE(ctrl().songModel()->rowCount(), 299);
    QVERIFY(!contains(ctrl().songModel()->songNumbers(), num));

    from = m_c.mark();
    blackList().remove(num);
    QCOMPARE(blackList().model()->rowCount(), 0);
    QVERIFY(m_c.sim().waitForLine(QStringLiteral("top-list"), from));
    // An empty list sends no add command.
    QCOMPARE(trimmed(m_c.sim().receivedLinesFrom(from).mid(0, 2)),
             (QStringList{"blacklist-clear", "top-list"}));
    QTRY_COMPARE(ctrl().songModel()->rowCount(), 300);
    QVERIFY(contains(ctrl().songModel()->songNumbers(), num));
}

void TestKarBlackList::blackListWholeSearchResult()
{
    const QString title =
        ctrl().songMapByNum(m_c.song(20)).value(QStringLiteral("title")).toString();
    ctrl().search(title.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0), VYN_SEARCH_ALL);
    const std::vector<int> listed = ctrl().songModel()->songNumbers();
    QVERIFY(!listed.empty());

    QSignalSpy result(ctrl().songSearch(), &KarSearch::searchResultChanged);
    const int from = m_c.mark();
    blackList().addSearchResult();
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(0).toInt(), 0);
    QCOMPARE(result.at(0).at(1).toInt(), int(listed.size()));
    QCOMPARE(ctrl().songModel()->rowCount(), 0);
    QCOMPARE(blackList().model()->rowCount(), int(listed.size()));
    QVERIFY(m_c.sim().waitForLine(QStringLiteral("blacklist-add"), from));
    QTRY_COMPARE(blackList().model()->rowCount(), int(listed.size()));
}

void TestKarBlackList::blackListSwitchFollowsDevice()
{
    const bool initial = blackList().enabled();
    QSignalSpy state(&blackList(), &KarBlackList::enabledChanged);
    int from = m_c.mark();
    // Asking for the state it already has sends nothing.
    blackList().setEnabled(initial);
    blackList().setEnabled(!initial);
    // The switch changes only when the device answers.
    QCOMPARE(blackList().enabled(), initial);
    QVERIFY(state.wait(5000));
    QCOMPARE(state.last().at(0).toBool(), !initial);
    QCOMPARE(blackList().enabled(), !initial);
    QVERIFY(m_c.sim().waitForLine(QStringLiteral("blacklist-state"), from));
    // Lines of the black list commands of init() may still reach the log
    // after the mark, so look for the switch and what follows it.
    const QStringList lines =
        m_c.sim().receivedLinesFrom(from).filter(QStringLiteral("blacklist-"));
    const int enable = lines.indexOf(QStringLiteral("blacklist-enable %1").arg(initial ? 0 : 1));
    QVERIFY2(enable >= 0, qPrintable(lines.join(QLatin1Char('|'))));
    QCOMPARE(lines.value(enable + 1), QStringLiteral("blacklist-state"));

    from = m_c.mark();
    blackList().setEnabled(initial);
    QTRY_COMPARE(blackList().enabled(), initial);
    QVERIFY(m_c.sim().waitForLine(QStringLiteral("blacklist-state"), from));
    QVERIFY(m_c.sim().receivedLinesFrom(from).contains(
        QStringLiteral("blacklist-enable %1").arg(initial ? 1 : 0)));
}

void TestKarBlackList::blackListSort_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("order");
    QTest::newRow("none") << 0u << int(SongModel::IndexByNumber);
    QTest::newRow("number") << uint(SORTBY_NUMBER) << int(SongModel::IndexByNumber);
    QTest::newRow("artist") << uint(SORTBY_ARTIST) << int(SongModel::IndexByArtist);
    QTest::newRow("title") << uint(SORTBY_TITLE) << int(SongModel::IndexByTitle);
    QTest::newRow("artist and title")
        << uint(SORTBY_ARTIST | SORTBY_TITLE) << int(SongModel::IndexByArtist);
}

void TestKarBlackList::blackListSort()
{
    QFETCH(uint, flags);
    QFETCH(int, order);
    blackList().sort(SORTBY_TITLE);
    blackList().sort(flags);
    QCOMPARE(int(blackList().model()->indexBuildType()), order);
    ctrl().blacklistSort();
    QCOMPARE(blackList().model()->indexBuildType(), SongModel::IndexByNumber);
}

QTEST_MAIN(TestKarBlackList)
#include "tst_karblacklist.moc"
