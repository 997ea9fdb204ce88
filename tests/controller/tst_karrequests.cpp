// The guests' requests part against the simulated device: a request the
// host accepts reaches the device's queue with the guest's key and
// comes back under the guest's name; a declined one sends nothing; one
// accepted while the device is away waits for it, and is sung when the
// player ends its play, over a connection dropped mid-song; a black-listed
// song cannot be requested by its number.
#include "controllerharness.h"
#include "karplayback.h"
#include "karqueue.h"
#include "guestrequestmodel.h"
#include "guestsession.h"
#include "historyrecorder.h"
#include "historystore.h"
#include "httpprobe.h"
#include "karblacklist.h"
#include "karrequests.h"
#include "karsettings.h"
#include "karsingers.h"
#include "queuemodel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Address = QStringLiteral("127.0.0.73");
const int GuestPort = 18173;

} // namespace

class TestKarRequests : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void acceptedRequestIsQueuedUnderTheGuestsName();
    void acceptedWhileAwayWaitsAndIsSungWhenItsPlayEnds();
    void blackListedSongCannotBeRequested();
    void newSettingsMakeANewSession();

private:
    int addRequest(int number, const QString& singer, int key);

    // Outlives the controller, which may still point at it.
    std::unique_ptr<KarSettings> m_guestSettings;
    ConnectedController m_run;
};

void TestKarRequests::initTestCase()
{
    QVERIFY(ControllerHarness::setUpProcess());
    // Songs last a few seconds: one is played through in the test.
    QVERIFY(m_run.start(Address, {QStringLiteral("--time-scale"), QStringLiteral("0.02"),
                                  QStringLiteral("--state-interval"), QStringLiteral("50")}));
    QVERIFY(m_run.ctrl().guests());
}

void TestKarRequests::cleanupTestCase()
{
    m_run.stop();
}

int TestKarRequests::addRequest(int number, const QString& singer, int key)
{
    GuestRequest request;
    request.number = number;
    request.singer = singer;
    request.key = key;
    request.time = QDateTime::currentDateTime();
    return m_run.ctrl().guests()->requestModel().add(request);
}

void TestKarRequests::acceptedRequestIsQueuedUnderTheGuestsName()
{
    GuestSession* guests = m_run.ctrl().guests();
    const int declined = addRequest(m_run.song(4), QStringLiteral("Boris"), 0);
    const int accepted = addRequest(m_run.song(3), QStringLiteral("Anna"), 2);
    const int from = m_run.mark();

    QVERIFY(guests->decline(declined));
    QVERIFY(guests->accept(accepted));
    QVERIFY(m_run.sim().waitForLine(QStringLiteral("reserve-add ") + m_run.n(3) +
                                        QStringLiteral(" 2 "),
                                    from));
    QTRY_COMPARE_WITH_TIMEOUT(m_run.ctrl().singers()->singerAt(0), QStringLiteral("Anna"), 10000);
    // Only the accepted song went to the device.
    for (const QString& line : m_run.sim().receivedLinesFrom(from))
        QVERIFY2(!line.startsWith(QStringLiteral("reserve-add ") + m_run.n(4)), qPrintable(line));
}

void TestKarRequests::acceptedWhileAwayWaitsAndIsSungWhenItsPlayEnds()
{
    KarCtrl& ctrl = m_run.ctrl();
    GuestSession* guests = ctrl.guests();
    GuestRequestModel& requests = guests->requestModel();
    const auto stateOf = [&](int id) {
        return GuestRequestModel::stateName(requests.request(id)->state);
    };
    // The history as the program records it, and the requests following it.
    QTemporaryDir dir;
    HistoryStore store;
    QVERIFY(store.open(dir.filePath(QStringLiteral("history.db"))));
    HistoryRecorder recorder(ctrl.device(), &store);
    KarSingers* singers = ctrl.singers();
    recorder.setSingerResolver([singers](int number) { return singers->singerFor(number); });
    KarRequests* part = ctrl.requests();
    connect(&recorder, &HistoryRecorder::playAdded, part, [part](const HistoryEntry& play) {
        part->onPlayStarted(play.id, play.number, play.singer);
    });
    connect(&recorder, &HistoryRecorder::playFinished, part, &KarRequests::onPlayFinished);
    QSignalSpy added(&recorder, &HistoryRecorder::playAdded);
    QSignalSpy finished(&recorder, &HistoryRecorder::playFinished);

    // The model empties at once; the singers follow the device's report.
    ctrl.queue()->clear();
    QTRY_COMPARE_WITH_TIMEOUT(ctrl.queueModel()->rowCount(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ctrl.singers()->singerAt(0), QString(), 10000);
    const int id = addRequest(m_run.song(7), QStringLiteral("Vera"), 1);

    // Accepted while the device is away: it waits, and nothing is sent.
    QVERIFY(m_run.sim().control("drop"));
    QTRY_VERIFY_WITH_TIMEOUT(ctrl.connection()->state() != KarConnection::Ok, 10000);
    const int from = m_run.mark();
    QVERIFY(guests->accept(id));
    QCOMPARE(stateOf(id), QStringLiteral("waiting"));
    // Sent once the device is back, accepted once its list shows it.
    QTRY_COMPARE_WITH_TIMEOUT(ctrl.connection()->state(), KarConnection::Ok, 30000);
    QVERIFY(m_run.sim().waitForLine(QStringLiteral("reserve-add ") + m_run.n(7) +
                                        QStringLiteral(" 1 "),
                                    from));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(id), QStringLiteral("accepted"), 10000);
    QCOMPARE(ctrl.singers()->singerAt(0), QStringLiteral("Vera"));

    // Played, paused, and the connection dropped mid-song: still accepted,
    // though the list the program shows is emptied and refilled.
    ctrl.playback()->next();
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, 10000);
    ctrl.playback()->pause();
    QTRY_COMPARE_WITH_TIMEOUT(ctrl.playback()->playerState(), KarPlayback::Paused, 10000);
    QVERIFY(m_run.sim().control("drop"));
    QTRY_VERIFY_WITH_TIMEOUT(ctrl.connection()->state() != KarConnection::Ok, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ctrl.connection()->state(), KarConnection::Ok, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(ctrl.playback()->playerState(), KarPlayback::Paused, 10000);
    QCOMPARE(stateOf(id), QStringLiteral("accepted"));
    QCOMPARE(finished.count(), 0);

    // Played on to its end: one row, Vera's, and the request is sung.
    ctrl.playback()->pause();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QCOMPARE(stateOf(id), QStringLiteral("sung"));
    QCOMPARE(added.count(), 1);
    const QVector<HistoryEntry> rows = store.entries();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).number, m_run.song(7));
    QCOMPARE(rows.at(0).singer, QStringLiteral("Vera"));
    QVERIFY(rows.at(0).completed);
}

void TestKarRequests::blackListedSongCannotBeRequested()
{
    m_guestSettings = std::make_unique<KarSettings>(ControllerHarness::dataFolder() +
                                                    QStringLiteral("/guests.ini"));
    m_guestSettings->setValue(QString::fromLatin1(GuestSession::ListenKey),
                              Address + QLatin1Char(':') + QString::number(GuestPort));
    m_run.ctrl().setSettings(m_guestSettings.get());
    GuestSession* guests = m_run.ctrl().guests();
    QVERIFY(guests);
    guests->setEnabled(true);
    QVERIFY2(guests->listening(), qPrintable(guests->errorText()));

    KarBlackList* blackList = m_run.ctrl().blackList();
    blackList->add(m_run.song(5));
    blackList->setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(blackList->enabled(), 10000);

    const auto request = [&](int number) {
        const std::string body = "{\"number\":" + std::to_string(number) +
                                 ",\"singer\":\"Vera\"}";
        return httpCall(Address.toStdString(), GuestPort, "POST",
                        "/api/requests?code=" + guests->code().toStdString(), body, "phone-1");
    };
    // Hidden from the guests' search, and just as absent when typed in.
    QCOMPARE(request(m_run.song(5)).status, 404);
    QCOMPARE(request(m_run.song(6)).status, 201);

    blackList->setEnabled(false);
    QTRY_VERIFY_WITH_TIMEOUT(!blackList->enabled(), 10000);
    blackList->clear();
    guests->setEnabled(false);
}

void TestKarRequests::newSettingsMakeANewSession()
{
    QSignalSpy changed(&m_run.ctrl(), &KarCtrl::guestsChanged);
    KarSettings other(ControllerHarness::dataFolder() + QStringLiteral("/other.ini"));
    m_run.ctrl().setSettings(&other);
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_run.ctrl().guests());
    QCOMPARE(m_run.ctrl().guests()->requestModel().rowCount(), 0);
    m_run.ctrl().setSettings(nullptr);
    QCOMPARE(changed.count(), 2);
    QVERIFY(!m_run.ctrl().guests());
}

QTEST_GUILESS_MAIN(TestKarRequests)
#include "tst_karrequests.moc"
