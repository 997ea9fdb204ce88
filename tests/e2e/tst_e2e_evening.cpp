// Evenings with the program on a virtual X server against the simulated
// device, driven with the keyboard and the pointer as a user would.
//
// The scripted evening: a search, a song played with a double click, songs
// queued with a double click and by dragging, the key of a queued song
// stepped and the song moved up, the next song played from the reserve
// list, a favourite, a comment, a song black-listed; then the window is
// closed, the device's log read, and a second start checked for the index
// cache, the favourite, the comment and the settings.
//
// The queued song follows: on a device whose songs last seconds, a song
// played at once by keyboard (Ctrl+Return), another queued while it plays
// (Return): both are sung to the end and the window gets its plain title
// back.
//
// A second remote: vynctl edits the queue and the black list of the
// same device while the window does; every change of both stays on the
// device, the window shows the device's lists, and the window sends only
// moves between neighbours and black list changes, never a whole list.
#include "programharness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

const int Songs = 2000;
// One song second lasts 20 ms: the generated songs run 3 to 7 s.
const QString TimeScale = QStringLiteral("0.02");

} // namespace

class TestE2EEvening : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scriptedEvening();
    void queuedSongFollows();
    void secondRemote();

private:
    bool chooseFirstFound(const QString& text, const QString& key);
    bool waitForTitle(const QString& title, int timeoutMs);
    // Ready, with the title the player's state gives.
    bool waitForReady(const QString& title);
    bool waitForCount(const QString& name, int count, int timeoutMs = 5000);
    // The n-th search result's song as the device hears it: number, key,
    // tempo and melody.
    QByteArray resultParameters(int n);
    QByteArray resultNumber(int n);
    // What the device was told to do, one command after the other, joined
    // with "|".
    QByteArray deviceCommands() const;
    // The second remote's command; true when it ends well.
    bool remote(const QStringList& args, QByteArray* out = nullptr);
    // The numbers of the record of that kind that the second remote prints
    // for the command; "?" when it printed none.
    QList<QByteArray> remoteNumbers(const QStringList& args, const QString& kind);
    // The song numbers of the rows of that list in the window.
    QList<QByteArray> rows(const QString& name);

    ProgramHarness m_run{QStringLiteral("127.0.0.151")};
};

void TestE2EEvening::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(VYN_MANAGER_PATH)));
    QString reason;
    bool skip = false;
    if (!m_run.setUp(Songs, &reason, &skip)) {
        if (skip)
            QSKIP(qPrintable(reason));
        QFAIL(qPrintable(reason));
    }
}

void TestE2EEvening::init()
{
    QVERIFY(m_run.newDataFolder());
}

void TestE2EEvening::cleanup()
{
    m_run.tearDown();
}

// Search, go to the first song found with Down and choose it: Return
// queues it, Ctrl+Return plays it at once.
bool TestE2EEvening::chooseFirstFound(const QString& text, const QString& key)
{
    return m_run.search(text) && m_run.xdotool({QStringLiteral("key"), QStringLiteral("Down"), key});
}

bool TestE2EEvening::waitForTitle(const QString& title, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_run.watch()->title() == title; }, timeoutMs);
}

bool TestE2EEvening::waitForReady(const QString& title)
{
    // The window opens with the plain title as well: ready is the title
    // once a search finds something.
    return QTest::qWaitFor([&] { return m_run.watch()->title() == title; },
                           ProgramHarness::PatienceMs) &&
           QTest::qWaitFor([&] { return m_run.search(QStringLiteral("love")); }, 30000);
}

bool TestE2EEvening::waitForCount(const QString& name, int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_run.itemCount(name) == count; }, timeoutMs);
}

QByteArray TestE2EEvening::resultNumber(int n)
{
    return m_run.itemProperty(QStringLiteral("filter/songRow"), QStringLiteral("item.num"), n)
        .toUtf8();
}

QByteArray TestE2EEvening::resultParameters(int n)
{
    QByteArray words = resultNumber(n);
    for (const char* name : {"item.key", "item.tempo", "item.melody"})
        words +=
            ' ' +
            m_run.itemProperty(QStringLiteral("filter/songRow"), QLatin1String(name), n).toUtf8();
    return words;
}

// What the device was told to do, in order, without the questions the
// program asks it and the catalogue synchronisation; the parameters after
// the melody level are left out.
QByteArray TestE2EEvening::deviceCommands() const
{
    static const QSet<QByteArray> doing = {"player-play",     "player-stop",     "player-pause",
                                           "player-modify",   "reserve-add",     "reserve-priority",
                                           "reserve-modify",  "reserve-move",    "reserve-delete",
                                           "reserve-clear",   "blacklist-add",   "blacklist-remove",
                                           "blacklist-clear", "blacklist-enable"};
    QList<QByteArray> commands;
    for (const QByteArray& line : m_run.deviceLog()) {
        const QList<QByteArray> words = line.split(' ');
        if (!doing.contains(words.value(0)))
            continue;
        const QByteArray word = words.value(0);
        const bool songParameters =
            word == "player-play" || word == "reserve-add" || word == "reserve-priority";
        commands.append(songParameters ? words.mid(0, 5).join(' ') : line);
    }
    return commands.join('|');
}

bool TestE2EEvening::remote(const QStringList& args, QByteArray* out)
{
    QByteArray printed;
    const int exitCode = m_run.remote(args, &printed);
    if (out)
        *out = printed;
    if (exitCode != 0)
        qWarning("vynctl %s: exit code %d, %s", qPrintable(args.join(QLatin1Char(' '))), exitCode,
                 printed.constData());
    return exitCode == 0;
}

QList<QByteArray> TestE2EEvening::remoteNumbers(const QStringList& args, const QString& kind)
{
    QByteArray printed;
    if (!remote(args, &printed))
        return {"?"};
    for (const QByteArray& line : printed.split('\n')) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.value(QStringLiteral("kind")).toString() != kind)
            continue;
        QList<QByteArray> numbers;
        for (const QJsonValue& v : record.value(QStringLiteral("numbers")).toArray())
            numbers.append(QByteArray::number(v.toInt()));
        for (const QJsonValue& v : record.value(QStringLiteral("entries")).toArray())
            numbers.append(QByteArray::number(v.toObject().value(QStringLiteral("num")).toInt()));
        return numbers;
    }
    return {"?"};
}

QList<QByteArray> TestE2EEvening::rows(const QString& name)
{
    QList<QByteArray> numbers;
    const int count = m_run.itemCount(name);
    for (int i = 0; i < count; ++i)
        numbers.append(m_run.itemProperty(name, QStringLiteral("item.num"), i).toUtf8());
    return numbers;
}

void TestE2EEvening::scriptedEvening()
{
    const QString ready = ProgramHarness::ReadyTitle;
    const QString playing = ready + QStringLiteral(" (Playing)");
    QVERIFY(m_run.startDevice({}));
    // A window as large as the screen allows: the comments column shows.
    {
        QSettings ini(m_run.dataFolder() + QStringLiteral("/ip.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("main/geometry"), QRect(0, 0, 1280, 960));
    }
    m_run.useSceneProbe();
    m_run.startProgram();
    QVERIFY2(waitForReady(ready),
             qPrintable(m_run.watch()->titleTexts().join(QStringLiteral(" | "))));
    QVERIFY(m_run.itemCount(QStringLiteral("filter/songRow")) >= 6);
    const QByteArray first = resultParameters(0);
    const QByteArray second = resultParameters(1);
    const QByteArray third = resultParameters(2);

    // Nothing plays: a double click plays the song.
    QVERIFY(m_run.click(QStringLiteral("filter/songRow"), 0, 2));
    QVERIFY2(waitForTitle(playing, 5000), qPrintable(m_run.watch()->title()));
    // A song played: a double click puts the next one first in the queue,
    // and one dragged below the queue goes to its end.
    QVERIFY(m_run.click(QStringLiteral("filter/songRow"), 1, 2));
    QVERIFY(waitForCount(QStringLiteral("queue/queueRow"), 1));
    QVERIFY(m_run.drag(QStringLiteral("filter/songRow"), 2, QStringLiteral("queue/queueList")));
    QVERIFY(waitForCount(QStringLiteral("queue/queueRow"), 2));

    // The dragged song, selected: its key a step up, then one place up.
    QVERIFY(m_run.click(QStringLiteral("queue/queueRow"), 1));
    QVERIFY(QTest::qWaitFor(
        [&] { return m_run.itemCount(QStringLiteral("queue/keyField/plusButton")) == 1; }, 5000));
    QVERIFY(m_run.click(QStringLiteral("queue/keyField/plusButton")));
    QTRY_COMPARE_WITH_TIMEOUT(m_run.deviceLines("reserve-modify"), 1, 5000);
    QVERIFY(m_run.click(QStringLiteral("queue/upButton")));
    QTRY_COMPARE_WITH_TIMEOUT(m_run.deviceLines("reserve-move"), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_run.itemProperty(QStringLiteral("queue/queueRow"), QStringLiteral("item.num"), 0)
            .toUtf8(),
        third.split(' ').value(0), 5000);

    // Next: the device plays the first song of the queue.
    QVERIFY(m_run.click(QStringLiteral("player/nextButton")));
    QVERIFY(waitForCount(QStringLiteral("queue/queueRow"), 1));
    QCOMPARE(m_run.itemProperty(QStringLiteral("queue/queueRow"), QStringLiteral("item.num"), 0)
                 .toUtf8(),
             second.split(' ').value(0));

    // A listener of the evening and a favourite of hers.
    QVERIFY(m_run.click(QStringLiteral("favourite/addButton")));
    QVERIFY(QTest::qWaitFor([&] { return m_run.watch()->boxVisible(); }, 5000));
    QVERIFY(m_run.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                           QStringLiteral("Anna (alto)")}));
    QVERIFY(m_run.xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY(waitForCount(QStringLiteral("favourite/userRow"), 1));
    QVERIFY(m_run.click(QStringLiteral("favourite/userRow"), 0, 2));
    QVERIFY(m_run.click(QStringLiteral("filter/songRow"), 3));
    QVERIFY(QTest::qWaitFor(
        [&] { return m_run.itemCount(QStringLiteral("filter/favouriteButton")) == 1; }, 5000));
    const QByteArray favourite = resultNumber(3);
    QVERIFY(m_run.click(QStringLiteral("filter/favouriteButton")));
    QVERIFY(waitForCount(QStringLiteral("favourite/favouriteRow"), 1));

    // A comment on the same song.
    QVERIFY(m_run.click(QStringLiteral("filter/editButton")));
    QVERIFY(waitForCount(QStringLiteral("filter/commentField"), 1));
    QVERIFY(m_run.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                           QStringLiteral("sings it in G")}));
    QVERIFY(m_run.xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_run.itemProperty(QStringLiteral("filter/commentText"), QStringLiteral("text"), 3),
        QStringLiteral("sings it in G"), 5000);

    // The black list opened and a song dragged onto it.
    QVERIFY(m_run.click(QStringLiteral("blacklist/headerButton")));
    QVERIFY(QTest::qWaitFor(
        [&] { return !m_run.itemRect(QStringLiteral("blacklist/blackListView")).isEmpty(); },
        5000));
    const QByteArray banned = resultNumber(4);
    QVERIFY(
        m_run.drag(QStringLiteral("filter/songRow"), 4, QStringLiteral("blacklist/blackListView")));
    QVERIFY(waitForCount(QStringLiteral("blacklist/blackRow"), 1));

    const QByteArray expected =
        QList<QByteArray>{
            "player-play " + first,
            "reserve-priority " + second,
            "reserve-add " + third,
            "reserve-modify 1 key 1",
            "reserve-move 1 0",
            "player-stop",
            "player-play",
            // The device gets the change, not the whole list.
            "blacklist-add " + banned,
        }
            .join('|');
    QCOMPARE(deviceCommands(), expected);
    // The name dialog was the only window besides the main one: no message.
    QCOMPARE(m_run.watch()->boxesShown(), 1);
    QVERIFY2(!m_run.programLog().contains("message box:"), m_run.programLog().constData());

    // The evening ends with the window closed.
    const int exitCode = m_run.closeProgram();
    QVERIFY2(exitCode == 0, m_run.programLog().right(6000).constData());
    QCOMPARE(deviceCommands(), expected);

    // The second start loads the index from its cache: no download, no
    // build; the favourite, the comment and the open black list are back.
    // The device still plays the song of the first run.
    m_run.startProgram();
    QVERIFY2(waitForReady(playing),
             qPrintable(m_run.watch()->titleTexts().join(QStringLiteral(" | "))));
    QCOMPARE(m_run.deviceLines("dbsync"), 1);
    QVERIFY(!m_run.programLog().contains("mediadb ready"));
    QVERIFY(
        !m_run.watch()->titleTexts().join(QLatin1Char('|')).contains(QStringLiteral("indexing")));
    QVERIFY(waitForCount(QStringLiteral("favourite/userRow"), 1));
    QVERIFY(m_run.click(QStringLiteral("favourite/userRow"), 0, 2));
    QVERIFY(waitForCount(QStringLiteral("favourite/favouriteRow"), 1));
    QVERIFY(waitForCount(QStringLiteral("blacklist/blackRow"), 1));
    QVERIFY(m_run.search(QString::fromUtf8(favourite)));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_run.itemProperty(QStringLiteral("filter/commentText"), QStringLiteral("text"), 0),
        QStringLiteral("sings it in G"), 5000);
    QCOMPARE(m_run.closeProgram(), 0);
    QCOMPARE(deviceCommands(), expected);
}

void TestE2EEvening::queuedSongFollows()
{
    const QString ready = ProgramHarness::ReadyTitle;
    const QString playing = ready + QStringLiteral(" (Playing)");
    QVERIFY(m_run.startDevice({QStringLiteral("--time-scale"), TimeScale,
                               QStringLiteral("--state-interval"), QStringLiteral("100")}));
    m_run.startProgram();
    // Ready after the download and the index build.
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return m_run.watch()->titles().size() >= 2 && m_run.watch()->title() == ready; },
            ProgramHarness::PatienceMs),
        qPrintable(m_run.watch()->titleTexts().join(QStringLiteral(" | "))));

    // Nothing plays: the chosen song starts at once.
    QVERIFY(chooseFirstFound(QStringLiteral("love"), QStringLiteral("ctrl+Return")));
    QTRY_COMPARE_WITH_TIMEOUT(m_run.deviceLines("player-play"), 1, 5000);
    QVERIFY2(waitForTitle(playing, 5000), qPrintable(m_run.watch()->title()));

    // A song queued while one plays waits, it is not started.
    QVERIFY(chooseFirstFound(QStringLiteral("moon"), QStringLiteral("Return")));
    QTRY_COMPARE_WITH_TIMEOUT(m_run.deviceLines("reserve-add"), 1, 5000);
    QCOMPARE(m_run.deviceLines("player-play"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_run.programLog().contains("reserve list updated:  1 items"), 5000);

    // The first song ends, the queued one follows and empties the list; when
    // it ends too, nothing plays and the title is plain again.
    QTRY_VERIFY_WITH_TIMEOUT(m_run.programLog().indexOf("reserve list updated:  0 items",
                                                        m_run.programLog().indexOf("1 items")) > 0,
                             20000);
    // Between the two songs the device may report a moment of stillness.
    QVERIFY2(waitForTitle(playing, 5000),
             qPrintable(m_run.watch()->titleTexts().join(QStringLiteral(" | "))));
    QVERIFY2(waitForTitle(ready, 20000),
             qPrintable(m_run.watch()->titleTexts().join(QStringLiteral(" | "))));
    QCOMPARE(m_run.watch()->boxesShown(), 0);
    QCOMPARE(m_run.program()->state(), QProcess::Running);

    // The evening ends with the window closed.
    const int exitCode = m_run.closeProgram();
    QVERIFY2(exitCode == 0, m_run.programLog().right(6000).constData());
    QVERIFY(m_run.programLog().contains("Exiting from main"));
}

void TestE2EEvening::secondRemote()
{
    const QString ready = ProgramHarness::ReadyTitle;
    QVERIFY(m_run.startDevice({}));
    {
        QSettings ini(m_run.dataFolder() + QStringLiteral("/ip.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("main/geometry"), QRect(0, 0, 1280, 960));
    }
    m_run.useSceneProbe();
    m_run.startProgram();
    QVERIFY2(waitForReady(ready),
             qPrintable(m_run.watch()->titleTexts().join(QStringLiteral(" | "))));
    QVERIFY(m_run.itemCount(QStringLiteral("filter/songRow")) >= 8);
    QList<QByteArray> song;
    for (int i = 0; i < 8; ++i)
        song.append(resultNumber(i));
    // The other remote fetches its own copy of the catalogue first.
    QVERIFY(remote({QStringLiteral("status")}));
    const int timeout = 30000;
    const QString queueRow = QStringLiteral("queue/queueRow");

    // The queue: two songs dragged below it from the window, one added by
    // the other remote.
    QVERIFY(m_run.drag(QStringLiteral("filter/songRow"), 0, QStringLiteral("queue/queueList")));
    QVERIFY(waitForCount(queueRow, 1, timeout));
    QVERIFY(m_run.drag(QStringLiteral("filter/songRow"), 1, QStringLiteral("queue/queueList")));
    QVERIFY(waitForCount(queueRow, 2, timeout));
    QVERIFY(remote({QStringLiteral("reserve"), QString::fromUtf8(song[6])}));
    QTRY_COMPARE_WITH_TIMEOUT(rows(queueRow), (QList<QByteArray>{song[0], song[1], song[6]}),
                              timeout);
    // The window moves the other remote's song up a row; the other remote
    // moves the first song to the end.
    QVERIFY(m_run.click(queueRow, 2));
    QVERIFY(QTest::qWaitFor([&] { return m_run.itemCount(QStringLiteral("queue/upButton")) == 1; },
                            timeout));
    QVERIFY(m_run.click(QStringLiteral("queue/upButton")));
    QTRY_COMPARE_WITH_TIMEOUT(rows(queueRow), (QList<QByteArray>{song[0], song[6], song[1]}),
                              timeout);
    QVERIFY(remote({QStringLiteral("move"), QStringLiteral("0"), QStringLiteral("2")}));
    QTRY_COMPARE_WITH_TIMEOUT(rows(queueRow), (QList<QByteArray>{song[6], song[1], song[0]}),
                              timeout);
    // A song dropped among the rows goes where the window drops it, queued
    // and walked there from the end; the other remote puts one first.
    QVERIFY(m_run.drag(QStringLiteral("filter/songRow"), 2, queueRow, 0));
    QVERIFY2(QTest::qWaitFor([&] { return rows(queueRow).size() == 4; }, timeout),
             (rows(queueRow).join(' ') + " after " + deviceCommands()).constData());
    QList<QByteArray> queue = rows(queueRow);
    const int dropped = queue.indexOf(song[2]);
    QVERIFY2(dropped >= 0 && dropped < 3, queue.join(' ').constData());
    QCOMPARE(queue.mid(0, dropped) + queue.mid(dropped + 1),
             (QList<QByteArray>{song[6], song[1], song[0]}));
    QVERIFY(remote(
        {QStringLiteral("reserve"), QString::fromUtf8(song[7]), QStringLiteral("--priority")}));
    queue.prepend(song[7]);
    QTRY_COMPARE_WITH_TIMEOUT(rows(queueRow), queue, timeout);
    QCOMPARE(remoteNumbers({QStringLiteral("queue")}, QStringLiteral("reserve-list")), queue);

    // The black list: a song dragged onto it from the window, two listed by
    // the other remote, which then takes the window's song off; the window
    // lists one more.
    const QString blackRow = QStringLiteral("blacklist/blackRow");
    QVERIFY(m_run.click(QStringLiteral("blacklist/headerButton")));
    QVERIFY(QTest::qWaitFor(
        [&] { return !m_run.itemRect(QStringLiteral("blacklist/blackListView")).isEmpty(); },
        timeout));
    const QByteArray banned = resultNumber(3);
    QVERIFY(
        m_run.drag(QStringLiteral("filter/songRow"), 3, QStringLiteral("blacklist/blackListView")));
    QVERIFY(waitForCount(blackRow, 1, timeout));
    QVERIFY(remote({QStringLiteral("blacklist"), QStringLiteral("add"), QString::fromUtf8(song[4]),
                    QString::fromUtf8(song[5])}));
    QVERIFY(waitForCount(blackRow, 3, timeout));
    QVERIFY(
        remote({QStringLiteral("blacklist"), QStringLiteral("remove"), QString::fromUtf8(banned)}));
    QVERIFY(waitForCount(blackRow, 2, timeout));
    QVERIFY(m_run.search(QStringLiteral("love")));
    // The first song found that is not listed already.
    int pick = 0;
    while (pick < 3 && (resultNumber(pick) == song[4] || resultNumber(pick) == song[5]))
        ++pick;
    const QByteArray alsoBanned = resultNumber(pick);
    QVERIFY(!alsoBanned.isEmpty());
    QVERIFY(m_run.drag(QStringLiteral("filter/songRow"), pick,
                       QStringLiteral("blacklist/blackListView")));
    QVERIFY(waitForCount(blackRow, 3, timeout));
    QList<QByteArray> listed =
        remoteNumbers({QStringLiteral("blacklist")}, QStringLiteral("blacklist"));
    std::sort(listed.begin(), listed.end());
    QList<QByteArray> expected{song[4], song[5], alsoBanned};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(listed, expected);
    QCOMPARE(m_run.itemCount(blackRow), 3);

    // The window sent changes only: no black list wiped, no move across
    // rows.
    const QByteArray commands = deviceCommands();
    QVERIFY2(!commands.contains("blacklist-clear"), commands.constData());
    for (const QByteArray& command : commands.split('|')) {
        const QList<QByteArray> words = command.split(' ');
        if (words.value(0) == "reserve-move")
            QVERIFY2(std::abs(words.value(1).toInt() - words.value(2).toInt()) == 1,
                     command.constData());
    }
    QCOMPARE(m_run.watch()->boxesShown(), 0);
    const int exitCode = m_run.closeProgram();
    QVERIFY2(exitCode == 0, m_run.programLog().right(6000).constData());
}

QTEST_GUILESS_MAIN(TestE2EEvening)
#include "tst_e2e_evening.moc"
