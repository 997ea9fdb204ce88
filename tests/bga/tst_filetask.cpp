// One file served to one connection: chunking driven by the socket's write
// confirmations, progress and completion, and the ways a transfer ends
// early.  The task runs on the test's own thread here; the server's worker
// thread is covered by the server's test.

#include "filetask.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// Records the size of every write the task makes, i.e. its chunks.
class RecordingSocket : public QTcpSocket
{
public:
    // Holds the size of each writeData call, in order, which is how the task's chunks show up.
    QList<qint64> writes;

protected:
    // Records the size and passes the data through unchanged.
    qint64 writeData(const char *data, qint64 size) override
    {
        writes << size;
        return QTcpSocket::writeData(data, size);
    }
};

// Without the i / 251 term the bytes would repeat every 256. A 65536-byte chunk would then hold
// the same bytes wherever it landed, so a misplaced chunk would still compare equal.
QByteArray contentOf(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

} // namespace

// init gives each test function a fresh listener, socket pair and event list. A test sets sender
// to null once a task has adopted it, so cleanup deletes only a socket no task owns.
class TestFileTask : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void wholeFileInChunks_data();
    void wholeFileInChunks();
    void emptyFileFinishesAtOnce();
    void shrunkFileEndsWithError_data();
    void shrunkFileEndsWithError();
    void missingFileThrows();
    void readerGoneEndsWithError();
    void taskEndedEarlyIsSilent();
    void slowReaderKeepsBufferBounded();

private:
    QString writeFile(const QByteArray &content);
    // Connects the task's socket to a reader on 127.0.0.1.
    void makeLink();
    void makeTask(const QString &path);
    void readAll();

    QTemporaryDir dir;
    QTcpServer listener;
    // The test owns this socket until a FileTask takes it.
    RecordingSocket *sender = nullptr;
    // The receiver is detached from the listener, so the test owns it and deletes it in cleanup.
    QTcpSocket *receiver = nullptr;
    QByteArray received;
    // Set when the receiver sees the connection close, after it has read the last bytes.
    bool receiverEnded = false;
    std::unique_ptr<FileTask> task;
    QStringList events;
};

void TestFileTask::init()
{
    QVERIFY(dir.isValid());
    received.clear();
    receiverEnded = false;
    events.clear();
    makeLink();
}

void TestFileTask::cleanup()
{
    // The task goes first, since it may hold the sender. Deleting a null sender does nothing.
    task.reset();
    delete sender; // only when no task adopted it
    sender = nullptr;
    delete receiver;
    receiver = nullptr;
    // The next init calls listen again, which needs the listener closed first.
    listener.close();
}

QString TestFileTask::writeFile(const QByteArray &content)
{
    // Every test uses the same name, so each call overwrites the previous file.
    const QString path = dir.filePath(QStringLiteral("song.mp3"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test file");
    return path;
}

void TestFileTask::makeLink()
{
    // Port 0 lets the system pick a free port.
    QVERIFY(listener.listen(QHostAddress(QHostAddress::LocalHost), 0));
    sender = new RecordingSocket;
    sender->connectToHost(QHostAddress(QHostAddress::LocalHost), listener.serverPort());
    QVERIFY(sender->waitForConnected(5000));
    QVERIFY(listener.waitForNewConnection(5000));
    receiver = listener.nextPendingConnection();
    QVERIFY(receiver);
    // A pending connection starts as a child of the listener. Detaching it ties its lifetime to
    // the test instead.
    receiver->setParent(nullptr);
    connect(receiver, &QTcpSocket::readyRead, this, &TestFileTask::readAll);
    connect(receiver, &QTcpSocket::disconnected, this, [this] {
        // The remaining bytes are read before the flag is raised, so received is complete once a
        // test sees receiverEnded.
        readAll();
        receiverEnded = true;
    });
}

void TestFileTask::makeTask(const QString &path)
{
    // The constructor opens the file, as missingFileThrows shows, and takes the socket.
    task = std::make_unique<FileTask>(path, sender);
    connect(task.get(), &FileTask::bytesSent, this, [this](qlonglong sent, qlonglong total) {
        events << QStringLiteral("%1/%2").arg(sent).arg(total);
    });
    connect(task.get(), &FileTask::finished, this,
            [this] { events << QStringLiteral("finished"); });
    connect(task.get(), &FileTask::error, this,
            [this](const QString &message) { events << QStringLiteral("error: ") + message; });
}

void TestFileTask::readAll()
{
    if (receiver->isOpen())
        received += receiver->readAll();
}

void TestFileTask::wholeFileInChunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<qint64>>("chunks");

    // Chunks are 65536 bytes and the last one holds the remainder: 100000 − 65536 = 34464, and
    // 200000 − 3 × 65536 = 3392.
    QTest::newRow("100000 bytes") << 100000 << QList<qint64>{65536, 34464};
    QTest::newRow("one byte") << 1 << QList<qint64>{1};
    QTest::newRow("exactly one chunk") << 65536 << QList<qint64>{65536};
    QTest::newRow("exactly two chunks") << 131072 << QList<qint64>{65536, 65536};
    QTest::newRow("four chunks") << 200000 << QList<qint64>{65536, 65536, 65536, 3392};
}

void TestFileTask::wholeFileInChunks()
{
    QFETCH(int, size);
    QFETCH(QList<qint64>, chunks);
    const QByteArray content = contentOf(size);
    // The socket is kept here because sender is cleared once the task adopts it, and its writes
    // are still checked afterwards.
    RecordingSocket *socket = sender;
    makeTask(writeFile(content));
    sender = nullptr;

    task->start();

    QTRY_VERIFY(receiverEnded);
    QCOMPARE(received.size(), content.size());
    QVERIFY(received == content);
    QCOMPARE(socket->writes, chunks);

    // Progress grows with every confirmation and ends at the whole file,
    // followed by exactly one completion.
    QVERIFY(events.size() >= 2);
    QCOMPARE(events.last(), QStringLiteral("finished"));
    QCOMPARE(events.count(QStringLiteral("finished")), 1);
    qlonglong previous = 0;
    for (int i = 0; i < events.size() - 1; ++i) {
        const QStringList parts = events[i].split(QLatin1Char('/'));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[1].toLongLong(), qlonglong(size));
        // Progress must rise strictly and always report the file's full size as its total.
        QVERIFY2(parts[0].toLongLong() > previous, qPrintable(events.join(QLatin1Char(' '))));
        previous = parts[0].toLongLong();
    }
    QCOMPARE(events[events.size() - 2], QStringLiteral("%1/%1").arg(size));
}

void TestFileTask::emptyFileFinishesAtOnce()
{
    RecordingSocket *socket = sender;
    makeTask(writeFile(QByteArray()));
    sender = nullptr;

    task->start();

    // This is checked right after start with no waiting, so an empty file must report "finished"
    // within start itself.
    QCOMPARE(events, QStringList{QStringLiteral("finished")});
    QTRY_VERIFY(receiverEnded);
    QVERIFY(received.isEmpty());
    QVERIFY(socket->writes.isEmpty());
}

void TestFileTask::shrunkFileEndsWithError_data()
{
    QTest::addColumn<int>("left");

    QTest::newRow("emptied") << 0;
    QTest::newRow("inside the first chunk") << 1000;
    QTest::newRow("at a chunk's end") << 65536;
    QTest::newRow("inside the second chunk") << 70000;
}

void TestFileTask::shrunkFileEndsWithError()
{
    QFETCH(int, left);
    const QByteArray content = contentOf(100000);
    const QString path = writeFile(content);
    makeTask(path);
    sender = nullptr;
    // The size was taken when the task opened the file; the file loses its
    // tail before the bytes are read.
    QVERIFY(QFile::resize(path, left));

    task->start();

    QTRY_VERIFY(receiverEnded);
    QVERIFY(received == content.left(left));
    QVERIFY(!events.isEmpty());
    QCOMPARE(events.last(), QStringLiteral("error: file ended before all its bytes were read"));
    QCOMPARE(events.filter(QStringLiteral("error")).size(), 1);
    QVERIFY(!events.contains(QStringLiteral("finished")));
}

void TestFileTask::missingFileThrows()
{
    const QString path = dir.filePath(QStringLiteral("gone.mp3"));
    try {
        // The constructor throws, so the task never adopts the socket, sender stays set, and
        // cleanup deletes it.
        FileTask doomed(path, sender);
        QFAIL("a task for a missing file was created");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("failed to open file for reading"));
    }
    // Not adopted: the caller still owns the connection.
    QVERIFY(sender->parent() == nullptr);
}

void TestFileTask::readerGoneEndsWithError()
{
    // 4 MiB is far more than a single chunk. The abort resets the connection before the task
    // starts writing.
    makeTask(writeFile(contentOf(4 * 1024 * 1024)));
    sender = nullptr;
    receiver->abort();

    task->start();

    QTRY_COMPARE(events.filter(QStringLiteral("error")).size(), 1);
    QVERIFY(!events.contains(QStringLiteral("finished")));
    QVERIFY(events.last().startsWith(QStringLiteral("error: ")));
    // "error: " is 7 characters, so the message after it must not be empty.
    QVERIFY(events.last().size() > 7);
}

void TestFileTask::taskEndedEarlyIsSilent()
{
    // The reader stops taking data after one byte, like a paused player.
    receiver->setReadBufferSize(1);
    disconnect(receiver, &QTcpSocket::readyRead, this, &TestFileTask::readAll);
    makeTask(writeFile(contentOf(32 * 1024 * 1024)));
    sender = nullptr;

    task->start();
    // Waits for the first progress report, so the transfer is under way before the task is
    // destroyed.
    QTRY_VERIFY(!events.isEmpty());
    QElapsedTimer clock;
    clock.start();
    task.reset();

    QVERIFY2(clock.elapsed() < 5000, "ending a transfer waited for the reader");
    // The receiver is drained again, so the close sent when the task was destroyed can arrive.
    receiver->setReadBufferSize(0);
    connect(receiver, &QTcpSocket::readyRead, this, &TestFileTask::readAll);
    readAll();
    QTRY_VERIFY(receiverEnded);
    QVERIFY(received.size() < 32 * 1024 * 1024);
    QVERIFY(events.filter(QStringLiteral("error")).isEmpty());
    QVERIFY(!events.contains(QStringLiteral("finished")));
}

// A reader that takes 4 KiB every few milliseconds behind a small send
// buffer: each write notification reports a few KiB.  The bytes waiting in
// the socket stay within the high-water mark and one chunk whatever the
// file's size, and every byte still arrives.
void TestFileTask::slowReaderKeepsBufferBounded()
{
    const QByteArray content = contentOf(3 * 1024 * 1024);
    RecordingSocket *socket = sender;
    // 16 KiB buffers on both sides keep the system from soaking up the file, so the task's own
    // buffering is what gets measured.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 16 * 1024);
    receiver->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
    receiver->setReadBufferSize(4096);
    disconnect(receiver, &QTcpSocket::readyRead, this, &TestFileTask::readAll);
    QTimer slowReader;
    connect(&slowReader, &QTimer::timeout, this, [this] { received += receiver->read(4096); });
    makeTask(writeFile(content));
    sender = nullptr;
    qint64 peak = 0;
    // The peak is sampled at every write confirmation and once right after start, which covers the
    // writes made before any confirmation arrives.
    connect(socket, &QTcpSocket::bytesWritten, this,
            [&peak, socket] { peak = qMax(peak, socket->bytesToWrite()); });

    slowReader.start(3);
    task->start();
    peak = qMax(peak, socket->bytesToWrite());
    // The timer reads 4096 bytes every 3 ms, so 3 MiB needs 768 reads, about 2.3 s at best. Timers
    // can run slower than that, hence the wide timeout.
    QTRY_VERIFY_WITH_TIMEOUT(receiverEnded, 60000);
    // Collects any bytes the timer had not yet read when the connection closed.
    readAll();

    qInfo("peak bytes waiting: %lld", peak);
    QVERIFY2(peak <= FileTask::highWaterMark + FileTask::chunkSize,
             qPrintable(QString::number(peak)));
    QCOMPARE(received.size(), content.size());
    QVERIFY(received == content);
    QCOMPARE(events.last(), QStringLiteral("finished"));
}

QTEST_GUILESS_MAIN(TestFileTask)
#include "tst_filetask.moc"
