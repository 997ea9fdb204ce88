// The fast file checksum gives exactly the value of the plain one.
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "vyncrc.h"

namespace {

// True only when the file opened and every byte was written; Truncate keeps a shorter rewrite from
// leaving old bytes behind.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

} // namespace

class TestFileCrc : public QObject
{
    Q_OBJECT

private slots:
    void sameAsPlainChecksum_data();
    void sameAsPlainChecksum();
    void knownValue();
    void missingFile();
};

void TestFileCrc::sameAsPlainChecksum_data()
{
    QTest::addColumn<int>("size");
    // The sizes sit on and beside the 512-byte read chunk and whole mebibytes, some with the four
    // trailing bytes the device checksum leaves out, plus the shortest lengths around eight bytes.
    for (int size : {0, 1, 7, 8, 9, 12, 13, 511, 512, 516, 4099, (1 << 20) + 4, (1 << 20) + 13,
                     3 * (1 << 20) + 7})
        QTest::addRow("%d bytes", size) << size;
}

void TestFileCrc::sameAsPlainChecksum()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    QByteArray content(size, Qt::Uninitialized);
    // Seeding with the size makes each row's content reproducible from run to run.
    QRandomGenerator rng(quint32(size) + 1);
    for (char &c : content)
        c = char(rng.bounded(256));
    const QString path = dir.filePath("file");
    QVERIFY(writeFile(path, content));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(vyn_crc32_file_fast(name.constData()), vyn_crc32_calc_from_file(name.constData()));

    // The same read gives the exact size and the checksum of every byte.
    vyn_crc32_file_sums_t sums;
    // A return of 0 marks success; a missing file gives 1.
    QCOMPARE(vyn_crc32_file_sums(name.constData(), &sums), 0);
    QCOMPARE(sums.size, quint64(size));
    QCOMPARE(sums.device_crc, vyn_crc32_calc_from_file(name.constData()));
    // The whole-file value is the plain CRC-32 over every byte: start at all ones, update byte by
    // byte, invert at the end.
    quint32 whole = 0xFFFFFFFFu;
    for (const char c : content)
        whole = vyn_crc32_update(quint8(c), whole);
    QCOMPARE(sums.whole_crc, ~whole);
}

void TestFileCrc::knownValue()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("abc"), "abcdefgh"));
    QCOMPARE(vyn_crc32_file_fast(QFile::encodeName(dir.filePath("abc")).constData()), 0x127D32EEu);
    // The standard check value of CRC-32.
    QVERIFY(writeFile(dir.filePath("check"), "123456789"));
    vyn_crc32_file_sums_t sums;
    QCOMPARE(vyn_crc32_file_sums(QFile::encodeName(dir.filePath("check")).constData(), &sums), 0);
    QCOMPARE(sums.whole_crc, 0xCBF43926u);
}

void TestFileCrc::missingFile()
{
    QCOMPARE(vyn_crc32_file_fast("/nonexistent/file"), 0xFFFFFFFFu);
    vyn_crc32_file_sums_t sums;
    // Even on failure the call fills device_crc with the start value, matching the plain
    // function's answer for a missing file.
    QCOMPARE(vyn_crc32_file_sums("/nonexistent/file", &sums), 1);
    QCOMPARE(sums.device_crc, 0xFFFFFFFFu);
}

QTEST_GUILESS_MAIN(TestFileCrc)
#include "tst_crc32fast.moc"
