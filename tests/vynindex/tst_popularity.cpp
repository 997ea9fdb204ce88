// The popularity table of the catalogue library on its own: how each source
// weighs, and that what a damaged history or a device's list may hold
// (numbers out of range, dates far off, the same song over and over) gives
// a score and never a fault.
#include "vynpopularity.h"

#include <QtTest>

#include <limits>
#include <memory>
#include <vector>

namespace {

struct TableFree {
    void operator()(vyn_popularity_t *p) const { vyn_popularity_free(p); }
};
using Table = std::unique_ptr<vyn_popularity_t, TableFree>;

const int64_t Now = 1800000000;
const int64_t Day = 24 * 3600;

} // namespace

class TestPopularity : public QObject
{
    Q_OBJECT
private slots:
    void playsWeighByAge_data();
    void playsWeighByAge();
    void topListByPlace();
    void replacingASourceForgetsTheOldOne();
    void hostileInput();
};

void TestPopularity::playsWeighByAge_data()
{
    QTest::addColumn<int64_t>("olderAge");
    QTest::addColumn<int>("olderPlays");
    QTest::addColumn<bool>("olderWins");

    // One play today against plays of the older song.
    QTest::newRow("a month halves: two plays a month old tie one today")
        << int64_t(30 * Day) << 2 << false;
    QTest::newRow("three plays a month old beat one today") << int64_t(30 * Day) << 3 << true;
    QTest::newRow("three plays two months old lose to one today")
        << int64_t(60 * Day) << 3 << false;
    QTest::newRow("a play dated after now counts as a fresh one") << int64_t(-5 * Day) << 2 << true;
}

void TestPopularity::playsWeighByAge()
{
    QFETCH(int64_t, olderAge);
    QFETCH(int, olderPlays);
    QFETCH(bool, olderWins);
    Table t(vyn_popularity_new());
    QVERIFY(t);
    std::vector<vyn_popularity_play_t> plays{{10, Now}};
    for (int i = 0; i < olderPlays; ++i)
        plays.push_back({20, Now - olderAge});
    QCOMPARE(vyn_popularity_set_plays(t.get(), plays.data(), plays.size(), Now), int(VYN_INDEX_OK));
    const unsigned fresh = vyn_popularity_score(t.get(), 10);
    const unsigned older = vyn_popularity_score(t.get(), 20);
    QVERIFY(fresh > 0 && older > 0);
    QCOMPARE(older > fresh, olderWins);
}

void TestPopularity::topListByPlace()
{
    Table t(vyn_popularity_new());
    const int32_t list[] = {30, 10, 30, 20};
    QCOMPARE(vyn_popularity_set_top_list(t.get(), list, 4), int(VYN_INDEX_OK));
    // A song listed twice keeps its better place and counts once.
    QVERIFY(vyn_popularity_score(t.get(), 30) > vyn_popularity_score(t.get(), 10));
    QVERIFY(vyn_popularity_score(t.get(), 10) > vyn_popularity_score(t.get(), 20));
    QVERIFY(vyn_popularity_score(t.get(), 20) > 0);
    QCOMPARE(vyn_popularity_score(t.get(), 40), 0u);
}

void TestPopularity::replacingASourceForgetsTheOldOne()
{
    Table t(vyn_popularity_new());
    const int32_t first[] = {10, 20};
    const int32_t second[] = {20};
    QCOMPARE(vyn_popularity_set_favourites(t.get(), first, 2), int(VYN_INDEX_OK));
    const vyn_popularity_play_t play{10, Now};
    QCOMPARE(vyn_popularity_set_plays(t.get(), &play, 1, Now), int(VYN_INDEX_OK));
    const unsigned both = vyn_popularity_score(t.get(), 10);
    QCOMPARE(vyn_popularity_set_favourites(t.get(), second, 1), int(VYN_INDEX_OK));
    QVERIFY(vyn_popularity_score(t.get(), 10) < both); // the play alone is left
    QVERIFY(vyn_popularity_score(t.get(), 10) > 0);
    QCOMPARE(vyn_popularity_set_plays(t.get(), nullptr, 0, Now), int(VYN_INDEX_OK));
    QCOMPARE(vyn_popularity_score(t.get(), 10), 0u);
    QVERIFY(vyn_popularity_score(t.get(), 20) > 0);
}

void TestPopularity::hostileInput()
{
    Table t(vyn_popularity_new());
    // Far more plays of one song than the table has numbers, all dated at
    // the edges of time, and numbers no catalogue holds.
    std::vector<vyn_popularity_play_t> plays;
    for (int i = 0; i < 300000; ++i)
        plays.push_back({7, std::numeric_limits<int64_t>::min()});
    plays.push_back({8, std::numeric_limits<int64_t>::max()});
    plays.push_back({-1, Now});
    plays.push_back({1 << 18, Now});
    plays.push_back({std::numeric_limits<int32_t>::max(), Now});
    QCOMPARE(vyn_popularity_set_plays(t.get(), plays.data(), plays.size(), Now), int(VYN_INDEX_OK));
    QCOMPARE(vyn_popularity_score(t.get(), 7), 0u); // too old to count
    QVERIFY(vyn_popularity_score(t.get(), 8) > 0);  // dated ahead: fresh
    QCOMPARE(vyn_popularity_score(t.get(), -1), 0u);
    QCOMPARE(vyn_popularity_score(t.get(), 1 << 18), 0u);

    std::vector<int32_t> many(2 * VYN_POPULARITY_TOP_LIMIT, 9);
    many.back() = 11; // beyond the limit: not read
    QCOMPARE(vyn_popularity_set_top_list(t.get(), many.data(), many.size()), int(VYN_INDEX_OK));
    QVERIFY(vyn_popularity_score(t.get(), 9) > 0);
    QCOMPARE(vyn_popularity_score(t.get(), 11), 0u);

    // Thousands of fresh plays stay within the score's range and above
    // fewer plays.
    std::vector<vyn_popularity_play_t> fresh(100000, {5, Now});
    fresh.push_back({6, Now});
    QCOMPARE(vyn_popularity_set_plays(t.get(), fresh.data(), fresh.size(), Now), int(VYN_INDEX_OK));
    QVERIFY(vyn_popularity_score(t.get(), 5) <= VYN_POPULARITY_MAX);
    QVERIFY(vyn_popularity_score(t.get(), 5) > vyn_popularity_score(t.get(), 6));
}

QTEST_GUILESS_MAIN(TestPopularity)
#include "tst_popularity.moc"
