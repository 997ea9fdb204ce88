// The guests' requests part against the simulated device: a request the
// host accepts reaches the device's reserve list with the guest's key and
// comes back under the guest's name; a declined one sends nothing; a
// black-listed song cannot be requested by its number.
#include "controllerharness.h"
#include "guestrequestmodel.h"
#include "guestsession.h"
#include "httpprobe.h"
#include "karblacklist.h"
#include "karsettings.h"
#include "karsingers.h"

#include <QSignalSpy>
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
    QVERIFY(m_run.start(Address));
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
