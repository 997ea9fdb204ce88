/*
 * Loads the Russian translation from the :/lang_ru resource once for all cases. It checks the
 * texts shown by MediaDB placeholders and by SongModelItem, and the title SongModel builds for a
 * song with a film.
 */
#include "cataloguefixture.h"
#include "mediadb.h"
#include "songmodel.h"
#include "songmodelitem.h"

#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// The texts of the catalogue adapter and the song models under the Russian
// catalogue that the program ships: each text must be found in the context
// it is looked up in.
class TestRussianCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void placeholderTexts();
    void songItemTexts();
    void titleWithFilm();

private:
    QTranslator m_russian;
};

void TestRussianCatalogue::initTestCase()
{
    QVERIFY(m_russian.load(QStringLiteral(":/lang_ru")));
    // Installed application-wide, so every lookup in the cases goes through it until
    // cleanupTestCase removes it.
    QVERIFY(QCoreApplication::installTranslator(&m_russian));
}

void TestRussianCatalogue::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_russian);
}

void TestRussianCatalogue::placeholderTexts()
{
    MediaDB db;
    // The catalogue is never opened, yet a number still yields a placeholder record, and its texts
    // are translated.
    const vyn_song_info_t *unknown = db.getSongByNumber(5);
    QCOMPARE(QString::fromUtf8(unknown->title), QStringLiteral("Неизвестное название"));
    QCOMPARE(QString::fromUtf8(unknown->singer), QStringLiteral("Неизвестный исполнитель"));
}

void TestRussianCatalogue::songItemTexts()
{
    MediaDB db;
    // Placeholders are LIVE songs.
    SongModelItem live(db.getSongByNumber(5), 0, 0, 2, LineCountOption::TwoLines);
    QCOMPARE(live.melodyText(), QStringLiteral("Н/Д"));
    QCOMPARE(live.typeText(), QStringLiteral("LIVE"));
    QCOMPARE(live.lineCountText(), QStringLiteral("2 строки"));

    // A copy of the placeholder, so setting it to MIDI leaves the catalogue's own record alone;
    // each melody level from 0 to 3 then has its own text.
    vyn_song_info_t midiSong = *db.getSongByNumber(6);
    midiSong.type = VYN_MEDIA_TYPE_MIDI;
    const QStringList levels{"Выключено", "Тихо", "Нормально", "Громко"};
    for (int level = 0; level < levels.size(); ++level) {
        SongModelItem midi(&midiSong, 0, 0, level, LineCountOption::Default);
        QCOMPARE(midi.melodyText(), levels[level]);
    }
    SongModelItem midi(&midiSong, 0, 0, 0, LineCountOption::FourLines);
    QCOMPARE(midi.typeText(), QStringLiteral("MIDI"));
    QCOMPARE(midi.lineCountText(), QStringLiteral("4 строки"));
    // resetValue() returns the line count to its default text.
    midi.resetValue();
    QCOMPARE(midi.lineCountText(), QStringLiteral("По умолчанию"));
}

void TestRussianCatalogue::titleWithFilm()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FixtureSong song = fixtureSong(10, QStringLiteral("ПЕСНЯ"), QStringLiteral("ПЕВЕЦ"));
    song.movie = QStringLiteral("ФИЛЬМ");
    QVERIFY(writeCatalogue(dir.filePath(QStringLiteral("content.db")), {song}));
    QVERIFY(writeTextFile(dir.filePath(QStringLiteral("alternate.txt")), QByteArray()));
    MediaDB db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("content.db")),
                    dir.filePath(QStringLiteral("search.index")),
                    dir.filePath(QStringLiteral("alternate.txt"))));
    // Number 10 has the film ФИЛЬМ, so its title joins song and film in the translated form.
    SongModel model(nullptr, &db);
    model.addItems({10});
    QCOMPARE(model.getItem(0, QStringLiteral("title")).toString(),
             QStringLiteral("ПЕСНЯ (ИЗ ФИЛЬМ)"));
}

QTEST_GUILESS_MAIN(TestRussianCatalogue)
#include "tst_russiancatalogue.moc"
