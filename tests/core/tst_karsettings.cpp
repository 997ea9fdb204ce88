/*
 * Checks the settings store over ini files: how stored texts come back as values, that absent keys
 * give the caller's default, that values survive reopening, the table of per-key defaults and
 * types, the first-start language chosen from the locale, and the signal sent when a table key is
 * written. value() returns what the file holds. read() and settingsDefault() go through the key
 * table, converting to its type or falling back to its default. All files go into one temporary
 * directory that lives as long as the test object.
 */
#include "karsettings.h"
#include "settingskeys.h"

#include <QFile>
#include <QHostAddress>
#include <QRect>
#include <QTemporaryDir>
#include <QtTest>

class TestKarSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void readsIniTexts_data();
    void readsIniTexts();
    void absentKeyGivesDefaultUnchanged();
    void valuesSurviveReopening();
    void defaultsOfEveryKey_data();
    void defaultsOfEveryKey();
    void defaultDeviceAddressIsPrivate();
    void readGivesTheTableType_data();
    void readGivesTheTableType();
    void firstStartLanguageFollowsLocale_data();
    void firstStartLanguageFollowsLocale();
    void writesOfTableKeysAreAnnounced();

private:
    // Writes the content to a new ini file and returns its path, or an empty string when the file
    // can't be opened.
    QString writeIni(const QByteArray& content);

    QTemporaryDir m_dir;
    // Counts the files written so far, so each call gets a new name: ip1.ini, ip2.ini and so on.
    int m_files = 0;
};

void TestKarSettings::init()
{
    QVERIFY(m_dir.isValid());
}

QString TestKarSettings::writeIni(const QByteArray& content)
{
    const QString path = m_dir.filePath(QStringLiteral("ip%1.ini").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    // The file closes when it goes out of scope here, so the content is on disk before the caller
    // opens it as settings.
    return path;
}

void TestKarSettings::readsIniTexts_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("true") << QByteArray("true") << QVariant(true);
    QTest::newRow("false") << QByteArray("false") << QVariant(false);
    // Only the exact lowercase words become bools; any other spelling, a number, or quoted text
    // padded with a space stays a string.
    QTest::newRow("capitalised is text") << QByteArray("True") << QVariant(QStringLiteral("True"));
    QTest::newRow("number stays text") << QByteArray("1") << QVariant(QStringLiteral("1"));
    QTest::newRow("padded is text") << QByteArray("\"true \"") << QVariant(QStringLiteral("true "));
    QTest::newRow("address") << QByteArray("127.0.0.5") << QVariant(QStringLiteral("127.0.0.5"));
}

void TestKarSettings::readsIniTexts()
{
    QFETCH(QByteArray, stored);
    QFETCH(QVariant, expected);
    KarSettings settings(writeIni("[view]\nvalue=" + stored + "\n"));

    const QVariant value = settings.value(QStringLiteral("view/value"), 42);
    // The type is compared first because QVariant equality can convert between types, so a string
    // "true" could otherwise pass as the bool.
    QCOMPARE(value.type(), expected.type());
    QCOMPARE(value, expected);
}

void TestKarSettings::absentKeyGivesDefaultUnchanged()
{
    KarSettings settings(writeIni("[main]\ntheme=black\n"));
    QCOMPARE(settings.value(QStringLiteral("main/missing")), QVariant());
    // A default given as text stays text: value() doesn't turn "true" into a bool.
    const QVariant textTrue =
        settings.value(QStringLiteral("main/missing"), QStringLiteral("true"));
    QCOMPARE(textTrue.type(), QVariant::String);
    // A stored value wins over the default.
    QCOMPARE(settings.value(QStringLiteral("main/theme"), QStringLiteral("white")).toString(),
             QStringLiteral("black"));
}

void TestKarSettings::valuesSurviveReopening()
{
    const QString path = m_dir.filePath(QStringLiteral("roundtrip.ini"));
    {
        // This object sits in its own scope, so it is destroyed and its values written before the
        // file is checked and reopened.
        KarSettings settings(path);
        settings.setValue(QStringLiteral("multicast/random"), true);
        settings.setValue(QStringLiteral("blacklist/sectionVisible"), false);
        settings.setValue(QStringLiteral("main/geometry"), QRect(10, 20, 1000, 560));
        settings.setValue(QStringLiteral("kar/volume"), 3);
    }
    QVERIFY(QFile::exists(path));
    KarSettings settings(path);
    QCOMPARE(settings.value(QStringLiteral("multicast/random")), QVariant(true));
    QCOMPARE(settings.value(QStringLiteral("blacklist/sectionVisible")), QVariant(false));
    QCOMPARE(settings.value(QStringLiteral("main/geometry")).toRect(), QRect(10, 20, 1000, 560));
    QCOMPARE(settings.value(QStringLiteral("kar/volume")).toInt(), 3);
}

void TestKarSettings::defaultsOfEveryKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    // The language default is an unsigned 96, so a signed 96 would fail the type check below.
    QTest::newRow("language") << "main/language" << QVariant(96u);
    QTest::newRow("theme") << "main/theme" << QVariant(QStringLiteral("white"));
    QTest::newRow("geometry") << "main/geometry" << QVariant();
    QTest::newRow("window state") << "main/window_state" << QVariant(0);
    QTest::newRow("volume") << "kar/volume" << QVariant(0);
    QTest::newRow("capitalize") << "view/capitalizeArtists" << QVariant(true);
    QTest::newRow("favourite") << "favourite/sectionVisible" << QVariant(true);
    QTest::newRow("song sort") << "songview/sortBy" << QVariant(0);
    QTest::newRow("queue") << "reserv/sectionVisible" << QVariant(true);
    QTest::newRow("blacklist") << "blacklist/sectionVisible" << QVariant(false);
    QTest::newRow("blacklist sort") << "blacklist/sortBy" << QVariant(0);
    QTest::newRow("top100") << "top100/sectionVisible" << QVariant(true);
    QTest::newRow("multicast") << "multicast/sectionVisible" << QVariant(true);
    QTest::newRow("multicast random") << "multicast/random" << QVariant(false);
    QTest::newRow("multicast volume") << "multicast/volume" << QVariant(50);
    QTest::newRow("panel width") << "rpanel/width" << QVariant(290);
    // A key outside the table has no default and gives an invalid QVariant.
    QTest::newRow("unknown key") << "net/port" << QVariant();
}

void TestKarSettings::defaultsOfEveryKey()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    const QVariant value = settingsDefault(key);
    // Validity is compared on its own, because type and value only mean something when a default
    // exists.
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(value.type(), expected.type());
        QCOMPARE(value, expected);
    }
}

void TestKarSettings::defaultDeviceAddressIsPrivate()
{
    QHostAddress address;
    // The default address must parse as IPv4 and fall within one of the three private ranges:
    // 10/8, 172.16/12 or 192.168/16.
    QVERIFY(address.setAddress(settingsDefault(QStringLiteral("net/ip")).toString()));
    QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
    QVERIFY(address.isInSubnet(QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8"))) ||
            address.isInSubnet(QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12"))) ||
            address.isInSubnet(QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16"))));
}

void TestKarSettings::readGivesTheTableType_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    // read() gives the table's type, and stored text the type refuses falls back to the key's
    // default: "loud" gives 50, the multicast volume default in the table above.
    QTest::newRow("stored number")
        << QByteArray("[multicast]\nvolume=70\n") << "multicast/volume" << QVariant(70);
    QTest::newRow("text for a number")
        << QByteArray("[multicast]\nvolume=loud\n") << "multicast/volume" << QVariant(50);
    QTest::newRow("stored switch") << QByteArray("[reserv]\nsectionVisible=false\n")
                                   << "reserv/sectionVisible" << QVariant(false);
    // A switch stored as 0 isn't read as false; it falls back to the default, true.
    QTest::newRow("number for a switch")
        << QByteArray("[reserv]\nsectionVisible=0\n") << "reserv/sectionVisible" << QVariant(true);
    QTest::newRow("absent") << QByteArray() << "blacklist/sectionVisible" << QVariant(false);
    // A negative language is refused and gives the default 96u, the same value as when nothing is
    // stored.
    QTest::newRow("negative language")
        << QByteArray("[main]\nlanguage=-3\n") << "main/language" << QVariant(96u);
    // A key with no default reads as invalid when it is absent from the file.
    QTest::newRow("no geometry") << QByteArray() << "main/geometry" << QVariant();
}

void TestKarSettings::readGivesTheTableType()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    KarSettings settings(writeIni(ini));
    const QVariant value = settings.read(key);
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(value.type(), expected.type());
        QCOMPARE(value, expected);
    }
}

void TestKarSettings::firstStartLanguageFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<uint>("expected");

    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale german(QLocale::German, QLocale::Germany);
    // With no stored language the locale decides: the Russian locale gives 96u, and any other
    // locale, English or German here, gives 31u.
    QTest::newRow("russian system") << russian << QByteArray() << 96u;
    QTest::newRow("english system") << QLocale(QLocale::English) << QByteArray() << 31u;
    QTest::newRow("other system") << german << QByteArray() << 31u;
    // A stored language is kept whatever the locale.
    QTest::newRow("stored english kept") << russian << QByteArray("[main]\nlanguage=31\n") << 31u;
    QTest::newRow("stored russian kept") << german << QByteArray("[main]\nlanguage=96\n") << 96u;
}

void TestKarSettings::firstStartLanguageFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, ini);
    QFETCH(uint, expected);
    const QLocale before;
    // The locale is set before the settings object is created and read, so both see the row's
    // locale.
    QLocale::setDefault(locale);
    KarSettings settings(writeIni(ini));
    const uint language = settings.read(QStringLiteral("main/language")).toUInt();
    // The locale is restored before the comparison, since a failing QCOMPARE returns from the test
    // and would otherwise leave the row's locale as the default for later rows.
    QLocale::setDefault(before);
    QCOMPARE(language, expected);
}

void TestKarSettings::writesOfTableKeysAreAnnounced()
{
    KarSettings settings(writeIni(""));
    // The spy must exist before the first write, because it records only signals emitted after it
    // is created.
    QSignalSpy changed(&settings, &KarSettings::valueChanged);
    // A key of the table: its name in the table and the value in its type.
    settings.setValue(QStringLiteral("rpanel/width"), QStringLiteral("333"));
    QCOMPARE(changed.count(), 1);
    // Here "rpanel/width" is announced as "rightPanelWidth", and the text "333" as the int 333.
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("rightPanelWidth"));
    QCOMPARE(changed.at(0).at(1), QVariant(333));
    // A value the table's type refuses is announced as the default read()
    // gives for it.
    settings.setValue(QStringLiteral("rpanel/width"), QStringLiteral("wide"));
    QCOMPARE(changed.count(), 2);
    // "wide" can't be an int, so both the signal and read() give 290, the panel width default from
    // the table.
    QCOMPARE(changed.at(1).at(1), settings.read(QStringLiteral("rpanel/width")));
    QCOMPARE(changed.at(1).at(1), QVariant(290));
    // A key outside the table is stored without a word.
    settings.setValue(QStringLiteral("view/other"), 5);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(settings.value(QStringLiteral("view/other")).toInt(), 5);
}

QTEST_GUILESS_MAIN(TestKarSettings)
#include "tst_karsettings.moc"
