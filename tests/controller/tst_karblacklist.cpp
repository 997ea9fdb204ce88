// The black list part against the simulated device: the list kept the
// same on the device, in the catalogue filter and in its model, and the
// device's switch.
#include "controllerharness.h"
#include "devsimclient.h"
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

std::vector<int> sorted(std::vector<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// What the list here holds when the host edits it.
enum class Local {
    Fetched,   // the device's last report
    Stale,     // a report from before the other remote's change
    Unfetched, // nothing yet: just connected, the device's answer not in
};

// The numbers of a "blacklist-list" line.
std::vector<int> listed(const QByteArray& line)
{
    std::vector<int> numbers;
    const QList<QByteArray> words = line.split(' ');
    for (int i = 1; i < words.size(); ++i)
        if (!words.at(i).isEmpty())
            numbers.push_back(words.at(i).toInt());
    return numbers;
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
    void blackListBesideAnotherRemote_data();
    void blackListBesideAnotherRemote();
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
        ctrl().blackList()->clear();
        QTRY_COMPARE(blackList().model()->rowCount(), 0);
    }
    ctrl().songSearch()->search(QString(), VYN_SEARCH_ALL);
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
    // The change goes out, never the whole list.
    QCOMPARE(trimmed(m_c.sim().receivedLinesFrom(from).mid(0, 2)),
             (QStringList{"blacklist-add " + m_c.n(3), "top-list"}));

    // The device's reports repeat the search, and its list with the song
    // switches the filter on.
    QTRY_VERIFY_WITH_TIMEOUT(!result.isEmpty() && result.last().at(0).toInt() == 299, 10000);
    QCOMPARE(ctrl().songModel()->rowCount(), 299);
    QVERIFY(!contains(ctrl().songModel()->songNumbers(), num));

    from = m_c.mark();
    blackList().remove(num);
    QCOMPARE(blackList().model()->rowCount(), 0);
    QVERIFY(m_c.sim().waitForLine(QStringLiteral("top-list"), from));
    QCOMPARE(trimmed(m_c.sim().receivedLinesFrom(from).mid(0, 2)),
             (QStringList{"blacklist-remove " + m_c.n(3), "top-list"}));
    QTRY_COMPARE(ctrl().songModel()->rowCount(), 300);
    QVERIFY(contains(ctrl().songModel()->songNumbers(), num));
}

void TestKarBlackList::blackListWholeSearchResult()
{
    const QString title =
        ctrl().songSearch()->songMapByNum(m_c.song(20)).value(QStringLiteral("title")).toString();
    ctrl().songSearch()->search(title.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0), VYN_SEARCH_ALL);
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

// Another remote edits the device's list before and after the host does,
// with the host's list up to date, stale, or not fetched yet.  Songs are
// named by letter: A, B and C are listed at the start, D and X are not.
// The device's list afterwards holds every change of both remotes, and the
// window shows it, the emptied list too.
void TestKarBlackList::blackListBesideAnotherRemote_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("local");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* tag, const char* before, Local local, const char* ours,
                        const char* after, const char* expected) {
        QTest::newRow(tag) << QString::fromLatin1(before) << int(local) << QString::fromLatin1(ours)
                           << QString::fromLatin1(after) << QString::fromLatin1(expected);
    };
    row("they add, we add", "add D", Local::Fetched, "add X", "", "ABCDX");
    row("they add, we add unfetched", "add D", Local::Unfetched, "add X", "", "ABCDX");
    row("they add, we remove unfetched", "add D", Local::Unfetched, "remove A", "", "BCD");
    row("they remove, we add stale", "remove B", Local::Stale, "add X", "", "ACX");
    row("they remove, we remove stale", "remove B", Local::Stale, "remove C", "", "A");
    row("they clear, we remove stale", "clear", Local::Stale, "remove A", "", "");
    row("they clear, we add unfetched", "clear", Local::Unfetched, "add X", "", "X");
    row("they clear, we add stale", "clear", Local::Stale, "add X", "", "X");
    row("they remove, we clear", "remove C", Local::Fetched, "clear", "", "");
    row("we remove, they add", "", Local::Fetched, "remove B", "add D", "ACD");
    row("we add, they remove", "", Local::Fetched, "add X", "remove A", "BCX");
    row("we add stale, they remove", "remove C", Local::Stale, "add X", "remove A", "BX");
    row("we clear, they add", "", Local::Fetched, "clear", "add D", "D");
    row("we add, they clear", "", Local::Fetched, "add X", "clear", "");
    row("we add the search result unfetched, they remove", "add D", Local::Unfetched, "result X",
        "remove B", "ACDX");
}

void TestKarBlackList::blackListBesideAnotherRemote()
{
    QFETCH(QString, before);
    QFETCH(int, local);
    QFETCH(QString, ours);
    QFETCH(QString, after);
    QFETCH(QString, expected);

    const QString letters = QStringLiteral("ABCDX");
    const auto song = [&](QChar letter) { return m_c.song(10 + letters.indexOf(letter)); };
    const auto songs = [&](const QString& names) {
        std::vector<int> numbers;
        for (const QChar letter : names)
            numbers.push_back(song(letter));
        return numbers;
    };
    const auto command = [&](const QString& action) {
        const QStringList words = action.split(QLatin1Char(' '));
        QByteArray line = "blacklist-" + words.at(0).toLatin1();
        for (const QChar letter : words.value(1))
            line += ' ' + QByteArray::number(song(letter));
        return line;
    };

    LineClient other;
    QVERIFY(other.connectTo(QHostAddress(Address)));
    other.send("subscribe");
    // Each command of the other remote is done once its own question after
    // it is answered.
    const auto otherDoes = [&](const QString& action) {
        if (action.isEmpty())
            return true;
        other.send(command(action));
        return !other.ask("counter", "counter").isEmpty();
    };

    QVERIFY(otherDoes(QStringLiteral("clear")));
    QVERIFY(otherDoes(QStringLiteral("add ABC")));
    QTRY_COMPARE(sorted(blackList().model()->songNumbers()), songs(QStringLiteral("ABC")));
    QVERIFY(otherDoes(before));
    if (local == int(Local::Fetched)) {
        // Whatever the other remote did has been reported here.
        QTRY_COMPARE(sorted(blackList().model()->songNumbers()),
                     sorted(listed(other.ask("blacklist-list", "blacklist-list"))));
    } else if (local == int(Local::Stale)) {
        blackList().model()->setItems(songs(QStringLiteral("ABC")));
    } else {
        blackList().model()->clear();
    }

    std::vector<int> wanted = songs(expected);
    const QStringList words = ours.split(QLatin1Char(' '));
    if (words.at(0) == QLatin1String("result")) {
        // A number finds the song and its other versions; all are listed.
        ctrl().songSearch()->search(QString::number(song(QLatin1Char('X'))), VYN_SEARCH_ALL);
        QTRY_VERIFY(contains(ctrl().songModel()->songNumbers(), song(QLatin1Char('X'))));
        for (const int num : ctrl().songModel()->songNumbers())
            if (!contains(wanted, num))
                wanted.push_back(num);
        wanted = sorted(wanted);
    }

    const int from = m_c.mark();
    if (words.at(0) == QLatin1String("add")) {
        blackList().add(song(words.at(1).at(0)));
    } else if (words.at(0) == QLatin1String("remove")) {
        blackList().remove(song(words.at(1).at(0)));
    } else if (words.at(0) == QLatin1String("clear")) {
        blackList().clear();
    } else {
        blackList().addSearchResult();
    }
    // The host's commands have reached the device before the other's next.
    QVERIFY(m_c.sim().waitForLine(QStringLiteral("top-list"), from));
    const QStringList sent = trimmed(m_c.sim().receivedLinesFrom(from));
    QVERIFY2(!sent.contains(QStringLiteral("blacklist-clear")) || ours == QLatin1String("clear"),
             qPrintable(sent.join(QLatin1Char('|'))));
    QVERIFY(otherDoes(after));

    const std::vector<int> device = listed(other.ask("blacklist-list", "blacklist-list"));
    QCOMPARE(sorted(device), wanted);
    // The window shows the device's list, an empty one too.
    QTRY_COMPARE(sorted(blackList().model()->songNumbers()), wanted);
}

void TestKarBlackList::blackListSort_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("order");
    QTest::newRow("none") << 0u << int(SongModel::IndexByNumber);
    QTest::newRow("number") << uint(VYN_SORTBY_NUMBER) << int(SongModel::IndexByNumber);
    QTest::newRow("artist") << uint(VYN_SORTBY_ARTIST) << int(SongModel::IndexByArtist);
    QTest::newRow("title") << uint(VYN_SORTBY_TITLE) << int(SongModel::IndexByTitle);
    QTest::newRow("artist and title")
        << uint(VYN_SORTBY_ARTIST | VYN_SORTBY_TITLE) << int(SongModel::IndexByArtist);
}

void TestKarBlackList::blackListSort()
{
    QFETCH(uint, flags);
    QFETCH(int, order);
    blackList().sort(VYN_SORTBY_TITLE);
    blackList().sort(flags);
    QCOMPARE(int(blackList().model()->indexBuildType()), order);
    ctrl().blackList()->sort(0);
    QCOMPARE(blackList().model()->indexBuildType(), SongModel::IndexByNumber);
}

QTEST_MAIN(TestKarBlackList)
#include "tst_karblacklist.moc"
