// The handshake of the protocol client against a scripted device on
// loopback: its order, the catalogue and alternatives checks and downloads,
// every failure with the files it leaves behind, and the lifecycle calls.
#include "vynapi_fixture.h"

#include <QDir>
#include <QtTest>

namespace {

const quint32 kCatalogueCrc = 0x1234abcd;
const QByteArray kCatalogue = withDeviceChecksum("CATALOGUE-BYTES", kCatalogueCrc);
const quint32 kAlternativesCrc = 0x80000001; // stored as a negative number
const QByteArray kAlternatives = withDeviceChecksum("ALTERNATIVES", kAlternativesCrc);

QByteArray decimal(quint32 crc)
{
    return QByteArray::number(qint32(crc));
}

} // namespace

// Each test gets a fresh folder of client files, a fresh scripted device and a fresh client from
// init(), and cleanup() tears them down. Tests talk to the client only through the C calls and
// read its events from log, which the pump helpers fill. They check the device side through the
// lines it received and its counters.
class TestVynapiHandshake : public QObject
{
    Q_OBJECT

    std::unique_ptr<ClientFiles> files;
    // Owned by the test; its lambdas capture the raw pointer d, which stays valid until cleanup()
    // resets this member.
    std::unique_ptr<FakeDevice> device;
    // Events pulled from the client while pumping, in arrival order; assertions inspect their
    // order, types and payloads, and tests clear it to look only at what follows.
    std::vector<EventPtr> log;
    // Raw handle created by files->init() in init() and released in cleanup(). Tests that free it
    // early set it to nullptr, so cleanup() then passes NULL, which nullClientIsRefused shows is
    // refused without effect.
    vyn_client *client = nullptr;

    // Returns false at once if the connect call itself fails, without pumping; otherwise it turns
    // the client's loop until it settles, collecting every event into log.
    bool connectAndSettle()
    {
        if (vyn_connect(client, "127.0.0.1") != 0)
            return false;
        return pumpUntilSettled(client, log);
    }

    // Seeds all four files with recognisable contents so a test can tell which survived. The
    // checksums "5" and "7" match none of the device's announcements, so a handshake downloads
    // both files.
    void writeOldFiles()
    {
        ClientFiles::write(files->db(), "OLD-DB");
        ClientFiles::write(files->dbCrc(), "5");
        ClientFiles::write(files->alt(), "OLD-ALT");
        ClientFiles::write(files->altCrc(), "7");
    }

private slots:
    // Builds the files and device first, because the client is created from the file paths and
    // then pointed at the device's ports.
    void init();
    void cleanup();

    void handshakeOrder();
    void checksumComparison_data();
    void checksumComparison();
    void failures_data();
    void failures();
    void downloadRequestFails();
    void minimumFirmware_data();
    void minimumFirmware();
    void replyAcrossReads();
    void emptyCatalogue();
    void progressPerRead();
    void lifecycle();
    void nullClientIsRefused();
    void clientsSideBySide();
    void silentStage_data();
    void silentStage();
};

void TestVynapiHandshake::init()
{
    files.reset(new ClientFiles);
    device.reset(new FakeDevice);
    device->setCatalogue(kCatalogue, kCatalogueCrc);
    device->setAlternatives(kAlternatives, kAlternativesCrc);
    // A failing client init fails the test here, before any test body runs.
    QCOMPARE(files->init(&client), 0);
    vyn__set_ports(client, device->udpPort(), device->tcpPort());
    // Short passes make an armed discovery timer visible within the test.
    vyn__set_intervals(client, 50, 0);
}

// Frees the client while the device and the files it uses still exist, then drops the logged
// events and the fixtures.
void TestVynapiHandshake::cleanup()
{
    vyn_api_free(client);
    client = nullptr;
    log.clear();
    device.reset();
    files.reset();
}

// A fresh folder holds no local files, so the first handshake must download both the catalogue and
// the alternatives.
void TestVynapiHandshake::handshakeOrder()
{
    QVERIFY(connectAndSettle());
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    // The client can settle before the device has read its last request, so the test pumps on
    // until subscribe arrives and the line list below is complete.
    QVERIFY(pumpUntil(client, log, [this] { return device->received.endsWith("subscribe\r\n"); }));
    // With no local files, each info request is followed by its sync request, and subscribe comes
    // only after both downloads.
    QCOMPARE(device->lines(), (QList<QByteArray>{"fwinfo", "dbinfo", "dbsync", "alterinfo",
                                                 "altersync", "subscribe"}));

    // Connected, firmware, download started, progress, online; nothing else.
    QVERIFY(log.size() >= 5);
    QCOMPARE(log.front()->type, int(VYN_EVENT_CONNECTING));
    QCOMPARE(log[1]->type, int(VYN_EVENT_FWINFO));
    QCOMPARE(log[1]->data.fwinfo.major, 1);
    QCOMPARE(log[1]->data.fwinfo.minor, 2);
    QCOMPARE(log[1]->data.fwinfo.patch, 3);
    QCOMPARE(QByteArray(log[1]->data.fwinfo.text), QByteArray("K-100"));
    QCOMPARE(log[2]->type, int(VYN_EVENT_DB_DOWNLOAD_STARTED));
    // Every event between DOWNLOAD_STARTED and the final ONLINE must be a progress event; the
    // bound i + 1 < size leaves the last event to the check below.
    for (size_t i = 3; i + 1 < log.size(); ++i)
        QCOMPARE(log[i]->type, int(VYN_EVENT_DB_DOWNLOAD_PROGRESS));
    QCOMPARE(log.back()->type, int(VYN_EVENT_ONLINE));
    const vyn_event *progress = lastOfType(log, VYN_EVENT_DB_DOWNLOAD_PROGRESS);
    QVERIFY(progress);
    // The last progress event reports the whole catalogue as received, with the same value as
    // total.
    QCOMPARE(progress->data.progress.received, int(kCatalogue.size()));
    QCOMPARE(progress->data.progress.total, int(kCatalogue.size()));

    QCOMPARE(ClientFiles::read(files->db()), kCatalogue);
    QCOMPARE(ClientFiles::read(files->dbCrc()), decimal(kCatalogueCrc));
    QCOMPARE(ClientFiles::read(files->alt()), kAlternatives);
    // 0x80000001 read as signed 32-bit is -2147483647, which is the form written to the checksum
    // file.
    QCOMPARE(ClientFiles::read(files->altCrc()), QByteArray("-2147483647"));
    // In this loopback setup, both the host and the client name report 127.0.0.1.
    QCOMPARE(QByteArray(vyn_hostname(client)), QByteArray("127.0.0.1"));
    QCOMPARE(QByteArray(vyn_clientname(client)), QByteArray("127.0.0.1"));

    // Disconnecting unsubscribes and queues the offline event.
    QCOMPARE(vyn_disconnect(client), 0);
    QCOMPARE(vyn_state(client), int(VYN_STATE_OFFLINE));
    // Cleared so that only events caused by the disconnect are counted.
    log.clear();
    QVERIFY(
        pumpUntil(client, log, [this] { return device->received.endsWith("unsubscribe\r\n"); }));
    // Exactly one event follows a disconnect: nothing else is queued with it.
    QCOMPARE(log.size(), size_t(1));
    QCOMPARE(log.front()->type, int(VYN_EVENT_OFFLINE));

    // Both files are current now, the negative checksum included.
    device->clearReceived();
    log.clear();
    QVERIFY(connectAndSettle());
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    QVERIFY(pumpUntil(client, log, [this] { return device->received.endsWith("subscribe\r\n"); }));
    // No dbsync or altersync, because both stored checksums, the negative one included, now match
    // the announcements.
    QCOMPARE(device->lines(), (QList<QByteArray>{"fwinfo", "dbinfo", "alterinfo", "subscribe"}));
    QCOMPARE(countType(log, VYN_EVENT_DB_DOWNLOAD_STARTED), 0);
    QCOMPARE(countType(log, VYN_EVENT_DB_DOWNLOAD_PROGRESS), 0);
    // The device saw exactly two TCP connections over the whole test, one per connect.
    QCOMPARE(device->connections, 2);
}

// Each row sets the local catalogue state and the checksum the device announces, and says whether
// the client must request dbsync.
void TestVynapiHandshake::checksumComparison_data()
{
    QTest::addColumn<QByteArray>("stored"); // "<none>": no checksum file
    QTest::addColumn<bool>("dataPresent");
    QTest::addColumn<quint32>("announced");
    QTest::addColumn<bool>("download");

    // 0x10 is 16 in decimal, so a stored "16" matches and "17" does not.
    QTest::newRow("both current") << QByteArray("16") << true << 0x10u << false;
    QTest::newRow("checksum differs") << QByteArray("17") << true << 0x10u << true;
    QTest::newRow("checksum file missing") << QByteArray("<none>") << true << 0x10u << true;
    QTest::newRow("data file missing") << QByteArray("16") << false << 0x10u << true;
    // No checksum (a missing or emptied file: an interrupted download)
    // matches no announcement, ffffffff included; a stored -1 is a real
    // checksum and matches it.
    QTest::newRow("ffffffff and no checksum file")
        << QByteArray("<none>") << true << 0xFFFFFFFFu << true;
    QTest::newRow("ffffffff and empty checksum file")
        << QByteArray("") << true << 0xFFFFFFFFu << true;
    QTest::newRow("ffffffff and no number in the file")
        << QByteArray("x") << true << 0xFFFFFFFFu << true;
    // 0xFFFFFFFF read as signed 32-bit is -1, so a stored "-1" counts as equal.
    QTest::newRow("ffffffff and stored -1") << QByteArray("-1") << true << 0xFFFFFFFFu << false;
    // A stored 0 is a real checksum but a different one, so ffffffff still triggers a download.
    QTest::newRow("ffffffff and stored 0") << QByteArray("0") << true << 0xFFFFFFFFu << true;
    // An empty file is not read as zero: even an announced 0 does not match it.
    QTest::newRow("0 and empty checksum file") << QByteArray("") << true << 0x0u << true;
    QTest::newRow("top bit stored negative")
        << QByteArray("-2147483647") << true << 0x80000001u << false;
    // The unsigned decimal form of 0x80000001 is accepted too, so both spellings of a top-bit
    // checksum count as equal.
    QTest::newRow("top bit stored positive")
        << QByteArray("2147483649") << true << 0x80000001u << false;
    // "1" shares the low 31 bits of 0x80000001 but not the top bit, and must not match.
    QTest::newRow("top bit against its positive twin")
        << QByteArray("1") << true << 0x80000001u << true;
}

// Lays down the row's local files, lets the device announce the row's checksum, and checks whether
// the catalogue was fetched and what lies on disk afterwards.
void TestVynapiHandshake::checksumComparison()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, dataPresent);
    QFETCH(quint32, announced);
    QFETCH(bool, download);

    if (stored != "<none>")
        ClientFiles::write(files->dbCrc(), stored);
    if (dataPresent)
        ClientFiles::write(files->db(), "LOCAL");
    // The alternatives are current in every row.
    ClientFiles::write(files->alt(), kAlternatives);
    ClientFiles::write(files->altCrc(), decimal(kAlternativesCrc));
    // The device content carries the announced checksum, so a download in the rows that need one
    // completes without a checksum error.
    const QByteArray content = withDeviceChecksum("CATALOGUE-BYTES", announced);
    device->setCatalogue(content, announced);

    QVERIFY(connectAndSettle());
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    // dbsync is requested exactly in the rows that expect a download.
    QCOMPARE(device->lines().contains("dbsync"), download);
    QVERIFY(!device->lines().contains("altersync"));
    QCOMPARE(countType(log, VYN_EVENT_DB_DOWNLOAD_STARTED), download ? 1 : 0);
    if (download) {
        // After a download, the file holds the device's bytes and its checksum is stored in signed
        // decimal form.
        QCOMPARE(ClientFiles::read(files->db()), content);
        QCOMPARE(ClientFiles::read(files->dbCrc()), decimal(announced));
    } else {
        // Without a download, the local "LOCAL" bytes stay as they were.
        QCOMPARE(ClientFiles::read(files->db()), QByteArray("LOCAL"));
    }
}

// Where the scripted device departs from a normal handshake in failures(). NoBreak rows fail
// through their reply strings alone.
enum Break {
    NoBreak,
    FwinfoClosed,
    CatalogueHalf,
    CatalogueOverrun,
    AlternativesHalf,
    CatalogueUnwritable,
    CatalogueDamaged
};

// Each row gives the three info replies, a break point, the single error code expected, and the
// expected contents of the four files afterwards. "<missing>" means that ClientFiles::read found
// no readable file.
void TestVynapiHandshake::failures_data()
{
    QTest::addColumn<QByteArray>("fwinfo");
    QTest::addColumn<QByteArray>("dbinfo");
    QTest::addColumn<QByteArray>("alterinfo");
    QTest::addColumn<int>("breakAt");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArrayList>("left"); // db, db.crc, alternate.txt, alternate.crc

    // The well-formed replies: dbinfo and alterinfo carry the checksum in hex and the size in
    // decimal.
    const QByteArray fw = "fwinfo VYN K-100 1.2.3\r\n";
    const QByteArray db = "dbinfo 1234abcd " + QByteArray::number(kCatalogue.size()) + "\r\n";
    const QByteArray alt =
        "alterinfo 80000001 " + QByteArray::number(kAlternatives.size()) + "\r\n";
    // What writeOldFiles() leaves, and so what a failure before any completed download must leave
    // untouched.
    const QByteArrayList untouched{"OLD-DB", "5", "OLD-ALT", "7"};
    const QByteArray newCrc = decimal(kCatalogueCrc);

    QTest::newRow("fwinfo with four fields")
        << QByteArray("fwinfo VYN K-100 1.2\r\n") << db << alt << int(NoBreak) << -108 << untouched;
    QTest::newRow("fwinfo answered by something else")
        << QByteArray("hello\r\n") << db << alt << int(NoBreak) << -108 << untouched;
    QTest::newRow("connection closed instead of fwinfo")
        << fw << db << alt << int(FwinfoClosed) << -108 << untouched;
    QTest::newRow("dbinfo without size")
        << fw << QByteArray("dbinfo 1234abcd\r\n") << alt << int(NoBreak) << -103 << untouched;
    QTest::newRow("dbinfo answered by an error line")
        << fw << QByteArray("error busy\r\n") << alt << int(NoBreak) << -103 << untouched;
    // 5000 bytes with no line end are refused as a malformed reply, with the same code as a short
    // dbinfo line.
    QTest::newRow("dbinfo over 4 KiB without line end")
        << fw << QByteArray("dbinfo ") + QByteArray(5000, 'a') << alt << int(NoBreak) << -103
        << untouched;
    // The catalogue download finished before alterinfo failed, so the new catalogue and its
    // signed-decimal checksum stay, while the alternatives keep their old contents.
    QTest::newRow("alterinfo without size")
        << fw << db << QByteArray("alterinfo 80000001\r\n") << int(NoBreak) << -103
        << QByteArrayList{kCatalogue, newCrc, "OLD-ALT", "7"};
    // A download that does not end as announced replaces nothing: the old
    // file and its checksum stay, whole and current.
    QTest::newRow("catalogue transfer ends early")
        << fw << db << alt << int(CatalogueHalf) << -105 << untouched;
    QTest::newRow("catalogue longer than announced")
        << fw << db << alt << int(CatalogueOverrun) << -105 << untouched;
    QTest::newRow("catalogue bytes differ from the checksum")
        << fw << db << alt << int(CatalogueDamaged) << -105 << untouched;
    // As with a bad alterinfo line: the completed catalogue is kept, and only the interrupted
    // alternatives remain old.
    QTest::newRow("alternatives transfer ends early")
        << fw << db << alt << int(AlternativesHalf) << -105
        << QByteArrayList{kCatalogue, newCrc, "OLD-ALT", "7"};
    // failures() deletes the old catalogue and puts a directory at its path, so the catalogue
    // reads as missing while its old checksum "5" remains.
    QTest::newRow("catalogue target cannot be written")
        << fw << db << alt << int(CatalogueUnwritable) << -105
        << QByteArrayList{"<missing>", "5", "OLD-ALT", "7"};
}

// Drives one broken handshake to its error, checks the files and that the client stays quiet, then
// shows that a plain reconnect recovers everything.
void TestVynapiHandshake::failures()
{
    QFETCH(QByteArray, fwinfo);
    QFETCH(QByteArray, dbinfo);
    QFETCH(QByteArray, alterinfo);
    QFETCH(int, breakAt);
    QFETCH(int, code);
    QFETCH(QByteArrayList, left);

    writeOldFiles();
    // The old file must go first, because the directory is created at the same path.
    if (breakAt == CatalogueUnwritable) {
        QFile::remove(files->db());
        QVERIFY(QDir().mkdir(files->db()));
    }
    device->fwinfoReply = fwinfo;
    device->dbinfoReply = dbinfo;
    device->alterinfoReply = alterinfo;
    FakeDevice *d = device.get();
    // Replaces the device's default answering for the row's break point; every line not named
    // below still gets the default answer.
    device->onLine = [d, breakAt](const QByteArray &line) {
        if (line == "fwinfo" && breakAt == FwinfoClosed)
            d->socket->disconnectFromHost();
        else if (line == "dbsync" && breakAt == CatalogueHalf) {
            // Five bytes, then a close: the transfer ends short of the announced size.
            d->send(kCatalogue.left(5));
            d->socket->disconnectFromHost();
        } else if (line == "dbsync" && breakAt == CatalogueOverrun)
            d->send(kCatalogue + "EXTRA");
        else if (line == "dbsync" && breakAt == CatalogueDamaged) {
            QByteArray damaged = kCatalogue;
            // Flipping bit 0x20 of byte 3 keeps the length but changes the content, so only the
            // checksum check can catch it.
            damaged[3] = char(damaged[3] ^ 0x20);
            d->send(damaged);
        } else if (line == "altersync" && breakAt == AlternativesHalf) {
            d->send(kAlternatives.left(3));
            d->socket->disconnectFromHost();
        } else
            d->answerDefault(line);
    };

    QVERIFY(connectAndSettle());
    QCOMPARE(vyn_state(client), int(VYN_STATE_ERROR));
    // Exactly one error event, carrying the row's code, and no ONLINE event.
    QCOMPARE(errorCodes(log), std::vector<int>{code});
    QCOMPARE(countType(log, VYN_EVENT_ONLINE), 0);
    QCOMPARE(ClientFiles::read(files->db()), left[0]);
    QCOMPARE(ClientFiles::read(files->dbCrc()), left[1]);
    QCOMPARE(ClientFiles::read(files->alt()), left[2]);
    QCOMPARE(ClientFiles::read(files->altCrc()), left[3]);
    // Nor is any part of the interrupted download left beside them.
    QVERIFY(!QFile::exists(files->db() + ".part"));
    QVERIFY(!QFile::exists(files->alt() + ".part"));

    // No timer is left armed: no discovery, no further state change.
    const int datagrams = device->datagrams;
    pumpFor(client, log, 200);
    QCOMPARE(device->datagrams, datagrams);
    QCOMPARE(vyn_state(client), int(VYN_STATE_ERROR));
    QCOMPARE(errorCodes(log).size(), size_t(1));

    // The user recovers by connecting again; what was interrupted is
    // downloaded again.
    if (breakAt == CatalogueUnwritable)
        QVERIFY(QDir().rmdir(files->db()));
    // The scripting and replies are put back to the defaults, so the reconnect runs a normal
    // handshake.
    device->onLine = nullptr;
    device->fwinfoReply = "fwinfo VYN K-100 1.2.3\r\n";
    device->setCatalogue(kCatalogue, kCatalogueCrc);
    device->setAlternatives(kAlternatives, kAlternativesCrc);
    // Disconnects from the error state before connecting again.
    vyn_disconnect(client);
    log.clear();
    QVERIFY(connectAndSettle());
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    // After recovery, all four files hold the device's current contents, whatever the row
    // interrupted.
    QCOMPARE(ClientFiles::read(files->db()), kCatalogue);
    QCOMPARE(ClientFiles::read(files->dbCrc()), decimal(kCatalogueCrc));
    QCOMPARE(ClientFiles::read(files->alt()), kAlternatives);
    QCOMPARE(ClientFiles::read(files->altCrc()), decimal(kAlternativesCrc));
}

void TestVynapiHandshake::downloadRequestFails()
{
    // The device resets the connection right after its catalogue answer, so
    // the download request cannot be written.
    writeOldFiles();
    FakeDevice *d = device.get();
    // The dbinfo answer is sent first and the reset comes after it, so the client receives the
    // announcement but not a working connection for its dbsync request.
    device->onLine = [d](const QByteArray &line) {
        d->answerDefault(line);
        if (line == "dbinfo")
            d->resetConnection();
    };
    QVERIFY(connectAndSettle());
    // The write failure has its own code, -104, apart from the -105 of a failed transfer.
    QCOMPARE(errorCodes(log), std::vector<int>{-104});
    QCOMPARE(ClientFiles::read(files->db()), QByteArray("OLD-DB"));
    QCOMPARE(ClientFiles::read(files->dbCrc()), QByteArray("5"));
    QCOMPARE(ClientFiles::read(files->alt()), QByteArray("OLD-ALT"));
}

// Each row pairs the version the device reports with the minimum the client is created with, and
// says whether the client accepts it.
void TestVynapiHandshake::minimumFirmware_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("equal") << QByteArray("fwinfo A B 1.2.3\r\n") << 1 << 2 << 3 << true;
    QTest::newRow("patch lower") << QByteArray("fwinfo A B 1.2.2\r\n") << 1 << 2 << 3 << false;
    // Against a 1.3.0 minimum, 1.2.3 loses on minor, whatever its patch.
    QTest::newRow("minor lower") << QByteArray("fwinfo A B 1.2.3\r\n") << 1 << 3 << 0 << false;
    QTest::newRow("all higher") << QByteArray("fwinfo A B 2.5.9\r\n") << 1 << 2 << 3 << true;
    // Versions compare as major, then minor, then patch.
    QTest::newRow("newer major, older minor")
        << QByteArray("fwinfo A B 2.0.0\r\n") << 1 << 3 << 0 << true;
    QTest::newRow("newer minor, older patch")
        << QByteArray("fwinfo A B 1.3.0\r\n") << 1 << 2 << 9 << true;
    // 0.9.9 is refused against 1.0.0: the lower major decides, even with a higher minor.
    QTest::newRow("older major, newer minor")
        << QByteArray("fwinfo A B 0.9.9\r\n") << 1 << 0 << 0 << false;
}

void TestVynapiHandshake::minimumFirmware()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(bool, accepted);

    // A client with a minimum in place of the one of init().
    vyn_api_free(client);
    client = nullptr;
    const vyn_fw_version_t minimum = {major, minor, patch};
    // encodeName turns each path into the local 8-bit file-name encoding that the C call takes.
    QCOMPARE(vyn_api_init_v(&client, QFile::encodeName(files->db()).constData(),
                            QFile::encodeName(files->dbCrc()).constData(),
                            QFile::encodeName(files->alt()).constData(),
                            QFile::encodeName(files->altCrc()).constData(), &minimum),
             0);
    vyn__set_ports(client, device->udpPort(), device->tcpPort());
    device->fwinfoReply = reply;
    QVERIFY(connectAndSettle());
    if (accepted) {
        QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
        QCOMPARE(ClientFiles::read(files->db()), kCatalogue);
    } else {
        // On refusal, the error is -107, no FWINFO event is queued, and nothing is asked after
        // fwinfo.
        QCOMPARE(errorCodes(log), std::vector<int>{-107});
        QCOMPARE(countType(log, VYN_EVENT_FWINFO), 0);
        QCOMPARE(device->lines(), QList<QByteArray>{"fwinfo"});
    }
}

// The device holds back its fwinfo answer; the test then feeds the reply in pieces to check that
// the client joins a line across reads.
void TestVynapiHandshake::replyAcrossReads()
{
    FakeDevice *d = device.get();
    bool asked = false;
    // asked is captured by reference and only read inside this test, while the lambda is in use.
    device->onLine = [d, &asked](const QByteArray &line) {
        if (line == "fwinfo")
            asked = true;
        else
            d->answerDefault(line);
    };
    QCOMPARE(vyn_connect(client, "127.0.0.1"), 0);
    QVERIFY(pumpUntil(client, log, [&] { return asked; }));
    // CR and LF in different reads, the reply cut in the middle of a word.
    for (const QByteArray &piece :
         {QByteArray("fwinfo VYN K-1"), QByteArray("00 4.5.6\r"), QByteArray("\n")}) {
        device->send(piece);
        // Each piece gets 30 ms of pumping, so it arrives as its own read.
        pumpFor(client, log, 30);
        // Before the final LF, no FWINFO event appears: a lone CR does not end the line.
        if (piece != "\n")
            QCOMPARE(countType(log, VYN_EVENT_FWINFO), 0);
    }
    QVERIFY(pumpUntilSettled(client, log));
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    const vyn_event *fw = lastOfType(log, VYN_EVENT_FWINFO);
    QVERIFY(fw);
    // "4.5.6" gives major 4 and patch 6, and the text "K-1" + "00" is joined into K-100 across the
    // read boundary.
    QCOMPARE(fw->data.fwinfo.major, 4);
    QCOMPARE(fw->data.fwinfo.patch, 6);
    QCOMPARE(QByteArray(fw->data.fwinfo.text), QByteArray("K-100"));
}

void TestVynapiHandshake::emptyCatalogue()
{
    // A size of 0 completes at once: empty file, checksum recorded.  The
    // device's checksum of a file too short to have one is ffffffff.
    writeOldFiles();
    // An empty catalogue announced with the checksum ffffffff, replacing the old file.
    device->setCatalogue(QByteArray(), 0xFFFFFFFFu);
    QVERIFY(connectAndSettle());
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    QCOMPARE(ClientFiles::read(files->db()), QByteArray(""));
    // ffffffff is stored as its signed form, "-1".
    QCOMPARE(ClientFiles::read(files->dbCrc()), decimal(0xFFFFFFFFu));
    // A zero-byte download still reports DOWNLOAD_STARTED, exactly once.
    QCOMPARE(countType(log, VYN_EVENT_DB_DOWNLOAD_STARTED), 1);
}

void TestVynapiHandshake::progressPerRead()
{
    // 99992 bytes of the pattern i*31, truncated to char. With the checksum added, the file is
    // 100000 bytes long, as the total below shows.
    QByteArray body(100000 - 8, '\0');
    for (int i = 0; i < body.size(); ++i)
        body[i] = char(i * 31);
    const QByteArray big = withDeviceChecksum(body, 0x42);
    device->setCatalogue(big, 0x42);
    FakeDevice *d = device.get();
    bool asked = false;
    // The device holds back its dbsync answer so the test can deliver the file in chunks of its
    // choosing.
    device->onLine = [d, &asked](const QByteArray &line) {
        if (line == "dbsync")
            asked = true;
        else
            d->answerDefault(line);
    };
    QCOMPARE(vyn_connect(client, "127.0.0.1"), 0);
    QVERIFY(pumpUntil(client, log, [&] { return asked; }));
    // While the client waits for the download, its state is SYNCING.
    QCOMPARE(vyn_state(client), int(VYN_STATE_SYNCING));
    // The cuts give chunks of 40000, 40000 and 20000 bytes.
    const int cuts[] = {0, 40000, 80000, 100000};
    for (int i = 1; i < 4; ++i) {
        device->send(big.mid(cuts[i - 1], cuts[i] - cuts[i - 1]));
        // Each chunk is pumped until a progress event reports the running total up to that cut.
        QVERIFY(pumpUntil(client, log, [&] {
            const vyn_event *p = lastOfType(log, VYN_EVENT_DB_DOWNLOAD_PROGRESS);
            return p && p->data.progress.received == cuts[i];
        }));
    }
    QVERIFY(pumpUntilSettled(client, log));
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    std::vector<int> received;
    for (const EventPtr &e : log)
        if (e->type == VYN_EVENT_DB_DOWNLOAD_PROGRESS) {
            // total is the full announced size in every progress event.
            QCOMPARE(e->data.progress.total, 100000);
            received.push_back(e->data.progress.received);
        }
    // Exactly one progress event per delivered chunk, each with the cumulative count.
    QCOMPARE(received, (std::vector<int>{40000, 80000, 100000}));
    QCOMPARE(ClientFiles::read(files->db()), big);
}

void TestVynapiHandshake::lifecycle()
{
    // A command before any stream was opened sends nothing.
    QCOMPARE(vyn_stop(client), int(VYN_ERR_NO_STREAM));
    QCOMPARE(vyn_clientname(client), nullptr);
    QCOMPARE(vyn_hostname(client), nullptr);
    QVERIFY(connectAndSettle());
    QCOMPARE(ClientFiles::read(files->db()), kCatalogue);
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    vyn_disconnect(client);
    QCOMPARE(vyn_state(client), int(VYN_STATE_OFFLINE));
    // Freed while online: the loop's handles close with it (the sanitizer
    // build sees anything left behind).
    log.clear();
    QVERIFY(connectAndSettle());
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    // Freeing an online client returns 0; the handle is cleared so cleanup() does not free it
    // again.
    QCOMPARE(vyn_api_free(client), 0);
    client = nullptr;
    // A new client starts afresh, offline, with nothing queued.
    QCOMPARE(files->init(&client), 0);
    QCOMPARE(vyn_state(client), int(VYN_STATE_OFFLINE));
    vyn_event *e = nullptr;
    QCOMPARE(vyn_event_pull(client, &e), 0);
    QCOMPARE(e, nullptr);
}

// Every call taking a client refuses NULL with -22 and touches nothing;
// the calls that answer with a text answer NULL.
void TestVynapiHandshake::nullClientIsRefused()
{
    const vyn_song_params_t params = {7, 0, 0, 2, VYN_LINE_COUNT_DEFAULT, ""};
    const int numbers[] = {5};
    QCOMPARE(vyn_api_init(nullptr, "a", "b", "c", "d"), int(VYN_ERR_NO_CLIENT));
    const vyn_fw_version_t minimum = {1, 0, 0};
    QCOMPARE(vyn_api_init_v(nullptr, "a", "b", "c", "d", &minimum), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_api_free(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_connect(nullptr, "127.0.0.1"), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_connect(nullptr, ""), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_disconnect(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_state(nullptr), int(VYN_ERR_NO_CLIENT));
    // e starts out non-null (its own address), so the check below shows that a refused pull still
    // writes NULL.
    vyn_event *e = reinterpret_cast<vyn_event *>(&e);
    QCOMPARE(vyn_event_pull(nullptr, &e), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(e, nullptr);
    QCOMPARE(vyn_hostname(nullptr), nullptr);
    QCOMPARE(vyn_clientname(nullptr), nullptr);

    QCOMPARE(vyn_ask_player_state_long(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_play(nullptr, &params), int(VYN_ERR_NO_CLIENT));
    // With both the client and the params NULL, the missing client is the error reported.
    QCOMPARE(vyn_play(nullptr, nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_play_next(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_pause(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_stop(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_queue_add(nullptr, &params), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_queue_add_first(nullptr, &params), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_queue_modify(nullptr, &params, 1, VYN_QUEUE_MODIFY_KEY),
             int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_queue_move(nullptr, 3, 3), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_queue_move(nullptr, 1, 2), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_queue_delete(nullptr, 0), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_queue_clear(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_bgaudio_play(nullptr, "http://127.0.0.1/a.mp3"), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_bgaudio_stop(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_bgaudio_pause(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_bgaudio_resume(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_bgaudio_set_volume(nullptr, 10), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_songcounter(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_toplist(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_blacklist_enable(nullptr, 1), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_blacklist_state(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_blacklist_fetch(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_blacklist_add(nullptr, numbers, 1), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_blacklist_remove(nullptr, numbers, 1), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_blacklist_clear(nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_apply_sound_parameter_value(nullptr, 3, 50), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn_apply_sound_command(nullptr, 0), int(VYN_ERR_NO_CLIENT));
    // A value out of range is still refused first, as with a client.
    QCOMPARE(vyn_apply_sound_parameter_value(nullptr, 5, 7), int(VYN_ERR_RANGE));

    // The test-only setters also refuse a NULL client.
    QCOMPARE(vyn__set_clock(nullptr, nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn__set_ports(nullptr, 1, 2), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn__set_intervals(nullptr, 1, 2), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn__set_stage_deadline(nullptr, 1), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn__set_interface_source(nullptr, nullptr, nullptr), int(VYN_ERR_NO_CLIENT));
    QCOMPARE(vyn__set_datagram_sender(nullptr, nullptr), int(VYN_ERR_NO_CLIENT));

    // The client of init() saw none of it.
    QCOMPARE(vyn_state(client), int(VYN_STATE_OFFLINE));
    pumpFor(client, log, 50);
    QVERIFY(log.empty());
    // No call above opened a connection to the device.
    QCOMPARE(device->connections, 0);
}

// Two clients with their own folders against two devices on their own
// addresses: each downloads its device's files into its own folder and
// hears only its own device, and freeing one leaves the other running.
void TestVynapiHandshake::clientsSideBySide()
{
    // The second device listens on another loopback address, so that an
    // address mix-up between the clients would show.
    FakeDevice second(QHostAddress(QStringLiteral("127.0.0.2")));
    // A non-zero port shows the second device bound on 127.0.0.2.
    QVERIFY(second.tcpPort() != 0);
    const QByteArray secondCatalogue = withDeviceChecksum("SECOND-CATALOGUE", 0x77);
    const QByteArray secondAlternatives = withDeviceChecksum("SECOND-ALT", 0x78);
    second.setCatalogue(secondCatalogue, 0x77);
    second.setAlternatives(secondAlternatives, 0x78);
    ClientFiles otherFiles;
    vyn_client *other = nullptr;
    QCOMPARE(otherFiles.init(&other), 0);
    QVERIFY(other != client);
    // The second client gets only ports, not the short intervals of init().
    vyn__set_ports(other, second.udpPort(), second.tcpPort());
    std::vector<EventPtr> otherLog;

    QCOMPARE(vyn_connect(client, "127.0.0.1"), 0);
    QCOMPARE(vyn_connect(other, "127.0.0.2"), 0);
    // Each pull turns only its own client's loop.
    QVERIFY(pumpUntil(client, log, [&] {
        pullAll(other, otherLog);
        return settled(client) && settled(other);
    }));
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    QCOMPARE(vyn_state(other), int(VYN_STATE_ONLINE));
    QCOMPARE(QByteArray(vyn_hostname(client)), QByteArray("127.0.0.1"));
    QCOMPARE(QByteArray(vyn_hostname(other)), QByteArray("127.0.0.2"));
    QCOMPARE(ClientFiles::read(files->db()), kCatalogue);
    QCOMPARE(ClientFiles::read(files->alt()), kAlternatives);
    QCOMPARE(ClientFiles::read(otherFiles.db()), secondCatalogue);
    QCOMPARE(ClientFiles::read(otherFiles.alt()), secondAlternatives);
    // 0x77 is 119 in decimal.
    QCOMPARE(ClientFiles::read(otherFiles.dbCrc()), QByteArray("119"));
    QCOMPARE(device->connections, 1);
    QCOMPARE(second.connections, 1);

    // A notification reaches only the client of the device that sent it.
    log.clear();
    otherLog.clear();
    // A counter notification is sent only on the second device's connection.
    second.send("counter 42\r\n");
    QVERIFY(pumpUntil(other, otherLog,
                      [&] { return lastOfType(otherLog, VYN_EVENT_COUNTER) != nullptr; }));
    QCOMPARE(lastOfType(otherLog, VYN_EVENT_COUNTER)->data.counter, 42);
    // 50 ms of pumping the first client shows that no counter event reached it.
    pumpFor(client, log, 50);
    QCOMPARE(countType(log, VYN_EVENT_COUNTER), 0);
    // A command goes out on its own client's connection only.
    device->clearReceived();
    second.clearReceived();
    // toplist goes out as "top-list" on the first device only; the second device receives nothing.
    QCOMPARE(vyn_toplist(client), 0);
    QVERIFY(pumpUntil(client, log, [this] { return device->received == "top-list\r\n"; }));
    pumpFor(other, otherLog, 50);
    QCOMPARE(second.received, QByteArray());

    // Freeing one leaves the other online and talking.
    QCOMPARE(vyn_api_free(other), 0);
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    QCOMPARE(vyn_songcounter(client), 0);
    QVERIFY(pumpUntil(client, log, [this] { return device->received.endsWith("counter\r\n"); }));
    QCOMPARE(countType(log, VYN_EVENT_OFFLINE), 0);
}

// Every request of the handshake left unanswered, and each download cut
// off with the connection left open: the stage's silence deadline fails it
// as a lost connection, no file is written, and discovery runs again.
void TestVynapiHandshake::silentStage_data()
{
    // -1 ignores the request entirely; 0 also sends nothing, but marks a download row for the file
    // checks in silentStage().
    QTest::addColumn<QByteArray>("unanswered"); // the request the device ignores
    QTest::addColumn<int>("sentOf");            // or: bytes of the download it sends
    QTest::newRow("firmware") << QByteArray("fwinfo") << -1;
    QTest::newRow("catalogue information") << QByteArray("dbinfo") << -1;
    QTest::newRow("alternatives information") << QByteArray("alterinfo") << -1;
    QTest::newRow("catalogue download, nothing") << QByteArray("dbsync") << 0;
    QTest::newRow("catalogue download, half") << QByteArray("dbsync") << 7;
    QTest::newRow("alternatives download, half") << QByteArray("altersync") << 6;
}

void TestVynapiHandshake::silentStage()
{
    QFETCH(QByteArray, unanswered);
    QFETCH(int, sentOf);
    // 150 ms of silence in a stage fails it.
    vyn__set_stage_deadline(client, 150);
    FakeDevice *d = device.get();
    // After the first sentOf bytes of the download are sent, the device stays silent with the
    // connection open.
    device->onLine = [d, unanswered, sentOf](const QByteArray &line) {
        if (line != unanswered)
            d->answerDefault(line);
        else if (sentOf > 0)
            d->send((line == "dbsync" ? d->dbContent : d->alterContent).left(sentOf));
    };
    QVERIFY(connectAndSettle());
    // The silence is reported as VYN_ERR_CONNECTION, and the client is left in ERROR.
    QCOMPARE(errorCodes(log), std::vector<int>{VYN_ERR_CONNECTION});
    QCOMPARE(vyn_state(client), int(VYN_STATE_ERROR));
    // In the download rows of a fresh folder, neither the data file nor its checksum, nor any
    // .part file, exists afterwards.
    if (sentOf >= 0) {
        const bool catalogue = unanswered == "dbsync";
        QCOMPARE(ClientFiles::read(catalogue ? files->dbCrc() : files->altCrc()),
                 QByteArray("<missing>"));
        QCOMPARE(ClientFiles::read(catalogue ? files->db() : files->alt()),
                 QByteArray("<missing>"));
        QVERIFY(!QFile::exists((catalogue ? files->db() : files->alt()) + ".part"));
    }
    // Discovery again, and a second connection.
    QVERIFY(pumpUntil(client, log, [this] { return device->connections == 2; }));
    // The first connection ended right after the unanswered request.
    const QList<QByteArray> sent = device->lines();
    // Received lines are never cleared here, so indexOf finds the request of the first connection,
    // and the line after it shows that the client sent unsubscribe next.
    const int at = sent.indexOf(unanswered);
    QVERIFY(at >= 0);
    QCOMPARE(sent.value(at + 1), QByteArray("unsubscribe"));
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestVynapiHandshake)
#include "tst_vynapi_handshake.moc"
