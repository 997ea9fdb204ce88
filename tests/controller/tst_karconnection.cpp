// The connection part against the simulated device: first start
// with download and index build, a second start that finds everything
// current, the firmware check, device errors and the delayed restart.
#include "controllerharness.h"
#include "karplayback.h"
#include "devsimprocess.h"
#include "karsingers.h"
#include "mediadb.h"
#include "songmodel.h"
#include "vyndevicecontrol.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

QList<int> states(const QSignalSpy& spy)
{
    QList<int> list;
    for (const QList<QVariant>& args : spy)
        list.append(args.at(0).toInt());
    return list;
}

// The states after the restart's own "discovering", without the client's
// passing reports of discovering and connecting, whose number depends on
// timing.
QList<int> milestones(const QSignalSpy& spy)
{
    QList<int> list = states(spy);
    if (!list.isEmpty() && list.first() == KarConnection::Discovering)
        list.removeFirst();
    list.removeAll(KarConnection::Discovering);
    list.removeAll(KarConnection::Connecting);
    return list;
}

} // namespace

class TestKarConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstStartThenCurrentCache();
    void firmwareCheck_data();
    void firmwareCheck();
    void notKaraokeShowsInformation();
    void downloadErrorRestartsLater();
    void droppedConnectionComesBackByItself();
    void restartRightAfterIndexBuild();
    void droppedDuringIndexBuildOfNewCatalogue();
    void restartOrDropDuringCatalogueOpen_data();
    void restartOrDropDuringCatalogueOpen();
    void keptCatalogueOpensBeforeTheDeviceAnswers_data();
    void keptCatalogueOpensBeforeTheDeviceAnswers();
    void filesStayInTheGivenFolder();

private:
    QTemporaryDir m_dir;
    QString m_catalogue;
    QString m_otherCatalogue;
    QString m_thirdCatalogue;
};

namespace {

// Names, sizes and times of the files in folder: what a run wrote there.
QStringList folderSnapshot(const QString& folder)
{
    QStringList list;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files)
        list << QStringLiteral("%1 %2 %3")
                    .arg(file.fileName())
                    .arg(file.size())
                    .arg(file.lastModified().toMSecsSinceEpoch());
    return list;
}

// Holds the catalogue's first open, after it has read the files, until the
// test lets it go (20 s at most); later opens run through.
struct FirstOpenHold {
    std::atomic<int> opens{0};
    std::atomic<bool> held{false};
    std::atomic<bool> letGo{false};

    void install(MediaDB* media)
    {
        media->setOpenHook([this] {
            if (opens++ > 0)
                return;
            held = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!letGo && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        });
    }
};

} // namespace

void TestKarConnection::initTestCase()
{
    QVERIFY(ControllerHarness::setUpProcess());
    QVERIFY(m_dir.isValid());
    m_catalogue = m_dir.filePath(QStringLiteral("catalogue"));
    m_otherCatalogue = m_dir.filePath(QStringLiteral("other"));
    QVERIFY(generateCatalogue(QStringLiteral(VYN_DEVSIM_PATH), m_catalogue, 300, 1));
    QVERIFY(generateCatalogue(QStringLiteral(VYN_DEVSIM_PATH), m_otherCatalogue, 250, 2));
    m_thirdCatalogue = m_dir.filePath(QStringLiteral("third"));
    QVERIFY(generateCatalogue(QStringLiteral(VYN_DEVSIM_PATH), m_thirdCatalogue, 200, 3));
}

void TestKarConnection::firstStartThenCurrentCache()
{
    DevSimProcess sim;
    sim.setLogPath(m_dir.filePath("61.log"));
    QVERIFY(sim.start(QStringLiteral(VYN_DEVSIM_PATH), QStringLiteral("127.0.0.61"), m_catalogue));
    const QString cache =
        QDir(ControllerHarness::dataFolder()).filePath(QStringLiteral("search.index"));
    {
        ControllerHarness h;
        QSignalSpy spy(&h.connection(), &KarConnection::stateChanged);
        QSignalSpy progress(&h.connection(), &KarConnection::progress);
        QVERIFY(h.startAndWaitReady(QStringLiteral("127.0.0.61")));
        QCOMPARE(states(spy).value(0), int(KarConnection::Discovering));
        QCOMPARE(milestones(spy),
                 (QList<int>{KarConnection::DatabaseDownloading, KarConnection::Online,
                             KarConnection::DatabaseIndexing, KarConnection::Ok}));
        QVERIFY(progress.count() > 0);
        QVERIFY(QFile::exists(cache));
        QCOMPARE(h.settings().value(QStringLiteral("net/ip")).toString(),
                 QStringLiteral("127.0.0.61"));
        // After the build the whole catalogue is listed.
        QCOMPARE(h.ctrl().songModel()->rowCount(), 300);
    }
    {
        ControllerHarness h;
        QSignalSpy spy(&h.connection(), &KarConnection::stateChanged);
        QVERIFY(h.startAndWaitReady(QStringLiteral("127.0.0.61")));
        QCOMPARE(states(spy).value(0), int(KarConnection::Discovering));
        QCOMPARE(milestones(spy), (QList<int>{KarConnection::Online, KarConnection::Ok}));
    }
}

void TestKarConnection::firmwareCheck_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("shown");

    QTest::newRow("3.2.5 refused") << "127.0.0.62"
                                   << "3.2.5"
                                   << "3.02.005";
    QTest::newRow("3.3.30 refused") << "127.0.0.63"
                                    << "3.3.30"
                                    << "3.03.030";
    QTest::newRow("3.3.31 accepted") << "127.0.0.64"
                                     << "3.3.31"
                                     << "";
    QTest::newRow("4.0.0 accepted") << "127.0.0.65"
                                    << "4.0.0"
                                    << "";
}

void TestKarConnection::firmwareCheck()
{
    QFETCH(QString, address);
    QFETCH(QString, firmware);
    QFETCH(QString, shown);
    DevSimProcess sim;
    sim.setLogPath(m_dir.filePath(address + ".log"));
    QVERIFY(sim.start(QStringLiteral(VYN_DEVSIM_PATH), address, m_catalogue,
                      {QStringLiteral("--firmware"), firmware}));
    ControllerHarness h;
    QSignalSpy errors(&h.connection(), &KarConnection::errorOccurred);
    QSignalSpy state(&h.connection(), &KarConnection::stateChanged);
    KarConnection::State stateAtMessage = KarConnection::Ok;
    connect(&h.connection(), &KarConnection::errorOccurred, this, [&] { stateAtMessage = h.connection().state(); });

    if (shown.isEmpty()) {
        QVERIFY(h.startAndWaitReady(address));
        QCOMPARE(errors.count(), 0);
        return;
    }
    if (QTest::currentDataTag() == QByteArray("3.2.5 refused"))
        QTest::ignoreMessage(QtWarningMsg, "device firmware is of too old version: 302005");
    QVERIFY(h.start(address));
    QVERIFY(errors.wait(15000));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(),
             "Karaoke device you are trying to connect to has obsolete firmware version " + shown +
                 ".\nIn order to connect to that device please consider firmware upgrade to "
                 "version 3.03.031 or higher (116).");
    QCOMPARE(errors.at(0).at(1).value<MessageIcon>(), MessageIcon::Critical);
    // The message follows the change to error.
    QCOMPARE(stateAtMessage, KarConnection::Error);
    // The controller hangs up: no catalogue check and no restart follow.  The
    // adapter may still deliver the client's offline event of that hang-up.
    QTest::qWait(300);
    QVERIFY(h.connection().state() == KarConnection::Error || h.connection().state() == KarConnection::Offline);
    const QList<int> seen = states(state);
    QVERIFY(!seen.contains(KarConnection::Online));
    QCOMPARE(seen.count(KarConnection::Discovering), 1);
    // The client asks for the catalogue before the firmware report reaches
    // the controller; it never gets as far as subscribing.
    QVERIFY2(!sim.receivedLines().contains(QStringLiteral("subscribe")),
             qPrintable(sim.receivedLines().join(QLatin1Char(','))));
}

void TestKarConnection::notKaraokeShowsInformation()
{
    DevSimProcess sim;
    sim.setLogPath(m_dir.filePath("66.log"));
    QVERIFY(sim.start(QStringLiteral(VYN_DEVSIM_PATH), QStringLiteral("127.0.0.66"), m_catalogue,
                      {QStringLiteral("--not-karaoke")}));
    ControllerHarness h;
    QVERIFY(h.startAndWaitReady(QStringLiteral("127.0.0.66")));
    QSignalSpy errors(&h.connection(), &KarConnection::errorOccurred);
    QSignalSpy state(&h.connection(), &KarConnection::stateChanged);
    h.ctrl().playback()->play(5, 0, 0, 2, 0);
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.at(0).at(0).toString(),
             QStringLiteral("Please switch device to the Karaoke mode"));
    QCOMPARE(errors.at(0).at(1).value<MessageIcon>(), MessageIcon::Information);
    QCOMPARE(h.connection().state(), KarConnection::Ok);
    QCOMPARE(state.count(), 0);
}

void TestKarConnection::downloadErrorRestartsLater()
{
    // Another catalogue, so that it is downloaded; the device sends more
    // bytes than it announced, once.
    DevSimProcess sim;
    sim.setLogPath(m_dir.filePath("67.log"));
    QVERIFY(sim.start(QStringLiteral(VYN_DEVSIM_PATH), QStringLiteral("127.0.0.67"),
                      m_otherCatalogue, {QStringLiteral("--overrun"), QStringLiteral("100")}));
    ControllerHarness h;
    QCOMPARE(h.connection().restartDelay(), 5000);
    h.connection().setRestartDelay(400);
    QSignalSpy errors(&h.connection(), &KarConnection::errorOccurred);
    QSignalSpy state(&h.connection(), &KarConnection::stateChanged);
    QVERIFY(h.start(QStringLiteral("127.0.0.67")));
    QVERIFY(errors.wait(15000));
    QCOMPARE(errors.at(0).at(0).toString(),
             QStringLiteral("There was an error connecting to device:\n\nFailed to download "
                            "database\n\nThere will be an automatic attempt to reconnect.\n\n"
                            "Should the error persist, please contact technical support.\n\n"
                            "Error code: -105."));
    QCOMPARE(errors.at(0).at(1).value<MessageIcon>(), MessageIcon::Warning);
    QCOMPARE(h.connection().state(), KarConnection::Error);
    const int errorAt = state.count();

    // The restart comes after the delay, not at once, and this time the
    // download succeeds.
    QTest::qWait(200);
    QCOMPARE(h.connection().state(), KarConnection::Error);
    QTRY_COMPARE_WITH_TIMEOUT(h.connection().state(), KarConnection::Ok, 20000);
    QCOMPARE(state.at(errorAt).at(0).toInt(), int(KarConnection::Discovering));
    QCOMPARE(errors.count(), 1);
}

void TestKarConnection::droppedConnectionComesBackByItself()
{
    DevSimProcess sim;
    sim.setLogPath(m_dir.filePath("68.log"));
    QVERIFY(sim.start(QStringLiteral(VYN_DEVSIM_PATH), QStringLiteral("127.0.0.68"), m_catalogue));
    ControllerHarness h;
    QVERIFY(h.startAndWaitReady(QStringLiteral("127.0.0.68")));
    QSignalSpy errors(&h.connection(), &KarConnection::errorOccurred);
    QSignalSpy state(&h.connection(), &KarConnection::stateChanged);
    sim.control("drop");
    QTRY_VERIFY_WITH_TIMEOUT(state.count() > 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(h.connection().state(), KarConnection::Ok, 20000);
    QVERIFY(states(state).contains(KarConnection::Error));
    QCOMPARE(errors.count(), 0);
}

void TestKarConnection::restartRightAfterIndexBuild()
{
    // A catalogue of its own, so that the index is built on connecting.
    DevSimProcess sim;
    sim.setLogPath(m_dir.filePath("69.log"));
    QVERIFY(
        sim.start(QStringLiteral(VYN_DEVSIM_PATH), QStringLiteral("127.0.0.69"), m_thirdCatalogue));
    ControllerHarness h;
    QSignalSpy state(&h.connection(), &KarConnection::stateChanged);
    MediaDB* media = h.ctrl().songModel()->mediaDB();
    // The connection starts over between the end of the build and the
    // delayed save of its cache.
    int restartedAt = -1;
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(media, &MediaDB::completed, this, [&, once] {
        disconnect(*once);
        restartedAt = state.count();
        h.connection().restart();
    });
    QVERIFY(h.start(QStringLiteral("127.0.0.69")));
    QTRY_VERIFY_WITH_TIMEOUT(restartedAt >= 0, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(h.connection().state(), KarConnection::Ok, 20000);
    // Ready only once the new connection is online, never from the save
    // meant for the catalogue that was closed.
    const QList<int> after = states(state).mid(restartedAt);
    QCOMPARE(after.value(0), int(KarConnection::Discovering));
    const int online = after.indexOf(KarConnection::Online);
    QVERIFY(online > 0);
    QVERIFY(!after.mid(0, online).contains(KarConnection::Ok));
}

// The device drops the connection while the index of a large catalogue is
// being built, and serves a changed catalogue when the client comes back by
// itself.  The new catalogue arrives while the build still reads the old
// one: the program ends on the new catalogue with an index and a cache of
// its own, and no build error on the way.
void TestKarConnection::droppedDuringIndexBuildOfNewCatalogue()
{
    QTemporaryDir served;
    QVERIFY(served.isValid());
    const QString large = m_dir.filePath(QStringLiteral("large"));
    const QString changed = m_dir.filePath(QStringLiteral("changed"));
    QVERIFY(generateCatalogue(QStringLiteral(VYN_DEVSIM_PATH), large, 3000, 4));
    QVERIFY(generateCatalogue(QStringLiteral(VYN_DEVSIM_PATH), changed, 2500, 5));
    const QStringList names{QStringLiteral("content.db"), QStringLiteral("alternate.txt")};
    for (const QString& name : names)
        QVERIFY(QFile::copy(QDir(large).filePath(name), served.filePath(name)));
    DevSimProcess sim;
    sim.setLogPath(m_dir.filePath("70.log"));
    QVERIFY(
        sim.start(QStringLiteral(VYN_DEVSIM_PATH), QStringLiteral("127.0.0.70"), served.path()));

    ControllerHarness h;
    MediaDB* media = h.ctrl().songModel()->mediaDB();
    QSignalSpy buildErrors(media, &MediaDB::indexBuildError);
    QSignalSpy errors(&h.connection(), &KarConnection::errorOccurred);
    const QString local =
        QDir(ControllerHarness::dataFolder()).filePath(QStringLiteral("content.db"));
    // The first build stops at its 50th song until the catalogue file under
    // its name changes (a rename, or a rewrite in place), then goes on.
    std::atomic<bool> held{false};
    std::atomic<bool> once{false};
    media->setBuildStepHook([&](size_t position) {
        if (position != 50 || once.exchange(true))
            return;
        const QByteArray path = QFile::encodeName(local);
        struct stat before;
        if (stat(path.constData(), &before) != 0)
            return;
        held = true;
        for (int i = 0; i < 12000; ++i) {
            struct stat now;
            if (stat(path.constData(), &now) != 0 || now.st_ino != before.st_ino ||
                now.st_size != before.st_size)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    QVERIFY(h.start(QStringLiteral("127.0.0.70")));
    QTRY_VERIFY_WITH_TIMEOUT(held.load(), 60000);

    // The device's catalogue changes, and the connection drops.
    for (const QString& name : names) {
        const QString part = served.filePath(name + QStringLiteral(".new"));
        QVERIFY(QFile::copy(QDir(changed).filePath(name), part));
        QVERIFY(QFile::remove(served.filePath(name)));
        QVERIFY(QFile::rename(part, served.filePath(name)));
    }
    QVERIFY(sim.control("reload"));
    QVERIFY(sim.control("drop"));

    QTRY_VERIFY_WITH_TIMEOUT(
        h.connection().state() == KarConnection::Ok && media->ready() && media->count() == 2500, 120000);
    QCOMPARE(buildErrors.count(), 0);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(sim.receivedLines().count(QStringLiteral("dbsync")), 2);

    // The index searched is the new catalogue's, and so is the cache.
    const QByteArray cache =
        QFile::encodeName(QDir(ControllerHarness::dataFolder()).filePath("search.index"));
    const QByteArray alternatives = QFile::encodeName(
        QDir(ControllerHarness::dataFolder()).filePath(QStringLiteral("alternate.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromUtf8(cache)), 20000);
    vyn_media_db_t* fresh = vyn_db_open(QFile::encodeName(local).constData(), cache.constData(),
                                        alternatives.constData());
    QVERIFY(fresh);
    QCOMPARE(vyn_index_obsolete(fresh), 0);
    QCOMPARE(vyn_song_info_count(fresh), size_t(2500));
    const vyn_song_info_t* last = vyn_song_info_by_index(fresh, 2499);
    QVERIFY(last);
    const int number = last->num;
    vyn_db_close(fresh);
    MediaDB::QueryResult found =
        media->search(QByteArray::number(number).constData(), VYN_SEARCH_ALL);
    QVERIFY(found);
    bool listed = false;
    for (uint64_t i = 0; i < found->count; ++i)
        listed = listed || vyn_media_db_query_result_numbers(found.get())[i] == number;
    QVERIFY(listed);
}

void TestKarConnection::restartOrDropDuringCatalogueOpen_data()
{
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("address");
    QTest::newRow("restart") << false << QStringLiteral("127.0.0.131");
    QTest::newRow("dropped connection") << true << QStringLiteral("127.0.0.132");
}

// The catalogue opens on a thread of its own while the connection goes on.
// An open that outlives its connection hands nothing over: the lists take
// up only the catalogue that the next connection opens, and the program is
// ready only after that.
void TestKarConnection::restartOrDropDuringCatalogueOpen()
{
    QFETCH(bool, drop);
    QFETCH(QString, address);
    DevSimProcess sim;
    sim.setLogPath(m_dir.filePath(address + QStringLiteral(".log")));
    QVERIFY(sim.start(QStringLiteral(VYN_DEVSIM_PATH), address, m_catalogue));
    // A folder without a catalogue kept from before: the first open is the
    // one the connection asks for once online.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ControllerHarness h(folder.path());
    MediaDB* media = h.ctrl().songModel()->mediaDB();
    FirstOpenHold hold;
    hold.install(media);
    QSignalSpy state(&h.connection(), &KarConnection::stateChanged);
    QSignalSpy errors(&h.connection(), &KarConnection::errorOccurred);
    QSignalSpy opened(media, &MediaDB::opened);
    QVERIFY(h.start(address));
    QTRY_VERIFY_WITH_TIMEOUT(hold.held, 20000);
    QCOMPARE(h.connection().state(), KarConnection::Online);
    QVERIFY(media->isOpening());
    const int before = state.count();

    if (drop) {
        sim.control("drop");
        QTRY_VERIFY_WITH_TIMEOUT(h.connection().state() != KarConnection::Online, 10000);
        QVERIFY(!media->isOpening());
        hold.letGo = true;
    } else {
        // The restart waits for the open thread, which must not hold it.
        hold.letGo = true;
        h.connection().restart();
        QVERIFY(!media->isOpening());
    }
    QTRY_COMPARE_WITH_TIMEOUT(h.connection().state(), KarConnection::Ok, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(h.ctrl().songModel()->songNumbers().size(), 300, 10000);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(hold.opens.load(), 2);
    QCOMPARE(errors.count(), 0);
    const QList<int> after = states(state).mid(before);
    const int online = after.indexOf(KarConnection::Online);
    QVERIFY(online >= 0);
    QVERIFY(!after.mid(0, online).contains(KarConnection::Ok));
    QVERIFY(!after.mid(0, online).contains(KarConnection::DatabaseIndexing));
}

void TestKarConnection::keptCatalogueOpensBeforeTheDeviceAnswers_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("address");
    QTest::newRow("the device has the same catalogue") << false << QStringLiteral("127.0.0.133");
    QTest::newRow("the device has another catalogue") << true << QStringLiteral("127.0.0.134");
}

// The catalogue a connection left behind starts opening with the next
// start, before any device answers.  It is handed over once the device is
// online and has the same catalogue; a catalogue the device replaces is not,
// and the program ends on the device's one.
void TestKarConnection::keptCatalogueOpensBeforeTheDeviceAnswers()
{
    QFETCH(bool, changed);
    QFETCH(QString, address);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        DevSimProcess first;
        first.setLogPath(m_dir.filePath(address + QStringLiteral(".first.log")));
        QVERIFY(first.start(QStringLiteral(VYN_DEVSIM_PATH), address, m_catalogue));
        ControllerHarness h(folder.path());
        QVERIFY(h.startAndWaitReady(address));
    }

    ControllerHarness h(folder.path());
    MediaDB* media = h.ctrl().songModel()->mediaDB();
    FirstOpenHold hold;
    hold.install(media);
    QSignalSpy state(&h.connection(), &KarConnection::stateChanged);
    QSignalSpy errors(&h.connection(), &KarConnection::errorOccurred);
    QSignalSpy opened(media, &MediaDB::opened);
    // No device listens yet.
    QVERIFY(h.start(address));
    QTRY_VERIFY_WITH_TIMEOUT(hold.held, 20000);
    QVERIFY(h.connection().state() != KarConnection::Online
            && h.connection().state() != KarConnection::Ok);
    QVERIFY(!media->isOpening());
    QCOMPARE(media->count(), size_t(0));
    QCOMPARE(opened.count(), 0);
    hold.letGo = true;

    DevSimProcess sim;
    sim.setLogPath(m_dir.filePath(address + QStringLiteral(".log")));
    QVERIFY(sim.start(QStringLiteral(VYN_DEVSIM_PATH), address,
                      changed ? m_otherCatalogue : m_catalogue));
    QTRY_COMPARE_WITH_TIMEOUT(h.connection().state(), KarConnection::Ok, 30000);
    const int songs = changed ? 250 : 300;
    QCOMPARE(opened.count(), 1);
    QCOMPARE(media->count(), size_t(songs));
    QTRY_COMPARE_WITH_TIMEOUT(h.ctrl().songModel()->rowCount(), songs, 10000);
    QCOMPARE(hold.opens.load(), changed ? 2 : 1);
    QCOMPARE(errors.count(), 0);
    const QList<int> seen = states(state);
    QCOMPARE(seen.contains(KarConnection::DatabaseDownloading), changed);
    QCOMPARE(seen.contains(KarConnection::DatabaseIndexing), changed);
    QCOMPARE(sim.receivedLines().count(QStringLiteral("dbsync")), changed ? 1 : 0);
}

// The program decides the data folder once: a controller given another
// folder downloads the catalogue, builds the index cache and keeps its
// singers there, and writes nothing into the usual data folder.
void TestKarConnection::filesStayInTheGivenFolder()
{
    DevSimProcess sim;
    sim.setLogPath(m_dir.filePath("187.log"));
    QVERIFY(sim.start(QStringLiteral(VYN_DEVSIM_PATH), QStringLiteral("127.0.0.187"), m_catalogue));
    const QString own = m_dir.filePath(QStringLiteral("own data"));
    QVERIFY(QDir().mkpath(own));
    const QStringList usual = folderSnapshot(ControllerHarness::dataFolder());
    {
        ControllerHarness h(own);
        QVERIFY(h.startAndWaitReady(QStringLiteral("127.0.0.187")));
        QCOMPARE(h.ctrl().songModel()->rowCount(), 300);
        const QModelIndex first = h.ctrl().songModel()->index(0, 0);
        h.ctrl().singers()->noteAdded(first.data(SongModel::NumRole).toInt(),
                                      QStringLiteral("Anna"));
    }
    for (const char* name : {"content.db", "search.index", "singers.json", "ip.ini"})
        QVERIFY2(QFile::exists(QDir(own).filePath(QLatin1String(name))), name);
    QCOMPARE(folderSnapshot(ControllerHarness::dataFolder()), usual);
}

QTEST_MAIN(TestKarConnection)
#include "tst_karconnection.moc"
