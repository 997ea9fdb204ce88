// vynctl history and songbook as programs over a data folder: argument
// errors, the history by evenings and as CSV, and a songbook of a generated
// catalogue read back with pdftotext.

#include "catgen.h"
#include "historystore.h"

#include "vynmediadb.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Result of one vynctl run; exitCode stays -1 and both outputs stay empty when the process times
// out, and exitCode is -1 too after a crash.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run vynctl(const QStringList &arguments)
{
    QProcess p;
    // VYNCTL_PATH is fixed at build time; each run waits up to 60 s.
    p.start(QStringLiteral(VYNCTL_PATH), arguments);
    Run run;
    if (!p.waitForFinished(60000))
        return run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// The artist is always "Artist", key -1 and tempo 2, which the history output shows as "key -1"
// and "tempo +2"; completed keeps the entry's default, which the expected output prints as stopped
// and, in CSV, as no.
HistoryEntry play(const QDateTime &when, int number, const QString &title, const QString &singer)
{
    HistoryEntry e;
    e.started = when.toUTC();
    e.number = number;
    e.title = title;
    e.artist = QStringLiteral("Artist");
    e.singer = singer;
    e.key = -1;
    e.tempo = 2;
    return e;
}

} // namespace

class TestVynCtlEvening : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void badArguments_data();
    void badArguments();
    void noHistory();
    void historyByEvenings();
    void historyCsv();
    void songbook();

private:
    QTemporaryDir dir;
    QString data;
};

void TestVynCtlEvening::initTestCase()
{
    QVERIFY(dir.isValid());
    data = dir.filePath(QStringLiteral("data"));
    QString error;
    // Sixty songs, the count the songbook test expects both in the summary and from the C API.
    QVERIFY2(generateCatalogue(data, 60, 7, &error), qPrintable(error));
    HistoryStore store;
    QVERIFY(store.open(data + QStringLiteral("/history.db")));
    // Two evenings, a week apart, in local time.
    const QDateTime first(QDate(2026, 12, 5), QTime(20, 0));
    // Three plays: two three hours apart on one evening and one a week later; the second has no
    // singer and a title starting with '='.
    QVERIFY(store.addPlay(play(first, 10001, QStringLiteral("Калинка"), QStringLiteral("Анна"))) >
            0);
    QVERIFY(store.addPlay(play(first.addSecs(3 * 3600), 10002, QStringLiteral("=1+1"), QString())) >
            0);
    QVERIFY(store.addPlay(play(first.addDays(7), 10003, QStringLiteral("Let It Be"),
                               QStringLiteral("Boris"))) > 0);
}

void TestVynCtlEvening::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("since not a date")
        << QStringList{"history", "--since", "2026-13-01"} << "--since";
    QTest::newRow("since alone") << QStringList{"history", "--since"} << "need a value";
    QTest::newRow("unknown option") << QStringList{"history", "--json"} << "--json";
    QTest::newRow("stray word") << QStringList{"history", "today"} << "today";
    QTest::newRow("no out") << QStringList{"songbook"} << "--out";
    QTest::newRow("bad order") << QStringList{"songbook", "--out", "x.pdf", "--by", "genre"}
                               << "--by";
    QTest::newRow("bad type") << QStringList{"songbook", "--out", "x.pdf", "--type", "karaoke"}
                              << "--type";
}

void TestVynCtlEvening::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = vynctl(QStringList{QStringLiteral("--data"), data} + arguments);
    // Every bad argument exits with 2, names the offending word or option on standard error, and
    // prints nothing to standard output.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // x.pdf is relative, so this checks the test's working folder for a songbook written despite
    // the error.
    QVERIFY(!QFile::exists(QStringLiteral("x.pdf")));
}

void TestVynCtlEvening::noHistory()
{
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    const Run history = vynctl({QStringLiteral("--data"), empty, QStringLiteral("history")});
    // With no history.db the command exits 7, and it must not create the file while looking for
    // it.
    QCOMPARE(history.exitCode, 7);
    QVERIFY2(history.err.contains(QLatin1String("no history")), qPrintable(history.err));
    QVERIFY(!QFile::exists(empty + QStringLiteral("/history.db")));
    const Run book = vynctl({QStringLiteral("--data"), empty, QStringLiteral("songbook"),
                             QStringLiteral("--out"), empty + QStringLiteral("/book.pdf")});
    // songbook on an empty folder also exits 7, for the missing catalogue.
    QCOMPARE(book.exitCode, 7);
    QVERIFY2(book.err.contains(QLatin1String("no catalogue")), qPrintable(book.err));
}

void TestVynCtlEvening::historyByEvenings()
{
    Run run = vynctl({QStringLiteral("--data"), data, QStringLiteral("history")});
    QCOMPARE(run.exitCode, 0);
    QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Five lines: a heading and two plays for the first evening, then a heading and one play for
    // the second; the 23:00 play stays in the first evening.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QStringLiteral("Evening of 2026-12-05 20:00, 2 songs"));
    // Fields are tab-separated after a two-space indent: time, number, title, artist, singer, key,
    // signed tempo and the stopped mark.
    QCOMPARE(lines.at(1),
             QStringLiteral("  20:00\t10001\tКалинка\tArtist\tАнна\tkey -1\ttempo +2\tstopped"));
    QCOMPARE(lines.at(3), QStringLiteral("Evening of 2026-12-12 20:00, 1 song"));

    run = vynctl({QStringLiteral("--data"), data, QStringLiteral("history"),
                  QStringLiteral("--since=2026-12-06")});
    QCOMPARE(run.exitCode, 0);
    lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // --since in its = form drops the first evening, leaving one heading and the Let It Be play.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(1).contains(QLatin1String("Let It Be")));
}

void TestVynCtlEvening::historyCsv()
{
    const Run run = vynctl(
        {QStringLiteral("--data"), data, QStringLiteral("history"), QStringLiteral("--csv")});
    QCOMPARE(run.exitCode, 0);
    // CSV rows end in CRLF: a header and then one row per play.
    const QStringList lines = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("started,number,title,artist,singer,key,tempo,completed"));
    // In the second play, the title starting with '=' gains a leading apostrophe, the missing
    // singer is an empty field and the completed column reads no.
    QCOMPARE(lines.at(2), QStringLiteral("2026-12-05 23:00:00,10002,'=1+1,Artist,,-1,2,no"));
}

void TestVynCtlEvening::songbook()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
    const Run run =
        vynctl({QStringLiteral("--data"), data, QStringLiteral("songbook"), QStringLiteral("--out"),
                pdf, QStringLiteral("--by"), QStringLiteral("number")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QLatin1String("60 songs")), qPrintable(run.out + run.err));
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Every song's number is in the book, with the first word of its title.
    const QByteArray cache = QFile::encodeName(dir.filePath(QStringLiteral("search.index")));
    // Opened with its own index file in the test folder rather than in the data folder, to list
    // the songs the book must hold.
    vyn_media_db_t *h =
        vyn_db_open(QFile::encodeName(data + QStringLiteral("/content.db")).constData(),
                    cache.constData(), nullptr);
    QVERIFY(h);
    const size_t count = vyn_song_info_count(h);
    QCOMPARE(count, size_t(60));
    for (size_t i = 0; i < count; ++i) {
        const vyn_song_info_t *s = vyn_song_info_by_index(h, i);
        const QString word = QString::fromUtf8(s->title).section(QLatin1Char(' '), 0, 0);
        const QString line = QString::number(s->num) + QLatin1Char(' ') + word;
        // The handle is closed before QFAIL, which returns from the test function.
        if (!text.contains(line)) {
            vyn_db_close(h);
            QFAIL(qPrintable(QStringLiteral("missing: ") + line));
        }
    }

    // Live recordings only (a lossless one is live too).
    int live = 0;
    // The type is tested as a bit, so a type with the live bit and others set counts as live.
    for (size_t i = 0; i < count; ++i)
        live += (vyn_song_info_by_index(h, i)->type & VYN_MEDIA_TYPE_LIVE) ? 1 : 0;
    vyn_db_close(h);
    // A count strictly between 0 and 60 makes the --type live summary differ from the full book.
    QVERIFY(live > 0 && live < 60);
    const Run lives =
        vynctl({QStringLiteral("--data"), data, QStringLiteral("songbook"), QStringLiteral("--out"),
                pdf, QStringLiteral("--type"), QStringLiteral("live")});
    QCOMPARE(lives.exitCode, 0);
    QVERIFY2(lives.out.contains(QStringLiteral(": %1 songs").arg(live)), qPrintable(lives.out));
}

QTEST_GUILESS_MAIN(TestVynCtlEvening)
#include "tst_vynctlevening.moc"
