// A generated catalogue read by the catalogue library: every song loads,
// titles lose their slashes, frequent words find many songs, and the
// alternatives widen artist searches.

#include "catgen/catgen.h"
#include "vynmediadb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QVector<int> numbersOf(vyn_media_db_query_result_t *result)
{
    QVector<int> out;
    if (!result)
        return out;
    const int64_t *n = vyn_media_db_query_result_numbers(result);
    for (uint64_t i = 0; i < result->count; ++i)
        out << int(n[i]);
    vyn_media_db_query_result_free(result);
    return out;
}

} // namespace

class TestCatGenVynindex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString error;
        QVERIFY2(generateCatalogue(m_dir.path(), kSongs, 11, &error), qPrintable(error));
        m_db = vyn_db_open(path("content.db").constData(), path("search.index").constData(),
                           path("alternate.txt").constData());
        QVERIFY(m_db);
        QCOMPARE(vyn_start_indexing(m_db), 0);
        int rc = 0;
        while ((rc = vyn_index_next(m_db, nullptr, nullptr)) == 0) {
        }
        QCOMPARE(rc, 1);
    }

    void cleanupTestCase()
    {
        if (m_db)
            vyn_db_close(m_db);
    }

    void everySongLoads()
    {
        QCOMPARE(vyn_song_info_count(m_db), size_t(kSongs));
        int previous = 0;
        for (size_t i = 0; i < size_t(kSongs); ++i) {
            const vyn_song_info_t *song = vyn_song_info_by_index(m_db, i);
            QVERIFY(song->num > previous);
            previous = song->num;
            QVERIFY(!QByteArray(song->title).contains("//"));
            QVERIFY(song->duration >= 120 && song->duration <= 360);
        }
    }

    void frequentWordsFindManySongs()
    {
        const unsigned all = VYN_SEARCH_ALL;
        const QVector<int> love = numbersOf(vyn_search(m_db, "ЛЮБОВЬ", all));
        QVERIFY(love.size() > kSongs / 20);
        const QVector<int> both = numbersOf(vyn_search(m_db, "ЛЮБОВЬ СЕРДЦЕ", all));
        QVERIFY(!both.isEmpty());
        QVERIFY(both.size() <= love.size());
    }

    void lyricsWordsAreFoundInCapitals()
    {
        // Searches arrive upper-cased; a word that stands only in a song's
        // lyrics must still find that song through the lyrics field.
        const unsigned lyricsOnly = VYN_SEARCH_TEXT | VYN_SEARCH_LIVE | VYN_SEARCH_MIDI |
                                    VYN_SEARCH_LOSSLESS | VYN_SEARCH_GENRE_ALL_MASK;
        const QVector<int> hits = numbersOf(vyn_search(m_db, "СЕРДЦЕ", lyricsOnly));
        QVERIFY(hits.size() > kSongs / 20);
    }

    void laterLyricsCopiesAreNeverIndexed()
    {
        // The generator's plain lyrics table holds a marked later copy of a
        // few songs' lyrics; only a number's first row counts.
        QCOMPARE(numbersOf(vyn_search(m_db, catgen::kStaleCopyWord, VYN_SEARCH_ALL)),
                 QVector<int>{});
    }

    void alternativesWidenArtistSearch()
    {
        // A key that is a singer word, with an alternative no singer uses:
        // the alternative finds the key's songs only through the file.
        QSet<QByteArray> singerWords;
        for (size_t i = 0; i < size_t(kSongs); ++i) {
            for (const QByteArray &w :
                 QByteArray(vyn_song_info_by_index(m_db, i)->singer).split(' '))
                singerWords.insert(w);
        }
        QFile file(QString::fromLocal8Bit(path("alternate.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        int checked = 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QByteArrayList words = line.split(' ');
            if (words.size() < 2 || !singerWords.contains(words.first()) ||
                singerWords.contains(words.last()))
                continue;
            const unsigned artists = VYN_SEARCH_ARTIST | VYN_SEARCH_LIVE | VYN_SEARCH_MIDI |
                                     VYN_SEARCH_LOSSLESS | VYN_SEARCH_GENRE_ALL_MASK;
            const QVector<int> hits =
                numbersOf(vyn_search(m_db, words.last().constData(), artists));
            QVERIFY2(!hits.isEmpty(), line.constData());
            for (const int num : hits)
                QVERIFY(QByteArray(vyn_song_info(m_db, num)->singer)
                            .split(' ')
                            .contains(words.first()));
            if (++checked == 5)
                break;
        }
        QVERIFY(checked > 0);
    }

private:
    static constexpr int kSongs = 3000;
    QByteArray path(const char *name) const
    {
        return QFile::encodeName(m_dir.filePath(QLatin1String(name)));
    }

    QTemporaryDir m_dir;
    vyn_media_db_t *m_db = nullptr;
};

QTEST_GUILESS_MAIN(TestCatGenVynindex)
#include "tst_catgen_vynindex.moc"
