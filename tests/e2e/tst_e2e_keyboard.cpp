// An evening by keyboard alone: the program on a virtual X server against
// the simulated device, driven with key events only (xdotool key and type,
// never the pointer).  A search, Down into the results, Tab to the key field
// of a song and Right to raise it, Return to queue the song with that key;
// two more songs queued; Alt+1 to the queue, Alt+Up to move a song one place
// up, Delete to remove one; Space to play the queue (the device is told to
// stop and play its first song), Space to pause and Space to resume.  The
// device's log must show each of these commands, in this order.
#include "programharness.h"

#include <QtTest>

namespace {

const int Songs = 2000;

} // namespace

class TestE2EKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void eveningByKeyboard();

private:
    bool keys(const QStringList& names);
    bool waitForTitle(const QString& title, int timeoutMs);
    // What the device was told to do, one command after the other, joined
    // with "|"; a queued song with its number and key.
    QByteArray deviceCommands() const;

    ProgramHarness m_run{QStringLiteral("127.0.0.152")};
};

void TestE2EKeyboard::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(VYN_MANAGER_PATH)));
    QString reason;
    bool skip = false;
    if (!m_run.setUp(Songs, &reason, &skip)) {
        if (skip)
            QSKIP(qPrintable(reason));
        QFAIL(qPrintable(reason));
    }
    QVERIFY(m_run.newDataFolder());
}

void TestE2EKeyboard::cleanup()
{
    m_run.tearDown();
}

// One key after the other, with a pause between them so that the scene can
// move the focus and load a row's fields.
bool TestE2EKeyboard::keys(const QStringList& names)
{
    for (const QString& name : names) {
        if (!m_run.xdotool({QStringLiteral("key"), name}))
            return false;
        QTest::qWait(250);
    }
    return true;
}

bool TestE2EKeyboard::waitForTitle(const QString& title, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_run.watch()->title() == title; }, timeoutMs);
}

QByteArray TestE2EKeyboard::deviceCommands() const
{
    static const QSet<QByteArray> doing = {"player-play",    "player-stop",      "player-pause",
                                           "reserve-add",    "reserve-priority", "reserve-move",
                                           "reserve-delete", "reserve-clear"};
    QList<QByteArray> commands;
    for (const QByteArray& line : m_run.deviceLog()) {
        const QList<QByteArray> words = line.split(' ');
        const QByteArray word = words.value(0);
        if (!doing.contains(word))
            continue;
        commands.append(word == "reserve-add" ? words.mid(0, 3).join(' ') : word);
    }
    return commands.join('|');
}

void TestE2EKeyboard::eveningByKeyboard()
{
    const QString ready = ProgramHarness::ReadyTitle;
    QVERIFY(m_run.startDevice({}));
    // The probe only reads the scene (a row's key); every action is a key.
    m_run.useSceneProbe();
    m_run.startProgram();
    QVERIFY2(QTest::qWaitFor([&] { return m_run.watch()->title() == ready; },
                             ProgramHarness::PatienceMs) &&
                 QTest::qWaitFor([&] { return m_run.search(QStringLiteral("love")); }, 30000),
             qPrintable(m_run.watch()->titleTexts().join(QStringLiteral(" | "))));

    // Into the results, the second row; Tab past the row's play and add
    // buttons, the singer field and the tempo field to the key field, one
    // step up; back to the row (Alt+2) and Return queues it with that key.
    QVERIFY(keys({QStringLiteral("Down"), QStringLiteral("Down")}));
    QTest::qWait(500); // the row's fields load
    bool known = false;
    const int key =
        m_run.itemProperty(QStringLiteral("filter/songRow"), QStringLiteral("item.key"), 1)
            .toInt(&known);
    QVERIFY(known);
    QVERIFY(keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                  QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Right"),
                  QStringLiteral("alt+2"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_run.deviceLines("reserve-add"), 1, 10000);
    // Two more, as they come.
    QVERIFY(keys({QStringLiteral("Down"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_run.deviceLines("reserve-add"), 2, 10000);
    QVERIFY(keys({QStringLiteral("Down"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_run.deviceLines("reserve-add"), 3, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_run.programLog().contains("reserve list updated:  3 items"), 10000);

    // The queue: the second song one place up, then the (new) second one
    // removed.
    QVERIFY(keys({QStringLiteral("alt+1"), QStringLiteral("Down"), QStringLiteral("alt+Up")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_run.deviceLines("reserve-move"), 1, 10000);
    QVERIFY(keys({QStringLiteral("Down"), QStringLiteral("Delete")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_run.deviceLines("reserve-delete"), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_run.programLog().contains("reserve list updated:  2 items"), 10000);

    // Space plays the queue, pauses, resumes.
    QVERIFY(keys({QStringLiteral("space")}));
    QVERIFY2(waitForTitle(ready + QStringLiteral(" (Playing)"), 10000),
             qPrintable(m_run.watch()->title()));
    QVERIFY(keys({QStringLiteral("space")}));
    QVERIFY2(waitForTitle(ready + QStringLiteral(" (Paused)"), 10000),
             qPrintable(m_run.watch()->title()));
    QVERIFY(keys({QStringLiteral("space")}));
    QVERIFY2(waitForTitle(ready + QStringLiteral(" (Playing)"), 10000),
             qPrintable(m_run.watch()->title()));

    // Every step reached the device, once, in order; the first song with
    // its key a step up.
    const QList<QByteArray> commands = deviceCommands().split('|');
    QCOMPARE(commands.value(0).split(' ').value(0), QByteArray("reserve-add"));
    QCOMPARE(commands.value(0).split(' ').value(2), QByteArray::number(key + 1));
    QCOMPARE(commands.value(1).split(' ').value(0), QByteArray("reserve-add"));
    QCOMPARE(commands.value(2).split(' ').value(0), QByteArray("reserve-add"));
    QCOMPARE(commands.mid(3).join('|'),
             QByteArray(
                 "reserve-move|reserve-delete|player-stop|player-play|player-pause|player-pause"));
    QCOMPARE(commands.size(), 9);
}

QTEST_GUILESS_MAIN(TestE2EKeyboard)
#include "tst_e2e_keyboard.moc"
