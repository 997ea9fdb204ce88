// The songbook read back as text with pdftotext: songs in both scripts come
// out as themselves, under headings in the order the book promises.

#include "songbookwriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Six songs in three thousand-ranges, two scripts and four artists, listed so that input order
// matches none of the three expected orders; Катюша comes before Калинка here, so the
// within-heading check needs real sorting.
QVector<SongbookEntry> songs()
{
    return {{30002, QStringLiteral("Yesterday"), QStringLiteral("The Beatles")},
            {20001, QStringLiteral("Ёлочка"), QStringLiteral("Детский хор")},
            {10003, QStringLiteral("Катюша"), QStringLiteral("Ансамбль")},
            {30001, QStringLiteral("Let It Be"), QStringLiteral("The Beatles")},
            {10001, QStringLiteral("Калинка"), QStringLiteral("Ансамбль")},
            {20002, QStringLiteral("Abba Medley"), QStringLiteral("ABBA")}};
}

} // namespace

class TestSongbook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void headingsInOrder_data();
    void headingsInOrder();
    void stoppedLeavesNoFile();
    void unwritablePath();

private:
    // The non-empty lines of the PDF's text.
    QStringList text(const QString &pdf);

    // One temporary folder for the whole test object; every PDF of every test function and data
    // row goes into it, and it is removed with the object.
    QTemporaryDir dir;
};

void TestSongbook::initTestCase()
{
    // A skip here skips every test of the class, including the two that never call pdftotext.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

QStringList TestSongbook::text(const QString &pdf)
{
    QProcess p;
    // The lone "-" sends the text to standard output instead of a file, and UTF-8 keeps the
    // Cyrillic headings comparable with the QStringLiteral values.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // On a timeout after 30 s or a failing exit the list is empty, so the heading comparison in
    // headingsInOrder fails rather than passing on nothing.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QStringList lines;
    for (const QString &line :
         QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

void TestSongbook::headingsInOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QString>("line");
    // Russian rules: Cyrillic before Latin; Ё sorts with Е.
    QTest::newRow("artist") << int(SongbookWriter::Order::Artist)
                            << QStringList{"Ансамбль", "Детский хор", "ABBA", "The Beatles"}
                            << QStringLiteral("10001 Калинка");
    // Six titles give five headings: Калинка and Катюша share К, and Abba Medley gives the A.
    QTest::newRow("title") << int(SongbookWriter::Order::Title)
                           << QStringList{"Ё", "К", "A", "L", "Y"}
                           << QStringLiteral("30002 Yesterday");
    // Number headings are thousand-wide ranges: 10001 and 10003 fall in 10000–10999, and the
    // 20000s and 30000s follow the same way.
    QTest::newRow("number") << int(SongbookWriter::Order::Number)
                            << QStringList{"10000–10999", "20000–20999", "30000–30999"}
                            << QStringLiteral("20001 Ёлочка");
}

void TestSongbook::headingsInOrder()
{
    QFETCH(int, order);
    QFETCH(QStringList, headings);
    QFETCH(QString, line);
    // The order value in the file name gives each data row its own PDF in the shared folder.
    const QString path = dir.filePath(QStringLiteral("book-%1.pdf").arg(order));
    SongbookWriter writer;
    int lastDone = -1;
    QVERIFY2(writer.write(path, songs(), SongbookWriter::Order(order),
                          [&](int done, int total) {
                              // Records done only on the call where done equals total, so lastDone
                              // > 0 below proves a final progress report with a non-zero total.
                              lastDone = done == total ? done : lastDone;
                              return true;
                          }),
             qPrintable(writer.error()));
    QVERIFY(lastDone > 0);
    QCOMPARE(writer.pageCount(), 1);
    // A finished write must leave nothing named like the target plus .part beside it.
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    const QStringList lines = text(path);
    QStringList seen;
    // Keeping only the lines that equal a heading, in document order, makes the comparison fail on
    // a missing, extra or repeated heading as well as on a wrong order.
    for (const QString &l : lines) {
        if (headings.contains(l))
            seen << l;
    }
    QCOMPARE(seen, headings);
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [&](const QString &l) { return l.startsWith(line); }),
             qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(lines.contains(QStringLiteral("Page 1")));
    // Within a heading the titles keep their order: Калинка before Катюша.
    if (SongbookWriter::Order(order) == SongbookWriter::Order::Artist) {
        // QStringList::indexOf with a regular expression needs the whole line to match; a missing
        // Катюша gives -1 and fails the check below.
        const int kalinka = lines.indexOf(QRegularExpression(QStringLiteral("10001 .*")));
        const int katyusha = lines.indexOf(QRegularExpression(QStringLiteral("10003 .*")));
        QVERIFY(kalinka >= 0 && kalinka < katyusha);
    }
}

void TestSongbook::stoppedLeavesNoFile()
{
    const QString path = dir.filePath(QStringLiteral("stopped.pdf"));
    SongbookWriter writer;
    QVERIFY(!writer.write(path, songs(), SongbookWriter::Order::Artist,
                          [](int, int) { return false; }));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
}

void TestSongbook::unwritablePath()
{
    SongbookWriter writer;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/book.pdf"));
    // The warning expected when the writer's painter cannot start on a file in a folder that does
    // not exist.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!writer.write(path, songs(), SongbookWriter::Order::Title));
    QVERIFY2(writer.error().contains(path), qPrintable(writer.error()));
}

QTEST_MAIN(TestSongbook)
#include "tst_songbook.moc"
