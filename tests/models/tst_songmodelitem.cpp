/*
 * Unit tests for SongModelItem, which keeps a pointer to a vyn_song_info_t record and packs key,
 * tempo and melody choices into one value word, with a separate line-count option beside it. The
 * record helper builds each song, and every test then constructs an item over a local record that
 * lives as long as the item, because song() hands back that same address. The tests check
 * accessors, Qt properties, valueChanged emissions through QSignalSpy, clamping of the step slots,
 * and the display texts with and without a translator.
 */
#include "songmodelitem.h"
#include "testtranslator.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds a test song with the given number, media type, voice, base key and base tempo, a fixed
// duration of 215, and every other field left at zero.
vyn_song_info_t record(int num, int type = VYN_MEDIA_TYPE_MIDI, int voice = 1, int key = 12,
                       int tempo = 120)
{
    // Value-initialisation zeroes all fields first, so any field the helper does not set reads as
    // zero rather than garbage.
    vyn_song_info_t song{};
    song.num = num;
    song.type = type;
    song.voice = voice;
    song.key = key;
    song.tempo = tempo;
    song.duration = 215;
    // The text fields point at empty literals instead of staying null from the zeroing above.
    song.aux_text = song.title = song.singer = "";
    song.spare_text_1 = song.spare_text_2 = song.movie = "";
    return song;
}

} // namespace

// QTest runs each private slot as a test case. A slot ending in _data declares columns and rows
// for the slot of the same name without the suffix, which reads them with QFETCH.
class TestSongModelItem : public QObject
{
    Q_OBJECT

private slots:
    void constructorsKeepTheirValues();
    void copyKeepsSongAndChoicesWithoutConnections();
    void setValueEmitsOnlyOnChange_data();
    void setValueEmitsOnlyOnChange();
    void stepsClampAndAlwaysEmit_data();
    void stepsClampAndAlwaysEmit();
    void lineCountWalksAndStaysQuiet();
    void setLineCountTakesOnlyKnownCounts_data();
    void setLineCountTakesOnlyKnownCounts();
    void setMelodyEmitsOnlyOnChange();
    void resetValue();
    void showLineCountParameter_data();
    void showLineCountParameter();
    void toneText_data();
    void toneText();
    void tempoText_data();
    void tempoText();
    void melodyText_data();
    void melodyText();
    void typeText_data();
    void typeText();
    void lineCountText();
    void textsAreTranslatedInTheirContexts();
    void equalsReserveEntry_data();
    void equalsReserveEntry();
};

void TestSongModelItem::constructorsKeepTheirValues()
{
    const vyn_song_info_t song = record(4711);
    // The value word holds melody in bits 16 to 23, key in bits 8 to 15 and tempo in bits 0 to 7,
    // each as a signed byte. Here melody 3, key -2 (0xFE) and tempo 5 give 0x03FE05.
    SongModelItem plain(&song, -2, 5, 3, LineCountOption::FourLines);
    QCOMPARE(plain.song(), &song);
    QCOMPARE(plain.num(), 4711);
    QCOMPARE(plain.key(), -2);
    QCOMPARE(plain.tempo(), 5);
    QCOMPARE(plain.melody(), 3);
    QCOMPARE(plain.lineCount(), 4);
    QCOMPARE(plain.duration(), 215);
    QCOMPARE(plain.value(), 0x03FE05u);

    // The word constructor decodes the same layout: 0x0202FF gives melody 2, key 2 and tempo -1,
    // because 0xFF is read as a signed byte.
    SongModelItem fromWord(&song, 0x0202FFu, LineCountOption::TwoLines);
    QCOMPARE(fromWord.key(), 2);
    QCOMPARE(fromWord.tempo(), -1);
    QCOMPARE(fromWord.melody(), 2);
    QCOMPARE(fromWord.lineCount(), 2);
    // Reading through property() checks that value, num and lineCount are exposed as Qt properties
    // and not only as C++ accessors.
    QCOMPARE(fromWord.property("value").toUInt(), 0x0202FFu);
    QCOMPARE(fromWord.property("num").toInt(), 4711);
    QCOMPARE(fromWord.property("lineCount").toInt(), 2);
}

void TestSongModelItem::copyKeepsSongAndChoicesWithoutConnections()
{
    const vyn_song_info_t song = record(10);
    SongModelItem original(&song, 1, 2, 3, LineCountOption::TwoLines);
    int calls = 0;
    // The lambda counts emissions on the original only, so any later increment would mean the copy
    // reached the original's connection.
    connect(&original, &SongModelItem::valueChanged, this, [&calls] { ++calls; });
    // The copy shares the song pointer, value word and line count, but connections belong to the
    // QObject and are not copied.
    SongModelItem copy(original);
    QCOMPARE(copy.song(), &song);
    QCOMPARE(copy.value(), original.value());
    QCOMPARE(copy.lineCount(), 2);
    // A change on the copy must neither fire the original's connection nor alter the original's
    // key.
    copy.toneUp();
    QCOMPARE(calls, 0);
    QCOMPARE(original.key(), 1);
}

void TestSongModelItem::setValueEmitsOnlyOnChange_data()
{
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("word");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<uint>("value");
    QTest::newRow("same word") << 0x0202FFu << 0x0202FFu << 0 << 0x0202FFu;
    // Only the low three bytes take part in the comparison and in storage, so 0x77 in the top byte
    // changes nothing and raises no signal.
    QTest::newRow("same choices, top byte set") << 0x0202FFu << 0x770202FFu << 0 << 0x0202FFu;
    QTest::newRow("other tempo") << 0x0202FFu << 0x020200u << 1 << 0x020200u;
    // setValue stores the decoded bytes without clamping. All-FF reads as key -1, tempo -1 and
    // melody 0xFF, and is kept as given.
    QTest::newRow("three low bytes FF") << 0u << 0xFFFFFFu << 1 << 0xFFFFFFu;
    QTest::newRow("back to zero") << 0x010101u << 0u << 1 << 0u;
}

void TestSongModelItem::setValueEmitsOnlyOnChange()
{
    QFETCH(uint, start);
    QFETCH(uint, word);
    QFETCH(int, emitted);
    QFETCH(uint, value);
    const vyn_song_info_t song = record(10);
    SongModelItem item(&song, start, LineCountOption::Default);
    QSignalSpy spy(&item, &SongModelItem::valueChanged);
    item.setValue(word);
    QCOMPARE(spy.count(), emitted);
    QCOMPARE(item.value(), value);
}

void TestSongModelItem::stepsClampAndAlwaysEmit_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<uint>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("tempo");
    QTest::addColumn<int>("melody");
    // Each row calls one step slot by name from a start word and expects the three fields
    // afterwards. Tempo is held within -7..+7, key within -6..+6 and melody within 0..3.
    QTest::newRow("tempo up") << "tempoUp" << 0u << 0 << 1 << 0;
    QTest::newRow("tempo up at +7") << "tempoUp" << 0x000007u << 0 << 7 << 0;
    QTest::newRow("tempo down at -7") << "tempoDown" << 0x0000F9u << 0 << -7 << 0;
    QTest::newRow("tone up at +6") << "toneUp" << 0x000600u << 6 << 0 << 0;
    QTest::newRow("tone down") << "toneDown" << 0u << -1 << 0 << 0;
    QTest::newRow("tone down at -6") << "toneDown" << 0x00FA00u << -6 << 0 << 0;
    QTest::newRow("melody up at 3") << "melodyUp" << 0x030000u << 0 << 0 << 3;
    QTest::newRow("melody down at 0") << "melodyDown" << 0u << 0 << 0 << 0;
    // 0x50 is melody 80, far above the top. One step down clamps it to 3 instead of moving to 79.
    QTest::newRow("melody down from far above") << "melodyDown" << 0x500000u << 0 << 0 << 3;
    // Key byte 0x80 is -128. One step up clamps it to the floor of -6.
    QTest::newRow("tone up from far below") << "toneUp" << 0x008000u << -6 << 0 << 0;
}

void TestSongModelItem::stepsClampAndAlwaysEmit()
{
    QFETCH(QString, slot);
    QFETCH(uint, start);
    QFETCH(int, key);
    QFETCH(int, tempo);
    QFETCH(int, melody);
    const vyn_song_info_t song = record(10);
    SongModelItem item(&song, start, LineCountOption::Default);
    QSignalSpy spy(&item, &SongModelItem::valueChanged);
    // invokeMethod resolves the slot through the meta-object by its Latin-1 name and returns false
    // when no such invokable method exists.
    QVERIFY(QMetaObject::invokeMethod(&item, slot.toLatin1().constData()));
    // Exactly one emission is expected even when clamping leaves the fields unchanged, as in the
    // "at +7" and "at 0" rows.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(item.key(), key);
    QCOMPARE(item.tempo(), tempo);
    QCOMPARE(item.melody(), melody);
}

void TestSongModelItem::lineCountWalksAndStaysQuiet()
{
    const vyn_song_info_t song = record(10);
    SongModelItem item(&song, 0, 0, 0, LineCountOption::Default);
    QSignalSpy spy(&item, &SongModelItem::valueChanged);
    QVector<int> walk;
    for (int i = 0; i < 3; ++i) {
        item.nextLineCountValue();
        walk << item.lineCount();
    }
    for (int i = 0; i < 3; ++i) {
        item.prevLineCountValue();
        walk << item.lineCount();
    }
    // Starting from Default (0), next steps 0 to 2 to 4 and stays at 4. Prev steps back to 2, then
    // 0, and stays at 0.
    QCOMPARE(walk, (QVector<int>{2, 4, 4, 2, 0, 0}));
    // The line count is not part of the value word, so walking it never emits valueChanged.
    QCOMPARE(spy.count(), 0);
}

void TestSongModelItem::setLineCountTakesOnlyKnownCounts_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("stored");
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("4") << 4 << 4;
    // Only 2 and 4 are kept. Any other count, such as 3, 1 or -2, is stored as 0, the Default
    // option.
    QTest::newRow("3") << 3 << 0;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("-2") << -2 << 0;
}

void TestSongModelItem::setLineCountTakesOnlyKnownCounts()
{
    QFETCH(int, lines);
    QFETCH(int, stored);
    const vyn_song_info_t song = record(10);
    SongModelItem item(&song, 0, 0, 0, LineCountOption::FourLines);
    QSignalSpy spy(&item, &SongModelItem::valueChanged);
    // setProperty returns true only when lineCount is a declared, writable property.
    QVERIFY(item.setProperty("lineCount", lines));
    QCOMPARE(item.lineCount(), stored);
    QCOMPARE(spy.count(), 0);
}

void TestSongModelItem::setMelodyEmitsOnlyOnChange()
{
    const vyn_song_info_t song = record(10);
    SongModelItem item(&song, 0, 0, 2, LineCountOption::Default);
    QSignalSpy spy(&item, &SongModelItem::valueChanged);
    // Setting the melody it already holds emits nothing.
    item.setMelody(2);
    QCOMPARE(spy.count(), 0);
    QVERIFY(item.setProperty("melody", 9)); // stored as given
    QCOMPARE(spy.count(), 1);
    QCOMPARE(item.melody(), 9);
    item.melodyUp(); // the next step brings it back
    QCOMPARE(item.melody(), 3);
}

void TestSongModelItem::resetValue()
{
    const vyn_song_info_t song = record(10);
    SongModelItem item(&song, 3, -4, 1, LineCountOption::FourLines);
    QSignalSpy spy(&item, &SongModelItem::valueChanged);
    // The reset clears the value word and the line count together, yet the spy expects no
    // valueChanged emission.
    item.resetValue();
    QCOMPARE(item.value(), 0u);
    QCOMPARE(item.lineCount(), 0);
    // A caller that needs the view refreshed after resetValue cannot rely on valueChanged, per
    // this expectation.
    QCOMPARE(spy.count(), 0);
}

void TestSongModelItem::showLineCountParameter_data()
{
    QTest::addColumn<int>("num");
    QTest::addColumn<bool>("shown");
    // The rows bracket two ranges in which the parameter is shown, 11000..11699 and 78000..99999,
    // by testing each edge and the number just outside it.
    QTest::newRow("10999") << 10999 << false;
    QTest::newRow("11000") << 11000 << true;
    QTest::newRow("11699") << 11699 << true;
    QTest::newRow("11700") << 11700 << false;
    QTest::newRow("77999") << 77999 << false;
    QTest::newRow("78000") << 78000 << true;
    QTest::newRow("99999") << 99999 << true;
    QTest::newRow("100000") << 100000 << false;
}

void TestSongModelItem::showLineCountParameter()
{
    QFETCH(int, num);
    QFETCH(bool, shown);
    const vyn_song_info_t song = record(num);
    SongModelItem item(&song, 0, 0, 0, LineCountOption::Default);
    QCOMPARE(item.showLineCountParameter(), shown);
}

void TestSongModelItem::toneText_data()
{
    QTest::addColumn<int>("voice");
    QTest::addColumn<int>("key");
    QTest::addColumn<uint>("word");
    QTest::addColumn<QString>("text");
    // The voice selects a prefix (1 "m", 2 "f", 3 "d"). A nonzero key shift moves the base key
    // name by that many semitones within the same major or minor family and appends the signed
    // shift, as C +3 gives "fEb (+3)".
    QTest::newRow("male Am") << 1 << 0 << 0u << "mAm";
    QTest::newRow("female C +3") << 2 << 12 << 0x000300u << "fEb (+3)";
    QTest::newRow("duet G#m +2") << 3 << 11 << 0x000200u << "dBbm (+2)";
    // A shift below the bottom of the minor names wraps round, so Am -1 becomes G#m.
    QTest::newRow("Am -1 wraps within minor") << 1 << 0 << 0x00FF00u << "mG#m (-1)";
    // A voice the device does not define must not stop the program.
    QTest::newRow("unknown voice") << 7 << 12 << 0u << "C";
}

void TestSongModelItem::toneText()
{
    QFETCH(int, voice);
    QFETCH(int, key);
    QFETCH(uint, word);
    QFETCH(QString, text);
    const vyn_song_info_t song = record(10, VYN_MEDIA_TYPE_MIDI, voice, key);
    SongModelItem item(&song, word, LineCountOption::Default);
    QCOMPARE(item.toneText(), text);
}

void TestSongModelItem::tempoText_data()
{
    QTest::addColumn<int>("tempo");
    QTest::addColumn<uint>("word");
    QTest::addColumn<QString>("text");
    QTest::newRow("base") << 120 << 0u << "120";
    // Each tempo step is 4 percent, and the result is rounded. 120 × 1.08 = 129.6 shows as 130,
    // 100 × 0.88 = 88, and 95 × 1.04 = 98.8 shows as 99.
    QTest::newRow("+2 steps") << 120 << 0x02u << "130 (+8%)";
    QTest::newRow("-3 steps") << 100 << 0xFDu << "88 (-12%)";
    QTest::newRow("+1 step") << 95 << 0x01u << "99 (+4%)";
}

void TestSongModelItem::tempoText()
{
    QFETCH(int, tempo);
    QFETCH(uint, word);
    QFETCH(QString, text);
    const vyn_song_info_t song = record(10, VYN_MEDIA_TYPE_MIDI, 1, 12, tempo);
    SongModelItem item(&song, word, LineCountOption::Default);
    QCOMPARE(item.tempoText(), text);
}

void TestSongModelItem::melodyText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("melody");
    QTest::addColumn<QString>("text");
    QTest::newRow("MIDI mute") << 2 << 0 << "Mute";
    QTest::newRow("MIDI normal") << 2 << 2 << "Normal";
    QTest::newRow("MIDI loud") << 2 << 3 << "Loud";
    QTest::newRow("LIVE") << 1 << 1 << "N/A";
    QTest::newRow("lossless") << 5 << 3 << "N/A";
    // Levels outside the named range yield an empty string before the media type is considered, so
    // even the LIVE row with level 9 gives "" rather than "N/A".
    QTest::newRow("level above the names") << 2 << 4 << "";
    QTest::newRow("level below the names") << 2 << -1 << "";
    QTest::newRow("LIVE with a level above") << 1 << 9 << "";
}

void TestSongModelItem::melodyText()
{
    QFETCH(int, type);
    QFETCH(int, melody);
    QFETCH(QString, text);
    const vyn_song_info_t song = record(10, type);
    SongModelItem item(&song, 0, 0, melody, LineCountOption::Default);
    QCOMPARE(item.melodyText(), text);
}

void TestSongModelItem::typeText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "LIVE";
    QTest::newRow("2") << 2 << "MIDI";
    // Only type 2 reads as MIDI. Every other type in the rows, including 0 and 5, reads as LIVE.
    QTest::newRow("5") << 5 << "LIVE";
    QTest::newRow("0") << 0 << "LIVE";
}

void TestSongModelItem::typeText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    const vyn_song_info_t song = record(10, type);
    SongModelItem item(&song, 0, 0, 0, LineCountOption::Default);
    QCOMPARE(item.typeText(), text);
}

void TestSongModelItem::lineCountText()
{
    const vyn_song_info_t song = record(10);
    SongModelItem item(&song, 0, 0, 0, LineCountOption::Default);
    QCOMPARE(item.lineCountText(), QStringLiteral("Default"));
    item.nextLineCountValue();
    QCOMPARE(item.lineCountText(), QStringLiteral("2 lines"));
    item.nextLineCountValue();
    QCOMPARE(item.lineCountText(), QStringLiteral("4 lines"));
}

void TestSongModelItem::textsAreTranslatedInTheirContexts()
{
    TestTranslator russian;
    // Melody and line-count texts are looked up in the SongModelItem context, while type names are
    // looked up in the QObject context. A translation registered under the wrong context would
    // leave the English text.
    russian.add("SongModelItem", "N/A", QStringLiteral("Н/Д"));
    russian.add("SongModelItem", "Normal", QStringLiteral("Нормально"));
    russian.add("SongModelItem", "4 lines", QStringLiteral("4 строки"));
    russian.add("SongModelItem", "Default", QStringLiteral("По умолчанию"));
    russian.add("QObject", "MIDI", QStringLiteral("МИДИ"));
    russian.add("QObject", "LIVE", QStringLiteral("ЖИВОЙ"));
    QCoreApplication::installTranslator(&russian);

    const vyn_song_info_t live = record(10, VYN_MEDIA_TYPE_LIVE);
    const vyn_song_info_t midi = record(11, VYN_MEDIA_TYPE_MIDI);
    SongModelItem liveItem(&live, 0, 0, 2, LineCountOption::FourLines);
    SongModelItem midiItem(&midi, 0, 0, 2, LineCountOption::Default);
    QCOMPARE(liveItem.melodyText(), QStringLiteral("Н/Д"));
    QCOMPARE(midiItem.melodyText(), QStringLiteral("Нормально"));
    QCOMPARE(liveItem.lineCountText(), QStringLiteral("4 строки"));
    QCOMPARE(midiItem.lineCountText(), QStringLiteral("По умолчанию"));
    QCOMPARE(liveItem.typeText(), QStringLiteral("ЖИВОЙ"));
    QCOMPARE(midiItem.typeText(), QStringLiteral("МИДИ"));

    // Removing the translator keeps later tests on the untranslated strings.
    QCoreApplication::removeTranslator(&russian);
}

void TestSongModelItem::equalsReserveEntry_data()
{
    QTest::addColumn<QueueEntry>("entry");
    QTest::addColumn<bool>("equal");
    // QueueEntry takes song number, key, tempo, melody and line count in that order. The rows
    // change one field at a time, so each field's part in equality is checked on its own.
    QTest::newRow("all five equal")
        << QueueEntry(10, 1, -2, 3, LineCountOption::TwoLines) << true;
    QTest::newRow("other song") << QueueEntry(11, 1, -2, 3, LineCountOption::TwoLines)
                                << false;
    QTest::newRow("other key") << QueueEntry(10, 0, -2, 3, LineCountOption::TwoLines)
                               << false;
    QTest::newRow("other tempo") << QueueEntry(10, 1, 2, 3, LineCountOption::TwoLines)
                                 << false;
    QTest::newRow("other melody") << QueueEntry(10, 1, -2, 2, LineCountOption::TwoLines)
                                  << false;
    QTest::newRow("other line count")
        << QueueEntry(10, 1, -2, 3, LineCountOption::FourLines) << false;
}

void TestSongModelItem::equalsReserveEntry()
{
    QFETCH(QueueEntry, entry);
    QFETCH(bool, equal);
    const vyn_song_info_t song = record(10);
    const SongModelItem item(&song, 1, -2, 3, LineCountOption::TwoLines);
    // Both operators are checked so that != stays the exact negation of ==.
    QCOMPARE(item == entry, equal);
    QCOMPARE(item != entry, !equal);
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, which the translator test needs. The moc include
// is required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSongModelItem)
#include "tst_songmodelitem.moc"
