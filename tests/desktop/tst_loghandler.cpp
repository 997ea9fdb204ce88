/*
 * Tests the log handler: the line layout formatLogLine gives each message type, the log file's
 * place beside the executable, a set-up that fails when the file cannot be created, and, once a
 * handler is installed, lines written at once, a fresh file on each set-up and whole lines from
 * several threads. The slots run in the order declared, so the failing set-up comes before any
 * handler is installed, and every later set-up leaves its handler in place for the tests after it.
 * All the log files live in the one temporary folder m_dir, checked in initTestCase.
 */
#include "loghandler.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Returns an empty list when the file cannot be opened; the piece after the final newline is
// dropped, so "a\nb\n" gives two lines.
QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A set-up after the first one logs its own line through the handler
    // already installed; only the messages of the test count here.
    lines = lines.filter(QRegularExpression(QStringLiteral("^(?!.*log file path )")));
    return lines;
}

// A tag in brackets, then day.month.year, time with milliseconds, then the text; info messages
// carry no tag and would not match.
const QRegularExpression logLine(
    QStringLiteral("^\\[[DWCF]\\]\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d .*$"));

} // namespace

class TestLogHandler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lineLayout_data();
    void lineLayout();
    void pathIsBesideExecutable();
    void unopenableFileInstallsNothing();
    void writesEveryMessageAsOneLine();
    void secondSetupStartsAfreshFile();
    void concurrentMessagesStayWhole();

private:
    QTemporaryDir m_dir;
};

void TestLogHandler::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestLogHandler::lineLayout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    // The stamp is what the fixed moment in lineLayout gives: 24 June 2015 14:51:04.123 reads as
    // "24.06.15 14:51:04.123".
    const QString stamp = QStringLiteral("24.06.15 14:51:04.123 ");
    QTest::newRow("warning x") << int(QtWarningMsg) << "x"
                               << "[W]" + stamp + "x\n";
    QTest::newRow("debug") << int(QtDebugMsg) << "event: 3"
                           << "[D]" + stamp + "event: 3\n";
    QTest::newRow("critical") << int(QtCriticalMsg) << "c"
                              << "[C]" + stamp + "c\n";
    QTest::newRow("fatal") << int(QtFatalMsg) << "f"
                           << "[F]" + stamp + "f\n";
    QTest::newRow("info has no tag") << int(QtInfoMsg) << "i" << stamp + "i\n";
    QTest::newRow("empty message") << int(QtWarningMsg) << ""
                                   << "[W]" + stamp + "\n";
    QTest::newRow("cyrillic") << int(QtDebugMsg) << QStringLiteral("Готово")
                              << "[D]" + stamp + QStringLiteral("Готово\n");
}

void TestLogHandler::lineLayout()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    // A fixed moment keeps the expected stamp independent of the clock.
    const QDateTime when(QDate(2015, 6, 24), QTime(14, 51, 4, 123));
    QCOMPARE(formatLogLine(QtMsgType(type), when, message), expected);
}

void TestLogHandler::pathIsBesideExecutable()
{
    QCOMPARE(logFilePath(), QCoreApplication::applicationDirPath() + QStringLiteral("/debug.log"));
}

void TestLogHandler::unopenableFileInstallsNothing()
{
    const QString path = m_dir.filePath(QStringLiteral("missing/folder/debug.log"));
    // The warning must appear, and ignoring it keeps it from counting as a failure.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^log handler create file: .* error: ")));
    QVERIFY(!setupLogHandler(path));
    // With no handler installed, this message must not create the file either.
    qDebug("not for any file");
    QVERIFY(!QFile::exists(path));
}

void TestLogHandler::writesEveryMessageAsOneLine()
{
    const QString path = m_dir.filePath(QStringLiteral("debug.log"));
    QVERIFY(setupLogHandler(path));
    qDebug("first");
    qWarning("second line");
    // Written at once, not when the process ends.
    const QStringList lines = fileLines(path);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(logLine.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
    QVERIFY(lines.at(0).startsWith(QLatin1String("[D]")));
    QVERIFY(lines.at(0).endsWith(QLatin1String(" first")));
    QVERIFY(lines.at(1).startsWith(QLatin1String("[W]")));
    QVERIFY(lines.at(1).endsWith(QLatin1String(" second line")));
}

void TestLogHandler::secondSetupStartsAfreshFile()
{
    const QString path = m_dir.filePath(QStringLiteral("again.log"));
    QVERIFY(setupLogHandler(path));
    qDebug("old run");
    // The second set-up starts the file afresh, so only the message after it remains.
    QVERIFY(setupLogHandler(path));
    qDebug("new run");
    const QStringList lines = fileLines(path);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.at(0).endsWith(QLatin1String(" new run")));
}

void TestLogHandler::concurrentMessagesStayWhole()
{
    const QString path = m_dir.filePath(QStringLiteral("threads.log"));
    QVERIFY(setupLogHandler(path));
    const int threads = 4;
    const int perThread = 300;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        // Four threads log 300 messages each at the same time; 1200 lines that each match the
        // whole layout show that no two messages were mixed into one line.
        workers.emplace_back(QThread::create([t] {
            for (int i = 0; i < perThread; ++i)
                qWarning("thread %d message %d with some padding text", t, i);
        }));
        workers.back()->start();
    }
    for (auto& worker : workers)
        QVERIFY(worker->wait(20000));

    const QStringList lines = fileLines(path);
    QCOMPARE(lines.size(), threads * perThread);
    const QRegularExpression whole(
        QStringLiteral(" thread \\d message \\d+ with some padding text$"));
    for (const QString& line : lines) {
        QVERIFY2(logLine.match(line).hasMatch(), qPrintable(line));
        QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestLogHandler)
#include "tst_loghandler.moc"
