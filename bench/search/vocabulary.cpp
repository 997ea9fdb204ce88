/*
 * Rewrites the titles and singers of media_info and the lyrics of media_lyrics with words built
 * from syllable tables, all inside one SQLite transaction. Two made-up languages are built first
 * from one seeded generator. They share a set of taken words, so no word belongs to both. Each
 * song then draws a language at random, title words by Zipf rank and a singer from that language's
 * artists. The choice is stored per song number so that song's lyrics use the same language. Every
 * random draw comes from the one rng in a fixed order, which is what makes a seed reproducible.
 */
#include "vocabulary.h"

#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// A syllable is one onset, one vowel and one coda. A "_" entry stands for an empty part, and
// entries that are repeated are drawn more often.
struct Syllables {
    QStringList onsets;
    QStringList vowels;
    QStringList codas;
};

// Sounds enough like the language for a transliteration or a keyboard
// layout to matter: every Cyrillic letter that has more than one Latin
// spelling occurs.
const Syllables &russian()
{
    static const Syllables s{
        QStringLiteral("Б В Г Д Ж З К Л М Н П Р С Т Ф Х Ц Ч Ш Щ СТ ПР КР ДР ГР ТР СЛ ЗВ _")
            .split(QLatin1Char(' ')),
        QStringLiteral("А А О О Е Е И И У Ы Э Ю Я Ё").split(QLatin1Char(' ')),
        QStringLiteral("_ _ _ _ Н Т Р Л Й С К М ЛЬ НЬ ТЬ").split(QLatin1Char(' '))};
    return s;
}

const Syllables &english()
{
    static const Syllables s{
        QStringLiteral("B C D F G H J K L M N P R S T V W Y TH ST BR CR DR GR TR SL SH CH PL FL _")
            .split(QLatin1Char(' ')),
        QStringLiteral("A A E E I O O U EE OO AY OU IE").split(QLatin1Char(' ')),
        QStringLiteral("_ _ _ N T R L S ND NG CK RT ST LL D M").split(QLatin1Char(' '))};
    return s;
}

// Uniform choice by modulo over the list, which must not be empty; "_" comes back as an empty
// string, so a syllable may lack its onset or coda.
QString pick(const QStringList &list, std::mt19937 &rng)
{
    const QString &part = list.at(int(rng() % unsigned(list.size())));
    return part == QLatin1String("_") ? QString() : part;
}

QString makeWord(const Syllables &s, std::mt19937 &rng)
{
    // Ten entries so that rng() % 10 picks one: one syllable 20 %, two 40 %, three 30 %, four 10
    // %.
    static const int syllableCounts[] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 4};
    const int count = syllableCounts[rng() % 10];
    QString word;
    for (int i = 0; i < count; ++i)
        word += pick(s.onsets, rng) + pick(s.vowels, rng) + pick(s.codas, rng);
    return word;
}

// Word ranks drawn as a language draws them: rank r about 1 / (r + 1).
class Zipf
{
public:
    // m_cumulative[r] is the running sum of 1/(k+1) for k up to r; size 3 gives 1, 1.5 and 1.8333.
    // draw reads back(), so size must be above zero.
    explicit Zipf(int size)
    {
        double sum = 0;
        m_cumulative.reserve(size_t(size));
        for (int r = 0; r < size; ++r)
            m_cumulative.push_back(sum += 1.0 / (r + 1));
    }
    int draw(std::mt19937 &rng) const
    {
        std::uniform_real_distribution<double> u(0, m_cumulative.back());
        // upper_bound finds the first sum strictly above u; with the sums 1, 1.5, 1.8333, u = 1.2
        // gives rank 1. The min below clamps an end() result to the last rank.
        const auto at = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), u(rng));
        return int(std::min<std::ptrdiff_t>(at - m_cumulative.begin(),
                                            std::ptrdiff_t(m_cumulative.size()) - 1));
    }

private:
    std::vector<double> m_cumulative;
};

struct Language {
    QStringList words; // by rank: the first ones are the most used
    QStringList artists;
};

// Stops after words * 50 tries, so it may return fewer words than asked. Words shorter than two
// characters, or already taken by either language, are skipped. The artist loop divides by the
// word count, so at least one word must have been made.
Language makeLanguage(const Syllables &s, int words, int artists, QSet<QString> *taken,
                      std::mt19937 &rng)
{
    Language language;
    for (int tries = 0; language.words.size() < words && tries < words * 50; ++tries) {
        const QString word = makeWord(s, rng);
        if (word.size() >= 2 && !taken->contains(word)) {
            taken->insert(word);
            language.words.append(word);
        }
    }
    // The words a language uses most are its short ones.
    std::stable_sort(language.words.begin(), language.words.end(),
                     [](const QString &a, const QString &b) { return a.size() < b.size(); });
    // Singers' names are mostly words a song rarely uses.
    for (int i = 0; i < artists; ++i) {
        QString name = language.words.at(int(rng() % unsigned(language.words.size())));
        // Half of the names get a second word.
        if (rng() % 2)
            name += QLatin1Char(' ') +
                    language.words.at(int(rng() % unsigned(language.words.size())));
        language.artists.append(name);
    }
    return language;
}

// A perLine of zero puts everything on one line. Otherwise a newline goes before every perLine-th
// word; count 9 with perLine 7 gives seven words, a newline, then two words.
QString words(const Language &language, const Zipf &zipf, int count, int perLine,
              std::mt19937 &rng)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += perLine && i % perLine == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        text += language.words.at(zipf.draw(rng));
    }
    return text;
}

// Always returns false, so a caller can return its result; the message joins the label with
// SQLite's latest error on db.
bool failWith(sqlite3 *db, const char *what, QString *error)
{
    *error =
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db)));
    return false;
}

struct Row {
    qint64 id;
    int num;
};

// Appends one Row per result row, with column 0 as id and column 1 as num. It succeeds only if
// stepping ends with SQLITE_DONE.
bool readRows(sqlite3 *db, const char *sql, std::vector<Row> *rows, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return failWith(db, "cannot read the catalogue", error);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows->push_back(Row{sqlite3_column_int64(stmt, 0), sqlite3_column_int(stmt, 1)});
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE || failWith(db, "cannot read the catalogue", error);
}

// The reset lets the same prepared UPDATE be bound again for the next row; an UPDATE that ran ends
// with SQLITE_DONE.
bool run(sqlite3_stmt *stmt)
{
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    return done;
}

void bind(sqlite3_stmt *stmt, int column, const QByteArray &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because callers pass a
    // temporary QByteArray.
    sqlite3_bind_text(stmt, column, text.constData(), text.size(), SQLITE_TRANSIENT);
}

} // namespace

bool rewriteWithVocabulary(const QString &cataloguePath, int wordCount, quint32 seed,
                           QString *error)
{
    if (wordCount < 100) {
        *error = QStringLiteral("a vocabulary needs at least 100 words");
        return false;
    }
    sqlite3 *db = nullptr;
    // sqlite3_open_v2 can give a handle even when it fails, so the message is read from it and it
    // is closed.
    if (sqlite3_open_v2(cataloguePath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        failWith(db, "cannot open the catalogue", error);
        sqlite3_close(db);
        return false;
    }
    std::vector<Row> songs;
    std::vector<Row> lyrics;
    // A number's first lyrics row is the one the index reads; later copies
    // keep their marker text.
    bool ok = readRows(db, "SELECT num, num FROM media_info ORDER BY num;", &songs, error) &&
              readRows(db, "SELECT min(rowid), num FROM media_lyrics GROUP BY num;", &lyrics,
                       error);
    std::mt19937 rng(seed);
    QSet<QString> taken;
    // Each language gets the same number of artists, at least 50; 2000 words give 100.
    const int artists = std::max(50, wordCount / 20);
    // The Cyrillic language gets half rounded down: 101 words split as 50 and 51.
    const Language languages[] = {makeLanguage(russian(), wordCount / 2, artists, &taken, rng),
                                  makeLanguage(english(), wordCount - wordCount / 2, artists,
                                               &taken, rng)};
    const Zipf wordRanks[] = {Zipf(languages[0].words.size()), Zipf(languages[1].words.size())};
    const Zipf artistRanks(artists);
    // Indexed by song number and sized to the largest num plus one, since songs come ordered by
    // num; an unlisted number keeps language 0.
    std::vector<int> languageOf(songs.empty() ? 0 : size_t(songs.back().num) + 1, 0);

    sqlite3_stmt *info = nullptr;
    sqlite3_stmt *text = nullptr;
    // The chain stops at the first failure, and a failed read skips BEGIN entirely.
    ok = ok && sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "UPDATE media_info SET title = ?2, singer = ?3 WHERE num = ?1;",
                            -1, &info, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "UPDATE media_lyrics SET lyrics = ?2 WHERE rowid = ?1;", -1,
                            &text, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < songs.size(); ++i) {
        const int num = songs[i].num;
        const int which = int(rng() % 2);
        // A negative or out-of-range number is not recorded, so its lyrics fall back to language
        // 0.
        if (num >= 0 && size_t(num) < languageOf.size())
            languageOf[size_t(num)] = which;
        const Language &language = languages[which];
        // Titles run from one to six words, with three the most likely.
        static const int titleWords[] = {1, 2, 2, 3, 3, 3, 4, 4, 5, 6};
        sqlite3_bind_int(info, 1, num);
        bind(info, 2,
             words(language, wordRanks[which], titleWords[rng() % 10], 0, rng).toUtf8());
        // Artists are drawn by Zipf rank, so the first names in a language's list sing most of its
        // songs.
        bind(info, 3, language.artists.at(artistRanks.draw(rng)).toUtf8());
        ok = run(info);
    }
    for (size_t i = 0; ok && i < lyrics.size(); ++i) {
        const int num = lyrics[i].num;
        const int which =
            num >= 0 && size_t(num) < languageOf.size() ? languageOf[size_t(num)] : 0;
        sqlite3_bind_int64(text, 1, lyrics[i].id);
        bind(text, 2,
             words(languages[which], wordRanks[which], 40 + int(rng() % 80), 7, rng).toUtf8());
        ok = run(text);
    }
    sqlite3_finalize(info);
    sqlite3_finalize(text);
    // If anything failed, COMMIT is never run, and none of the updates are kept.
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    // A message set earlier, for instance by readRows, is kept rather than overwritten.
    if (!ok && error->isEmpty())
        failWith(db, "cannot write the catalogue", error);
    sqlite3_close(db);
    return ok;
}
