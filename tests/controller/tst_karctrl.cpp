// The controller's root and the texts and decisions of its parts that need
// no device: state names, error texts, the reaction to each device error,
// the newest-month text, the comments import, settings read at start, the
// preferences reaching the lists, the questions and the window title.
#include "controllerharness.h"
#include "karconnection.h"
#include "errormessage.h"
#include "karblacklist.h"
#include "kardialogs.h"
#include "karqueue.h"
#include "karsearch.h"
#include "karsingers.h"
#include "karstatistics.h"
#include "devicechoice.h"
#include "queuemodel.h"
#include "queueundo.h"
#include "songmodel.h"
#include "vyndevicecontrol.h"

#include <QFile>
#include <QMetaMethod>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString Persist =
    QStringLiteral("\nShould the error persist, please contact technical support.");

} // namespace

// Each slot that needs a controller builds its own ControllerHarness, so no controller state
// carries from one test to the next; the pure text helpers are called with no harness at all.
class TestKarCtrl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stateNames_data();
    void stateNames();
    void formatErrorMessage_data();
    void formatErrorMessage();
    void firmwareTooOldText_data();
    void firmwareTooOldText();
    void reactionToDeviceErrors_data();
    void reactionToDeviceErrors();
    void lastSongDateText_data();
    void lastSongDateText();
    void commentsImport_data();
    void commentsImport();
    void startReadsSettings();
    void startFallsBackToDefaultAddress();
    void setKarIpIgnoresInvalidAndUnchanged();
    void preferencesAlwaysWriteAndEmit();
    void capitalizeReachesTheListsWithoutScene_data();
    void capitalizeReachesTheListsWithoutScene();
    void questionsGoToTheDialogs();
    void windowTitleFollowsTheLastChange();
    void sceneReachesCallsAndParts();
    void rootRelaysNoPart();
    void everyPropertyOfTheRootAndItsPartsReads();
};

void TestKarCtrl::initTestCase()
{
    // Runs once before any test; if the process setup fails, the whole run stops here instead of
    // every test failing on its own.
    QVERIFY(ControllerHarness::setUpProcess());
}

// Pairs each State value 0 to 7 with its display name; values outside that range, above or below,
// must give an empty name.
void TestKarCtrl::stateNames_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::newRow("discovering") << 0 << "Discovering";
    QTest::newRow("connecting") << 1 << "Connecting";
    QTest::newRow("online") << 2 << "Connected";
    QTest::newRow("offline") << 3 << "Disconnected";
    QTest::newRow("error") << 4 << "Error";
    QTest::newRow("downloading") << 5 << "Database downloading";
    QTest::newRow("indexing") << 6 << "Database indexing";
    QTest::newRow("ok") << 7 << "Ready";
    QTest::newRow("out of range") << 8 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestKarCtrl::stateNames()
{
    QFETCH(int, state);
    QFETCH(QString, name);
    ControllerHarness h;
    // A fresh connection starts Offline (3), so setting Offline again must not emit stateChanged,
    // while every other value, including 8 and -1, differs and emits once.
    QCOMPARE(h.connection().state(), KarConnection::Offline);
    QSignalSpy spy(&h.connection(), &KarConnection::stateChanged);
    // The cast accepts any int, so the out-of-range rows store a value the enum does not name;
    // stateName still has to answer for it.
    h.connection().setState(KarConnection::State(state));
    QCOMPARE(spy.count(), state == KarConnection::Offline ? 0 : 1);
    QCOMPARE(h.connection().stateName(), name);
}

// Code 0 means no code line at all; any other code, positive or negative, adds a blank line and
// then "Error code: N.". An empty message leaves the text starting with the newline of Persist.
void TestKarCtrl::formatErrorMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no code") << "Oops." << 0 << "Oops." + Persist;
    QTest::newRow("program code") << "Oops." << 112 << "Oops." + Persist + "\n\nError code: 112.";
    QTest::newRow("client code") << "x" << -105 << "x" + Persist + "\n\nError code: -105.";
    QTest::newRow("empty message") << "" << 110 << Persist + "\n\nError code: 110.";
}

void TestKarCtrl::formatErrorMessage()
{
    QFETCH(QString, message);
    QFETCH(int, code);
    QFETCH(QString, expected);
    // The global qualifier picks the free function rather than this test slot of the same name.
    QCOMPARE(::formatErrorMessage(message, code), expected);
}

// Minor is padded to two digits and patch to three, e.g. 3, 2, 5 gives 3.02.005; wider numbers are
// printed in full, so 12, 345, 6789 gives 12.345.6789 with nothing cut.
void TestKarCtrl::firmwareTooOldText_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    QTest::addColumn<QString>("version");
    QTest::newRow("3.2.5") << 3 << 2 << 5 << "3.02.005";
    QTest::newRow("3.3.30") << 3 << 3 << 30 << "3.03.030";
    QTest::newRow("wide numbers") << 12 << 345 << 6789 << "12.345.6789";
}

void TestKarCtrl::firmwareTooOldText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(QString, version);
    // The required version and the trailing 116 are fixed in the text whatever version the device
    // reports.
    QCOMPARE(KarConnection::firmwareTooOldMessage(major, minor, patch),
             "Karaoke device you are trying to connect to has obsolete firmware version " +
                 version +
                 ".\nIn order to connect to that device please consider firmware upgrade to "
                 "version 3.03.031 or higher (116).");
}

// Each row gives the error kind, its code, whether the connection enters Error, the message shown
// (empty means none), its icon and whether the connection restarts.
void TestKarCtrl::reactionToDeviceErrors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("entersError");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("restarts");

    // %1 takes the description that VynDeviceControl gives the error; Persist and the code line
    // follow, in the same order formatErrorMessage uses.
    const QString reconnect = QStringLiteral(
        "There was an error connecting to device:\n\n%1\n\nThere will be an automatic attempt "
        "to reconnect.\n");
    // Builds the expected text for the kinds that warn and reconnect; e.g. ("Failed to download
    // database", -105) gives the reconnect text with that description, then Persist, then "Error
    // code: -105.".
    const auto recoverable = [&](const char* description, int code) {
        return reconnect.arg(QLatin1String(description)) + Persist +
               QStringLiteral("\n\nError code: %1.").arg(code);
    };

    // NoError and OtherError neither enter Error, nor show anything, nor restart; ConnectionError
    // enters Error but shows no message and does not restart.
    QTest::newRow("no error") << int(VynDeviceControl::NoError) << 0 << false << "" << 0 << false;
    QTest::newRow("connection") << int(VynDeviceControl::ConnectionError) << -102 << true << "" << 0
                                << false;
    // Among these rows only this kind uses the Critical icon and has no code line; it enters Error
    // and does not restart.
    QTest::newRow("firmware version")
        << int(VynDeviceControl::FirmwareVersionError) << -107 << true
        << "Karaoke device you are trying to connect to has obsolete firmware version (2.xx). "
           "You can use VYN Manager 2 to connect to that device.\n\nIn order to update device "
           "firmware and use VYN Manager 3 you will need to replace hard drive in karaoke "
           "device.\nFor more details please consult with Orlenta regional representative."
        << int(MessageIcon::Critical) << false;
    QTest::newRow("firmware info")
        << int(VynDeviceControl::FirmwareInfoError) << -108 << true
        << recoverable("Failed to request firmware version information", -108)
        << int(MessageIcon::Warning) << true;
    QTest::newRow("database request")
        << int(VynDeviceControl::DatabaseRequestError) << -103 << true
        << recoverable("Failed to request database", -103) << int(MessageIcon::Warning) << true;
    QTest::newRow("database sync")
        << int(VynDeviceControl::DatabaseSyncError) << -104 << true
        << recoverable("Failed to synchronize database", -104) << int(MessageIcon::Warning) << true;
    QTest::newRow("database download")
        << int(VynDeviceControl::DatabaseDownloadError) << -105 << true
        << recoverable("Failed to download database", -105) << int(MessageIcon::Warning) << true;
    // Karaoke mode only informs: the state is kept and nothing restarts.
    QTest::newRow("karaoke mode") << int(VynDeviceControl::KaraokeModeError) << -111 << false
                                  << "Please switch device to the Karaoke mode"
                                  << int(MessageIcon::Information) << false;
    QTest::newRow("other") << int(VynDeviceControl::OtherError) << -110 << false << "" << 0
                           << false;
    // Kind 7 is cast to VynDeviceControl::Error like every other row and must give the same inert
    // reaction as NoError.
    QTest::newRow("unassigned 7") << 7 << -1 << false << "" << 0 << false;
}

void TestKarCtrl::reactionToDeviceErrors()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(bool, entersError);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QFETCH(bool, restarts);
    // The description comes from VynDeviceControl's own helper, so the reaction is checked with
    // the exact text each kind carries.
    const KarConnection::DeviceErrorReaction r = KarConnection::reactionToDeviceError(
        kind, VynDeviceControl::errorDescriptionFor(VynDeviceControl::Error(kind)), code);
    QCOMPARE(r.entersError, entersError);
    QCOMPARE(r.message, message);
    // With no message expected the icon is not checked, so the 0 in those rows constrains nothing.
    if (!message.isEmpty())
        QCOMPARE(int(r.icon), icon);
    QCOMPARE(r.restarts, restarts);
}

// yearMonth is year times 100 plus month, e.g. 201506 is June 2015; the month must be 1 to 12 and
// the value positive, otherwise the text is empty.
void TestKarCtrl::lastSongDateText_data()
{
    QTest::addColumn<int>("yearMonth");
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<QString>("text");
    const QLocale::Language en = QLocale::English;
    QTest::newRow("june 2015") << 201506 << en << "JUNE 2015";
    QTest::newRow("placeholder release") << 199901 << en << "JANUARY 1999";
    QTest::newRow("december") << 202012 << en << "DECEMBER 2020";
    // The month as a heading names it, not "of December".
    QTest::newRow("russian december") << 202412 << QLocale::Russian
                                      << QStringLiteral("ДЕКАБРЬ 2024");
    QTest::newRow("russian may") << 201505 << QLocale::Russian << QStringLiteral("МАЙ 2015");
    // Zero, negatives and months 0 or 13 all give an empty string; -201506 is not read as June
    // 2015.
    QTest::newRow("none") << 0 << en << "";
    QTest::newRow("negative") << -201506 << en << "";
    QTest::newRow("month 13") << 201513 << en << "";
    QTest::newRow("month 0") << 201500 << en << "";
}

void TestKarCtrl::lastSongDateText()
{
    QFETCH(int, yearMonth);
    QFETCH(QLocale::Language, language);
    QFETCH(QString, text);
    // The month name is taken from the locale passed in, not from the machine's locale.
    QCOMPARE(KarStatistics::lastSongDateText(yearMonth, QLocale(language)), text);
}

// Each line is number;comment. Empty parts between semicolons are dropped, the first remaining
// part must parse as a decimal int (a minus sign allowed), the second is the text, and any further
// parts are ignored.
void TestKarCtrl::commentsImport_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QVariantMap>("expected");
    // Keys come out as the number's text, e.g. "12", not as ints.
    QTest::newRow("plain") << QByteArray("12;nice song\n7;too high\n")
                           << QVariantMap{{"12", "nice song"}, {"7", "too high"}};
    // The CR before LF is stripped and blank lines are skipped; the later "12" line replaces the
    // earlier one.
    QTest::newRow("later wins, blanks skipped")
        << QByteArray("\n12;first\n\n12;second\r\n") << QVariantMap{{"12", "second"}};
    QTest::newRow("empty parts dropped")
        << QByteArray(";;5;;five;extra\n") << QVariantMap{{"5", "five"}};
    // "abc" and "0x10" are not decimal, "12" has no text and "3.5" is no int, so only the "-4"
    // line survives.
    QTest::newRow("malformed lines")
        << QByteArray("abc;text\n12\n0x10;hex\n3.5;fraction\n-4;negative\n")
        << QVariantMap{{"-4", "negative"}};
    // The bytes are read as UTF-8 and must match the same text written as a literal.
    QTest::newRow("utf-8") << QByteArray("30;\xd0\x93\xd0\xbe\xd1\x82\xd0\xbe\xd0\xb2\xd0\xbe\n")
                           << QVariantMap{{"30", QStringLiteral("Готово")}};
    // When no line qualifies the signal is not sent at all, rather than sent with an empty map.
    QTest::newRow("nothing usable") << QByteArray("x;y\n\n") << QVariantMap();
}

void TestKarCtrl::commentsImport()
{
    QFETCH(QByteArray, content);
    QFETCH(QVariantMap, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comments.txt"));
    // The file is closed before the controller reads it by path, so every written byte is on disk.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    ControllerHarness h;
    QSignalSpy spy(&h.ctrl(), &KarCtrl::importComments);
    // The import finishes within the call: the spy is read straight afterwards with no event loop.
    h.ctrl().syncOldComments(path);
    if (expected.isEmpty()) {
        QCOMPARE(spy.count(), 0);
    } else {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toMap(), expected);
    }
    // A path that does not exist emits nothing, so the count stays where the first call left it.
    h.ctrl().syncOldComments(dir.filePath(QStringLiteral("missing.txt")));
    QCOMPARE(spy.count(), expected.isEmpty() ? 0 : 1);
}

void TestKarCtrl::startReadsSettings()
{
    ControllerHarness h;
    // Settings are written before start, so the values below can only have come from start reading
    // them.
    h.settings().setValue(QStringLiteral("kar/volume"), 2);
    h.settings().setValue(QStringLiteral("view/capitalizeArtists"), false);
    QSignalSpy volume(&h.ctrl(), &KarCtrl::melodyLevelChanged);
    QSignalSpy capitalize(&h.ctrl(), &KarCtrl::capitalizeArtistsChanged);
    QSignalSpy ip(&h.connection(), &KarConnection::karIpChanged);
    // ignoreMessage both silences these debug lines and makes their absence a failure, so start
    // must log the volume and the address it settled on.
    QTest::ignoreMessage(QtDebugMsg, "settings volume: 2");
    QTest::ignoreMessage(QtDebugMsg, "settings ip: \"127.0.0.98\"");
    QVERIFY(h.start(QStringLiteral("127.0.0.98")));
    QCOMPARE(h.ctrl().melodyLevel(), 2);
    QCOMPARE(h.ctrl().capitalizeArtists(), false);
    // Each preference emits once during start even though the test called no setter.
    QCOMPARE(volume.count(), 1);
    QCOMPARE(capitalize.count(), 1);
    // The address is taken up at once, and that starts the connection before
    // the event loop turns: the window is built while the device answers.
    QCOMPARE(ip.count(), 1);
    QCOMPARE(ip.at(0).at(0).toString(), QStringLiteral("127.0.0.98"));
    QCOMPARE(h.connection().karIp(), QStringLiteral("127.0.0.98"));
    QCOMPARE(h.connection().state(), KarConnection::Discovering);
}

// An address that does not parse makes start fall back to the built-in default, which it logs
// instead.
void TestKarCtrl::startFallsBackToDefaultAddress()
{
    ControllerHarness h;
    h.settings().setValue(QStringLiteral("kar/volume"), 1);
    // The controller is destroyed before the event loop turns, so the
    // default address is never contacted.
    QTest::ignoreMessage(QtDebugMsg, "settings volume: 1");
    QTest::ignoreMessage(QtDebugMsg, "settings ip: \"192.168.1.100\"");
    QVERIFY(h.start(QStringLiteral("not an address")));
}

// Rejected input (an octet above 255, or an empty string) leaves the address empty and emits
// nothing; a valid new address emits, is saved under net/ip, reaches the device object and puts
// the connection into Discovering.
void TestKarCtrl::setKarIpIgnoresInvalidAndUnchanged()
{
    ControllerHarness h;
    QSignalSpy ip(&h.connection(), &KarConnection::karIpChanged);
    QSignalSpy state(&h.connection(), &KarConnection::stateChanged);
    h.connection().setKarIp(QStringLiteral("300.1.2.3"));
    h.connection().setKarIp(QString());
    QCOMPARE(ip.count(), 0);
    QCOMPARE(state.count(), 0);
    QCOMPARE(h.connection().karIp(), QString());

    h.connection().setKarIp(QStringLiteral("127.0.0.97"));
    QCOMPARE(ip.count(), 1);
    QCOMPARE(h.connection().karIp(), QStringLiteral("127.0.0.97"));
    QCOMPARE(h.settings().value(QStringLiteral("net/ip")).toString(), QStringLiteral("127.0.0.97"));
    QCOMPARE(h.connection().state(), KarConnection::Discovering);
    // The device object holds the same address that was just accepted.
    QCOMPARE(h.ctrl().device()->ip(), QStringLiteral("127.0.0.97"));

    // Setting the same address again gives neither a second karIpChanged nor a second state
    // change.
    h.connection().setKarIp(QStringLiteral("127.0.0.97"));
    QCOMPARE(ip.count(), 1);
    QCOMPARE(state.count(), 1);
}

// Unlike setKarIp, these setters do not compare with the current value: two equal calls give two
// signals, and the setting is still written.
void TestKarCtrl::preferencesAlwaysWriteAndEmit()
{
    ControllerHarness h;
    QSignalSpy volume(&h.ctrl(), &KarCtrl::melodyLevelChanged);
    QSignalSpy capitalize(&h.ctrl(), &KarCtrl::capitalizeArtistsChanged);
    h.ctrl().setMelodyLevel(3);
    h.ctrl().setMelodyLevel(3);
    h.ctrl().setCapitalizeArtists(true);
    h.ctrl().setCapitalizeArtists(true);
    QCOMPARE(volume.count(), 2);
    QCOMPARE(capitalize.count(), 2);
    QCOMPARE(h.settings().value(QStringLiteral("kar/volume")).toInt(), 3);
    QCOMPARE(h.settings().value(QStringLiteral("view/capitalizeArtists")), QVariant(true));
    QCOMPARE(h.ctrl().melodyLevel(), 3);
}

void TestKarCtrl::capitalizeReachesTheListsWithoutScene_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("capitalized");
    // With no stored value the lists start capitalized.
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("off") << QVariant(false) << false;
    QTest::newRow("on") << QVariant(true) << true;
}

void TestKarCtrl::capitalizeReachesTheListsWithoutScene()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, capitalized);
    ControllerHarness h;
    // The absent row leaves the key unset, so the controller's default is what start reads.
    if (stored.isValid())
        h.settings().setValue(QStringLiteral("view/capitalizeArtists"), stored);
    // The stored choice reaches all three lists at start, with no scene to
    // pass it on.  The controller is gone before it would connect.
    QVERIFY(h.start(QStringLiteral("127.0.0.99")));
    QCOMPARE(h.ctrl().songModel()->capitalizedArtists(), capitalized);
    QCOMPARE(h.ctrl().queueModel()->capitalizedArtists(), capitalized);
    QCOMPARE(h.ctrl().blackListModel()->capitalizedArtists(), capitalized);
    // A later toggle must also reach all three models directly, again with no scene involved.
    h.ctrl().setCapitalizeArtists(!capitalized);
    QCOMPARE(h.ctrl().songModel()->capitalizedArtists(), !capitalized);
    QCOMPARE(h.ctrl().queueModel()->capitalizedArtists(), !capitalized);
    QCOMPARE(h.ctrl().blackListModel()->capitalizedArtists(), !capitalized);
}

namespace {

// Answers every question by itself and remembers them.
class AnsweringDialogs : public KarDialogs
{
public:
    // Records the question and says yes.
    bool confirm(const QString& question) override
    {
        asked.append(question);
        return true;
    }
    QVariantMap askForUserName(const QString& question) override
    {
        asked.append(question);
        // Answers with the two keys the controller's caller reads, accepted and text, as an
        // accepted name entry.
        return {{QStringLiteral("accepted"), true},
                {QStringLiteral("text"), QStringLiteral("Маша")}};
    }
    // Questions in the order asked, compared at the end of questionsGoToTheDialogs.
    QStringList asked;
};

} // namespace

void TestKarCtrl::questionsGoToTheDialogs()
{
    // Without dialogs the controller answers on its own; once dialogs are set, each question is
    // passed on unchanged and the dialog's answer returned.
    ControllerHarness h;
    // Nobody to ask: the answer is no.
    QCOMPARE(h.ctrl().confirm(QStringLiteral("Remove?")), false);
    // The map says accepted is false, so a caller has to check it before using any text.
    QCOMPARE(h.ctrl().askForUserName(QStringLiteral("Name?")).value(QStringLiteral("accepted")),
             QVariant(false));

    // The dialogs object lives on the stack and outlives every call made through it in this test.
    AnsweringDialogs dialogs;
    h.ctrl().setDialogs(&dialogs);
    QCOMPARE(h.ctrl().confirm(QStringLiteral("Remove?")), true);
    const QVariantMap answer = h.ctrl().askForUserName(QStringLiteral("Name?"));
    QCOMPARE(answer.value(QStringLiteral("text")).toString(), QStringLiteral("Маша"));
    QCOMPARE(dialogs.asked, (QStringList{"Remove?", "Name?"}));
}

// The title is the text plus one suffix chosen by whichever of state, progress or player changed
// last: a state gives " (Name)", progress " Name (N%)", a player state " (State)", and Ok with no
// newer player change gives none.
void TestKarCtrl::windowTitleFollowsTheLastChange()
{
    ControllerHarness h;
    KarCtrl& ctrl = h.ctrl();
    QSignalSpy title(&ctrl, &KarCtrl::windowTitleChanged);
    ctrl.setTitleText(QStringLiteral("T"));
    QCOMPARE(ctrl.windowTitle(), QStringLiteral("T"));

    ctrl.connection()->setState(KarConnection::DatabaseDownloading);
    QCOMPARE(ctrl.windowTitle(), QStringLiteral("T (Database downloading)"));
    // Progress 1 of 3 shows as 33%.
    emit ctrl.connection()->progress(1, 3);
    QCOMPARE(ctrl.windowTitle(), QStringLiteral("T Database downloading (33%)"));
    // A player change after the progress decides, although the state did
    // not change.
    ctrl.playback()->setPlayerState(KarPlayback::Paused);
    QCOMPARE(ctrl.windowTitle(), QStringLiteral("T (Paused)"));
    ctrl.connection()->setState(KarConnection::Ok);
    QCOMPARE(ctrl.windowTitle(), QStringLiteral("T"));
    ctrl.playback()->setPlayerState(KarPlayback::Playing);
    QCOMPARE(ctrl.windowTitle(), QStringLiteral("T (Playing)"));
    // The last emitted signal carries the same text as the property.
    QCOMPARE(title.last().at(0).toString(), QStringLiteral("T (Playing)"));
}

// Publishes the controller to a QML engine as karctrl and evaluates one expression through each
// part; invokable methods appear there with typeof "function".
void TestKarCtrl::sceneReachesCallsAndParts()
{
    ControllerHarness h;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("karctrl"), &h.ctrl());
    QQmlExpression expression(engine.rootContext(), nullptr,
                              QStringLiteral("[typeof karctrl.songSearch.search, typeof karctrl.queue.add, "
                                             "karctrl.playback.playerState, "
                                             "karctrl.connection.state, "
                                             "typeof karctrl.songSearch.repeatSearch, "
                                             "karctrl.blackList.enabled]"));
    // A failing expression does not throw, so hasError is checked right away to fail with QML's
    // own message.
    const QVariantList seen = expression.evaluate().toList();
    QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
    // A fresh harness is Idle, Offline and has the black list switched off.
    QCOMPARE(seen, (QVariantList{QStringLiteral("function"), QStringLiteral("function"),
                                 int(KarPlayback::Idle), int(KarConnection::Offline),
                                 QStringLiteral("function"), false}));
}

// The scene reads the root's properties and those of the parts and objects
// it publishes; a property whose type Qt does not know reads as nothing
// there, with a warning, and every binding on it stays empty.
void TestKarCtrl::everyPropertyOfTheRootAndItsPartsReads()
{
    // Two passes: the first reads the root's properties, the second reads again the root and every
    // QObject its properties returned; objects found only in the second pass are collected but not
    // read.
    ControllerHarness h;
    QList<QObject*> objects{&h.ctrl()};
    for (int depth = 0; depth < 2; ++depth) {
        const QList<QObject*> level = objects;
        for (QObject* object : level) {
            const QMetaObject* meta = object->metaObject();
            // Starting at QObject's property count skips objectName, so only the properties the
            // classes add are read.
            for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount();
                 ++i) {
                const QMetaProperty property = meta->property(i);
                const QVariant value = property.read(object);
                QVERIFY2(value.isValid(), qPrintable(QStringLiteral("%1::%2").arg(
                                              QString::fromLatin1(meta->className()),
                                              QString::fromLatin1(property.name()))));
                // Only values whose metatype is a QObject pointer are followed; other values are
                // read but not walked.
                if (QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject) {
                    QObject* child = value.value<QObject*>();
                    // Null pointers are skipped and an object reached through two properties is
                    // kept once.
                    if (child && !objects.contains(child))
                        objects << child;
                }
            }
        }
    }
}

void TestKarCtrl::rootRelaysNoPart()
{
    // The scene and main reach each part's signals and properties on the
    // part: a signal or property of the root that a part also has would be
    // a relay, kept in step by hand.
    ControllerHarness h;
    KarCtrl& ctrl = h.ctrl();
    // The nine parts the root exposes through accessors; only these are compared with the root.
    const QList<QObject*> parts{ctrl.connection(), ctrl.playback(), ctrl.songSearch(),
                                ctrl.blackList(), ctrl.queue(), ctrl.statistics(),
                                ctrl.singers(), ctrl.queueUndo(), ctrl.devices()};
    const QMetaObject* root = ctrl.metaObject();
    QStringList relayed;
    for (QObject* part : parts) {
        const QMetaObject* meta = part->metaObject();
        // methodOffset and propertyOffset start past inherited members, so QObject's destroyed
        // signal and objectName never count as relays.
        for (int i = root->methodOffset(); i < root->methodCount(); ++i) {
            const QMetaMethod method = root->method(i);
            // Matching uses the full signature, so a signal with the same name but other argument
            // types is not counted.
            if (method.methodType() == QMetaMethod::Signal &&
                meta->indexOfSignal(method.methodSignature().constData()) >= 0)
                relayed << QString::fromLatin1(method.methodSignature());
        }
        for (int i = root->propertyOffset(); i < root->propertyCount(); ++i) {
            const char* name = root->property(i).name();
            // Properties match by name alone, whatever their types.
            if (meta->indexOfProperty(name) >= 0)
                relayed << QString::fromLatin1(name);
        }
    }
    // Every relay found is listed in the failure message, not only the first.
    QVERIFY2(relayed.isEmpty(), qPrintable(relayed.join(QLatin1String(", "))));
}

// Main is written by hand so the environment is changed before the application object exists.
int main(int argc, char** argv)
{
    // Month names of the C locale, whatever the machine's language.
    qputenv("LC_ALL", "C");
    // Built after qputenv, so it starts under the C locale that was just set.
    QCoreApplication app(argc, argv);
    TestKarCtrl test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_karctrl.moc"
