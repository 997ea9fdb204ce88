// The device's file checksum, against a bit-at-a-time reference.
#include "vyncrc.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs the register one bit at a time over the reflected CRC-32 polynomial 0xEDB88320, with no
// table and no final inversion, so its result compares directly with the file checksum; empty
// input returns the start value 0xFFFFFFFF.
static quint32 bitwiseRegister(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c;
}

class TestCrc32 : public QObject
{
    Q_OBJECT
private slots:
    void fileChecksum_data();
    void fileChecksum();
    void missingFile();
};

void TestCrc32::fileChecksum_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<quint32>("expected");

    QTest::newRow("abcdefgh covers abcd") << QByteArray("abcdefgh") << quint32(0x127D32EE);
    QTest::newRow("last four bytes ignored") << QByteArray("abcdWXYZ") << quint32(0x127D32EE);
    // With seven bytes, as with none, the expected value is the untouched start value.
    QTest::newRow("seven bytes") << QByteArray("abcdefg") << quint32(0xFFFFFFFF);
    QTest::newRow("empty") << QByteArray() << quint32(0xFFFFFFFF);
    // 1000 covered bytes cross the 512-byte read chunks; compare with a
    // bit-at-a-time register so the table is checked too.
    QByteArray big(1004, 'x');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    // The reference sees only the first 1000 bytes, since the checksum leaves out a file's last
    // four.
    QTest::newRow("several chunks") << big << bitwiseRegister(big.left(1000));
}

void TestCrc32::fileChecksum()
{
    QFETCH(QByteArray, content);
    QFETCH(quint32, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the bytes to disk before the checksum opens the file by name.
    f.close();
    QCOMPARE(vyn_crc32_calc_from_file(QFile::encodeName(path).constData()), expected);
}

void TestCrc32::missingFile()
{
    // A file that cannot be opened yields the same value as an empty one.
    QCOMPARE(vyn_crc32_calc_from_file("/nonexistent/dir/file"), 0xFFFFFFFFu);
}

QTEST_GUILESS_MAIN(TestCrc32)
#include "tst_crc32.moc"
