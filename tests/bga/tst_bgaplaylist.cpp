// Playlists built from picked files and folders: which files a folder scan
// takes, and the artist and title each entry gets from the file's tag.

#include "bgaserver.h"
#include "playlist.h"
#include "tagtext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <string>

namespace {

// "Привет" and "Кино" as Windows code page 1251 bytes, the way many players
// stored Cyrillic in 8-bit tags.
const char cp1251Title[] = "\xcf\xf0\xe8\xe2\xe5\xf2";
const char cp1251Artist[] = "\xca\xe8\xed\xee";

// Which tag writeTag puts into a file; NoTag leaves the plain body alone.
enum TagKind {
    NoTag,
    Id3v1Cp1251,
    Id3v2Unicode,
    Id3v2Latin,
    Id3v2ArtistOnly
};

// Some bytes that no tag reader takes for a tag.
void writeBody(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(4096, '\0')), qint64(4096));
}

TagLib::String latin1(const char *bytes)
{
    // Latin1 turns each byte into one character of the same value, so the code page bytes reach
    // the 8-bit tag unchanged.
    return TagLib::String(std::string(bytes), TagLib::String::Latin1);
}

TagLib::String utf8(const char *text)
{
    return TagLib::String(std::string(text), TagLib::String::UTF8);
}

void writeTag(const QString &path, int kind)
{
    if (kind == NoTag)
        return;
    // false skips reading audio properties, which the zero-filled body could not supply anyway.
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    QVERIFY(file.isValid());
    // ID3v2 unless the case below picks ID3v1, and save writes only that kind.
    int which = TagLib::MPEG::File::ID3v2;
    switch (kind) {
    case Id3v1Cp1251:
        file.ID3v1Tag(true)->setTitle(latin1(cp1251Title));
        file.ID3v1Tag(true)->setArtist(latin1(cp1251Artist));
        which = TagLib::MPEG::File::ID3v1;
        break;
    case Id3v2Unicode:
        file.ID3v2Tag(true)->setTitle(utf8("Группа крови"));
        file.ID3v2Tag(true)->setArtist(utf8("Кино"));
        break;
    case Id3v2Latin:
        file.ID3v2Tag(true)->setTitle(utf8("Blue Monday"));
        file.ID3v2Tag(true)->setArtist(utf8("New Order"));
        break;
    case Id3v2ArtistOnly:
        file.ID3v2Tag(true)->setArtist(utf8("Nobody"));
        break;
    }
    // StripOthers removes every other tag kind, so each file ends up with exactly the one tag
    // chosen here.
    QVERIFY(file.save(which, TagLib::File::StripOthers));
}

// An entry with no title gives an empty string, which keeps the list as long as the playlist.
QStringList titlesOf(const QVariantList &list)
{
    QStringList titles;
    for (const QVariant &entry : list)
        titles << entry.toMap().value(QStringLiteral("title")).toString();
    return titles;
}

// Sorting lets the folder scan be compared without relying on the order it lists files in.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestBgaPlaylist : public QObject
{
    Q_OBJECT
private slots:
    void folderScan_data();
    void folderScan();
    void pickedFilesKeepOrderAndAnyExtension();
    void entryOfFile_data();
    void entryOfFile();
    void tagText_data();
    void tagText();

private:
    // One server serves every test; only its list building is used, with no device and no
    // transfer.
    BGAServer server;
};

void TestBgaPlaylist::folderScan_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("listed");

    // The scan takes the folder itself and one level of subfolders: sub/c.ogg is listed,
    // sub/sub/d.mp3 is not.
    QTest::newRow("two levels, audio only")
        << QStringList{"a.mp3", "b.WAV", "notes.txt", "sub/c.ogg", "sub/sub/d.mp3"}
        << QStringList{"a.mp3", "b.WAV", "c.ogg"};
    // Only mp2, mp3, ogg and wav count, in any letter case; flac and a trailing .txt are left out.
    QTest::newRow("every audio type, any case")
        << QStringList{"a.MP2", "b.Mp3", "c.OGG", "d.wav", "e.flac", "f.mp3.txt"}
        << QStringList{"a.MP2", "b.Mp3", "c.OGG", "d.wav"};
    QTest::newRow("hidden files and folders skipped")
        << QStringList{".a.mp3", ".hidden/b.mp3", "c.mp3"} << QStringList{"c.mp3"};
    QTest::newRow("several subfolders") << QStringList{"x/a.mp3", "y/b.ogg", "y/z/c.wav", "w/d.mp2"}
                                        << QStringList{"a.mp3", "b.ogg", "d.mp2"};
    // A folder named album.mp3 is searched for files but is not listed as a file itself.
    QTest::newRow("folder named like audio is scanned, not listed")
        << QStringList{"album.mp3/a.ogg"} << QStringList{"a.ogg"};
    QTest::newRow("nothing to play") << QStringList{"notes.txt", "sub/cover.jpg"} << QStringList{};
}

void TestBgaPlaylist::folderScan()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    for (const QString &name : files) {
        // For a top-level name the path is ".", which mkpath accepts as already there.
        QVERIFY(root.mkpath(QFileInfo(name).path()));
        writeBody(root.filePath(name));
    }

    const QVariantList list = server.buildFileList({QUrl::fromLocalFile(dir.path())});

    QCOMPARE(sorted(titlesOf(list)), listed);
    for (const QVariant &entry : list) {
        const QVariantMap map = entry.toMap();
        const QString path = map.value(QStringLiteral("filepath")).toString();
        QVERIFY2(QFileInfo(path).isAbsolute(), qPrintable(path));
        // Every path is absolute and lies under the picked folder; with no tags, the title is the
        // file name and the artist is empty.
        QVERIFY2(path.startsWith(dir.path() + QLatin1Char('/')), qPrintable(path));
        QCOMPARE(QFileInfo(path).fileName(), map.value(QStringLiteral("title")).toString());
        QCOMPARE(map.value(QStringLiteral("artist")).toString(), QString());
    }
}

void TestBgaPlaylist::pickedFilesKeepOrderAndAnyExtension()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    // folder/deeper stays empty, so scanning it adds nothing.
    QVERIFY(root.mkpath(QStringLiteral("folder/deeper")));
    for (const char *name : {"notes.txt", "first.wav", "folder/inside.mp3", "last"})
        writeBody(root.filePath(QLatin1String(name)));

    // Picked files are kept in pick order whatever their extension, even none; the missing file is
    // dropped and the picked folder is expanded where it stands.
    const QList<QUrl> picked = {
        QUrl::fromLocalFile(root.filePath(QStringLiteral("notes.txt"))),
        QUrl::fromLocalFile(root.filePath(QStringLiteral("missing.mp3"))),
        QUrl::fromLocalFile(root.filePath(QStringLiteral("folder"))),
        QUrl::fromLocalFile(root.filePath(QStringLiteral("first.wav"))),
        QUrl::fromLocalFile(root.filePath(QStringLiteral("last"))),
    };
    const QVariantList list = server.buildFileList(picked);

    QCOMPARE(titlesOf(list), (QStringList{"notes.txt", "inside.mp3", "first.wav", "last"}));
    QCOMPARE(list.first().toMap().value(QStringLiteral("filepath")).toString(),
             root.filePath(QStringLiteral("notes.txt")));
    // An empty pick gives an empty playlist.
    QVERIFY(server.buildFileList({}).isEmpty());
}

void TestBgaPlaylist::entryOfFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");

    // Without a usable tag the title falls back to the file name; with an artist but no title, the
    // title stays empty.
    QTest::newRow("no tag") << "plain.mp3" << int(NoTag) << ""
                            << "plain.mp3";
    QTest::newRow("not audio at all") << "notes.txt" << int(NoTag) << ""
                                      << "notes.txt";
    QTest::newRow("Cyrillic as 8-bit ID3v1")
        << "ru.mp3" << int(Id3v1Cp1251) << QString::fromUtf8("Кино") << QString::fromUtf8("Привет");
    QTest::newRow("Cyrillic as Unicode ID3v2")
        << "ru2.mp3" << int(Id3v2Unicode) << QString::fromUtf8("Кино")
        << QString::fromUtf8("Группа крови");
    QTest::newRow("Latin ID3v2") << "en.mp3" << int(Id3v2Latin) << "New Order"
                                 << "Blue Monday";
    QTest::newRow("artist without title") << "half.mp3" << int(Id3v2ArtistOnly) << "Nobody"
                                          << "";
}

void TestBgaPlaylist::entryOfFile()
{
    QFETCH(QString, name);
    QFETCH(int, tag);
    QFETCH(QString, artist);
    QFETCH(QString, title);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).filePath(name);
    writeBody(path);
    writeTag(path, tag);

    QVariantList list;
    addAudioFile(list, path);

    QCOMPARE(list.size(), 1);
    const QVariantMap entry = list.first().toMap();
    // QVariantMap keys come back sorted, so this checks the complete key set.
    QCOMPARE(entry.keys(), (QStringList{"artist", "filepath", "title"}));
    QCOMPARE(entry.value(QStringLiteral("filepath")).toString(), path);
    QCOMPARE(entry.value(QStringLiteral("artist")).toString(), artist);
    QCOMPARE(entry.value(QStringLiteral("title")).toString(), title);

    // Anything but a regular file adds nothing.
    addAudioFile(list, dir.path());
    addAudioFile(list, path + QStringLiteral(".gone"));
    QCOMPARE(list.size(), 1);
}

// eightBit builds the TagLib string from raw bytes as Latin-1, the way 8-bit tags are read;
// otherwise the bytes are UTF-8 text.
void TestBgaPlaylist::tagText_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<bool>("eightBit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray() << true << QString();
    QTest::newRow("ASCII") << QByteArray("Hello 42") << true << "Hello 42";
    QTest::newRow("CP1251 bytes") << QByteArray(cp1251Title) << true << QString::fromUtf8("Привет");
    QTest::newRow("CP1251 yo and No sign")
        << QByteArray("\xa8\xb8 \xb9") << true << QString::fromUtf8("Ёё №");
    // Eight-bit tags: CP1251 Cyrillic read back as such, real Latin-1 kept.
    const struct {
        const char *name;
        const char *bytes;
        const char *shown;
    } eightBitTable[] = {
        {"Latin-1 accent at a word's end", "Beyonc\xe9", "Beyoncé"},
        {"Latin-1 accents in two places", "D\xe9j\xe0 vu", "Déjà vu"},
        {"Latin-1 umlauts",
         "M\xf6tley Cr\xfc"
         "e",
         "Mötley Crüe"},
        {"Latin-1 word of one accented letter", "Tour \xe0 Paris", "Tour à Paris"},
        {"Latin-1 capital accent first",
         "\xc9"
         "dith Piaf",
         "Édith Piaf"},
        {"Latin-1 sign only", "50\xb0 North", "50° North"},
        {"CP1251 words beside Latin ones", "DJ \xc3\xf0\xf3\xe2", "DJ Грув"},
        {"CP1251 with a one-letter word", "\xdf \xeb\xfe\xe1\xeb\xfe", "Я люблю"},
        {"CP1251 Ukrainian letters", "\xb2\xe3\xee\xf0 \xbf\xe6\xe0\xea", "Ігор їжак"},
        {"CP1251 with digits and signs", "\xc1\xe8-2 (\xe6\xe8\xe2\xee)", "Би-2 (живо)"},
    };
    for (const auto &row : eightBitTable)
        QTest::newRow(row.name) << QByteArray(row.bytes) << true << QString::fromUtf8(row.shown);
    // Wide strings are passed through as they are, even with a Latin-1 letter beside Cyrillic.
    QTest::newRow("wide Cyrillic") << QByteArray("Кино") << false << QString::fromUtf8("Кино");
    QTest::newRow("wide, Latin-1 letter kept")
        << QByteArray("Ж café") << false << QString::fromUtf8("Ж café");
}

void TestBgaPlaylist::tagText()
{
    QFETCH(QByteArray, utf8);
    QFETCH(bool, eightBit);
    QFETCH(QString, expected);

    const std::string bytes = utf8.toStdString();
    const TagLib::String text(bytes, eightBit ? TagLib::String::Latin1 : TagLib::String::UTF8);
    QCOMPARE(toQString(text), expected);
}

QTEST_GUILESS_MAIN(TestBgaPlaylist)
#include "tst_bgaplaylist.moc"
