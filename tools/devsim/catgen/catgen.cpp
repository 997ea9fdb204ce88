// The catalogue generator.  Everything is drawn from one seeded generator
// of our own (not the standard distributions, whose results differ between
// library versions), rows are written in number order inside a single
// transaction, and the SQLite file is built under a temporary name, so the
// same seed gives the same bytes and a reader never sees half a catalogue.

#include "catgen.h"
#include "vocabulary.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Deterministic pseudo-random source: the whole state is one 64-bit counter that grows by a fixed
// step on each next(), so two instances built from the same seed return the same sequence of
// draws.
class Random
{
public:
    explicit Random(quint64 seed)
        : m_state(seed)
    { }

    quint64 next()
    {
        // splitmix64: small, fast and the same everywhere.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Reduces a 64-bit draw modulo n, so n must be at least 1; below(0) would divide by zero.
    int below(int n) { return int(next() % quint64(n)); }
    // Both ends are inclusive: between(1, 12) calls below(12) and returns 1 to 12; hi must not be
    // below lo.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // below(100) gives 0 to 99, so chance(60) is true for 60 of the 100 values, chance(0) is never
    // true and chance(100) always is.
    bool chance(int percent) { return below(100) < percent; }
    // Favours the front of a list: the product of two uniform draws makes
    // the first words several times likelier than the last ones.
    int skewed(int n)
    {
        const quint64 a = quint64(below(n));
        const quint64 b = quint64(below(n));
        // Both draws are at most n-1, so the quotient stays in 0 to n-1; for n = 10, draws 3 and 4
        // give 12 / 10 = 1, and any zero draw gives 0.
        return int(a * b / quint64(n));
    }

private:
    quint64 m_state;
};

// Three spellings of the same word list at the same positions; pick() sizes its draw by lower and
// indexes upper or lower with it, so all three must stay the same length.
struct Words {
    std::vector<std::string> lower;
    std::vector<std::string> upper;
    std::vector<std::string> capital;
};

// Capital form upper-cases only the first character and keeps the rest as listed.
Words prepare(catgen::WordList list)
{
    Words w;
    for (std::size_t i = 0; i < list.count; ++i) {
        const QString word = QString::fromUtf8(list.words[i]);
        w.lower.push_back(word.toStdString());
        w.upper.push_back(word.toUpper().toStdString());
        w.capital.push_back((word.left(1).toUpper() + word.mid(1)).toStdString());
    }
    return w;
}

struct Language {
    Words words;
    Words first;
    Words last;
    Words band;
};

// Indices into Generator::m_lang; makeSong switches language with 1 - language, so the values must
// stay 0 and 1.
enum {
    Russian = 0,
    English = 1
};

struct Artist {
    std::string name;
    int language;
};

// One media_info row plus its lyrics; an empty lyrics string means writeDatabase writes no
// media_lyrics row for the song.
struct Song {
    int num = 0;
    int type = 0;
    int voice = 0;
    int bvocal = 0;
    int release = 0;
    int key = 0;
    int tempo = 0;
    int genre = 0;
    int duration = 0;
    int auxValue = 0;
    std::string title;
    std::string singer;
    std::string movie;
    std::string lyrics;
};

// The table maps the 32 code points from 0x0430 upward by offset, ё is handled on its own and
// anything else is copied unchanged; for example ЖУК lowercases to жук, then offsets 6, 19 and 10
// give zh, u and k, and the result is ZHUK.
QString transliterateToLatin(const QString &word)
{
    static const char *const table[] = {
        "a", "b", "v", "g", "d", "e",  "zh", "z",  "i",  "y",    "k", "l", "m", "n", "o",  "p",
        "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "",  "y", "",  "e", "yu", "ya"};
    QString out;
    for (const QChar c : word.toLower()) {
        const ushort u = c.unicode();
        if (u >= 0x0430 && u <= 0x044F)
            out += QLatin1String(table[u - 0x0430]);
        else if (u == 0x0451)
            out += QLatin1String("yo");
        else
            out += c;
    }
    return out.toUpper();
}

// Pairs are tried in listed order and the first match wins, so multi-letter spellings must stay
// ahead of their single letters; shch precedes sh for that reason. SASHA gives s, a, sh, a, which
// becomes САША.
QString transliterateToCyrillic(const QString &word)
{
    static const struct {
        const char *latin;
        const char *cyrillic;
    } pairs[] = {{"shch", "щ"}, {"sh", "ш"}, {"ch", "ч"}, {"zh", "ж"}, {"kh", "х"}, {"ts", "ц"},
                 {"yu", "ю"},   {"ya", "я"}, {"yo", "ё"}, {"a", "а"},  {"b", "б"},  {"c", "к"},
                 {"d", "д"},    {"e", "е"},  {"f", "ф"},  {"g", "г"},  {"h", "х"},  {"i", "и"},
                 {"j", "дж"},   {"k", "к"},  {"l", "л"},  {"m", "м"},  {"n", "н"},  {"o", "о"},
                 {"p", "п"},    {"q", "к"},  {"r", "р"},  {"s", "с"},  {"t", "т"},  {"u", "у"},
                 {"v", "в"},    {"w", "у"},  {"x", "кс"}, {"y", "и"},  {"z", "з"}};
    const QString lower = word.toLower();
    QString out;
    int i = 0;
    while (i < lower.size()) {
        bool matched = false;
        for (const auto &p : pairs) {
            const QLatin1String latin(p.latin);
            // Near the end of the word midRef returns fewer characters than the pair, so the
            // comparison fails instead of reading past the end.
            if (lower.midRef(i, latin.size()) == latin) {
                out += QString::fromUtf8(p.cyrillic);
                i += latin.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out += lower.at(i++);
    }
    return out.toUpper();
}

// The usual misspelling of a name: doubled letters written once.
QString collapseDoubles(const QString &word)
{
    // Only adjacent equal characters merge and case counts: ANNA becomes ANA, but AnNA stays as it
    // is.
    QString out;
    for (const QChar c : word) {
        if (out.isEmpty() || out.back() != c)
            out += c;
    }
    return out;
}

// Every value comes from the one m_random, so the output for a seed depends on the order of draws:
// songNumbers, then makeArtists, then makeSong once per number in ascending order. makeSong
// indexes m_artists, so makeArtists must run before it, and adding or moving any draw changes
// every later value.
class Generator
{
public:
    Generator(int songs, quint32 seed)
        : m_songs(songs)
        , m_random(0x5EED000000000000ULL ^ seed)
    {
        m_lang[Russian] =
            Language{prepare(catgen::russianWords()), prepare(catgen::russianFirstNames()),
                     prepare(catgen::russianLastNames()), prepare(catgen::russianBandWords())};
        m_lang[English] =
            Language{prepare(catgen::englishWords()), prepare(catgen::englishFirstNames()),
                     prepare(catgen::englishLastNames()), prepare(catgen::englishBandWords())};
    }

    std::vector<int> songNumbers();
    void makeArtists();
    Song makeSong(int num);
    QByteArray alternatives() const;

private:
    // Assumes a non-empty word list, because skewed(0) divides by zero.
    std::string pick(const Words &w, bool upper)
    {
        const int i = m_random.skewed(int(w.lower.size()));
        return upper ? w.upper[size_t(i)] : w.lower[size_t(i)];
    }
    std::string personName(const Language &l);
    std::string phrase(const Language &l, int words);
    std::string lyricsFor(const Language &l, const std::string &chorus);

    int m_songs;
    Random m_random;
    Language m_lang[2];
    std::vector<Artist> m_artists;
};

// Each eligible number is kept when a draw below the remaining candidate count falls under the
// count still needed. Once candidates equal needed, every remaining number is taken, which yields
// the exact count; if clamping to kLastSongNumber leaves fewer candidates than songs, every
// candidate is taken and fewer numbers come back.
std::vector<int> Generator::songNumbers()
{
    // Selection sampling over a range a little wider than needed: exactly
    // `songs` numbers, ascending, with gaps, never in the user songs' block.
    const int userBlock = catgen::kLastUserSong - catgen::kFirstUserSong + 1;
    // Computed in 64 bits so that large song counts added to the constants cannot overflow int
    // before the clamp.
    const qint64 wanted = qint64(catgen::kFirstSongNumber) + m_songs + m_songs / 4 + userBlock + 16;
    const int last = int(std::min<qint64>(catgen::kLastSongNumber, wanted));
    int candidates = last - catgen::kFirstSongNumber + 1;
    // Removes the part of the user block that lies inside the range, so candidates counts exactly
    // the numbers that the loop below does not skip.
    if (last >= catgen::kFirstUserSong)
        candidates -= std::min(last, catgen::kLastUserSong) - catgen::kFirstUserSong + 1;
    std::vector<int> numbers;
    numbers.reserve(size_t(m_songs));
    int needed = m_songs;
    for (int n = catgen::kFirstSongNumber; n <= last && needed > 0; ++n) {
        if (n >= catgen::kFirstUserSong && n <= catgen::kLastUserSong)
            continue;
        if (m_random.below(candidates) < needed) {
            numbers.push_back(n);
            --needed;
        }
        // Decremented only for eligible numbers, which keeps candidates equal to the eligible
        // numbers not yet visited, including n.
        --candidates;
    }
    return numbers;
}

std::string Generator::personName(const Language &l)
{
    return pick(l.first, true) + " " + pick(l.last, true);
}

void Generator::makeArtists()
{
    // At least 8 artists, otherwise one per six songs: 600 songs give 100 artists.
    const int count = std::max(8, m_songs / 6);
    m_artists.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int lang = m_random.chance(60) ? Russian : English;
        const Language &l = m_lang[lang];
        // Twenty outcomes split 11 full names, 2 surnames, 4 band names, 2 duets and 1 Russian
        // name transliterated to Latin.
        const int kind = m_random.below(20);
        std::string name;
        if (kind < 11) {
            name = personName(l);
        } else if (kind < 13) {
            name = pick(l.last, true);
        } else if (kind < 17) {
            name = pick(l.band, true);
            if (m_random.chance(50))
                name += " " + pick(l.band, true);
        } else if (kind < 19) {
            name = personName(l) + " & " + personName(l);
        } else {
            // A Russian singer as foreign catalogues spell the name: what
            // the alternatives file exists for.
            name = transliterateToLatin(QString::fromStdString(personName(m_lang[Russian])))
                       .toStdString();
        }
        m_artists.push_back(Artist{name, lang});
    }
}

// Upper-case vocabulary words joined by single spaces; zero words gives an empty string.
std::string Generator::phrase(const Language &l, int words)
{
    std::string out;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            out += ' ';
        out += pick(l.words, true);
    }
    return out;
}

std::string Generator::lyricsFor(const Language &l, const std::string &chorus)
{
    const size_t target = size_t(m_random.between(850, 1250));
    std::string text;
    int line = 0;
    while (text.size() < target) {
        if (!text.empty())
            text += '\n';
        if (line % 5 == 4) {
            text += chorus;
        } else {
            const int words = m_random.between(3, 7);
            for (int i = 0; i < words; ++i) {
                const int w = m_random.skewed(int(l.words.lower.size()));
                if (i > 0)
                    text += ' ';
                text += i == 0 ? l.words.capital[size_t(w)] : l.words.lower[size_t(w)];
            }
        }
        ++line;
    }
    return text;
}

Song Generator::makeSong(int num)
{
    static const int titleLengths[] = {1, 2, 2, 2, 3, 3, 3, 4, 4, 5};
    Song s;
    s.num = num;
    const int kind = m_random.below(10);
    // Six of ten draws give type 2, three give 1 and one gives 5.
    s.type = kind < 6 ? 2 : (kind < 9 ? 1 : 5);
    s.voice = m_random.between(1, 3);
    s.bvocal = m_random.chance(30) ? 1 : 0;
    // Year times 100 plus month, e.g. 1998 and 7 give 199807.
    s.release = m_random.between(1970, 2024) * 100 + m_random.between(1, 12);
    s.key = m_random.between(0, 23);
    s.tempo = m_random.between(60, 180);
    s.genre = 0;
    // One song in ten has no genre bits; the rest get one of 12 bits, and 35% of those draw a
    // second bit, which may repeat the first.
    if (!m_random.chance(10)) {
        s.genre = 1 << m_random.below(12);
        if (m_random.chance(35))
            s.genre |= 1 << m_random.below(12);
    }
    s.duration = m_random.between(120, 360);
    s.auxValue = m_random.below(1000);

    const Artist &artist = m_artists[size_t(m_random.skewed(int(m_artists.size())))];
    s.singer = artist.name;
    // Nine titles in ten use the artist's language; 1 - language picks the other vocabulary.
    const int lang = m_random.chance(90) ? artist.language : 1 - artist.language;
    const Language &l = m_lang[lang];
    const int titleWords = titleLengths[m_random.below(10)];
    s.title = phrase(l, titleWords);
    // A title of two or more words always contains a space from phrase(), so find() here cannot
    // return npos.
    if (titleWords > 1 && m_random.chance(4)) {
        const size_t space = s.title.find(' ');
        s.title.replace(space, 1, "//");
    }
    if (m_random.chance(8))
        s.movie = phrase(l, m_random.between(1, 3));
    if (m_random.chance(92)) {
        // The chorus is the title with // turned back into a space, lower-cased and then
        // capitalised at its first letter.
        QString chorus = QString::fromStdString(s.title)
                             .replace(QLatin1String("//"), QLatin1String(" "))
                             .toLower();
        chorus[0] = chorus[0].toUpper();
        // The device keeps lyrics in capitals like its titles: the word index
        // takes them as stored and searches with upper-cased words.
        s.lyrics =
            QString::fromStdString(lyricsFor(l, chorus.toStdString())).toUpper().toStdString();
    }
    return s;
}

// Russian names are keyed by their Latin transliteration, and English names by themselves followed
// by a Cyrillic spelling; for example ANNA gives the line ANNA ANA АННА. No random draws are used,
// so calling it does not change any later song.
QByteArray Generator::alternatives() const
{
    // One line per name word of the vocabularies: the word as a singer
    // field spells it, then the other script's spelling and, when it
    // differs, the spelling without doubled letters.
    QByteArray out;
    auto addLine = [&out](const QString &key, const QString &other) {
        QStringList words{key, other};
        const QString collapsed = collapseDoubles(key);
        if (collapsed != key)
            words.insert(1, collapsed);
        out += words.join(QLatin1Char(' ')).toUtf8() + '\n';
    };
    for (const Words *w : {&m_lang[Russian].first, &m_lang[Russian].last}) {
        for (const std::string &upper : w->upper) {
            const QString word = QString::fromStdString(upper);
            addLine(transliterateToLatin(word), word);
        }
    }
    for (const Words *w : {&m_lang[English].first, &m_lang[English].last}) {
        for (const std::string &upper : w->upper) {
            const QString word = QString::fromStdString(upper);
            addLine(word, transliterateToCyrillic(word));
        }
    }
    return out;
}

struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Journal and sync are off because the file is written under a temporary name and renamed only
// after a successful close. Inserts are positional, so the column called tone receives Song::key.
const char kSchema[] =
    "PRAGMA page_size=4096;"
    "PRAGMA journal_mode=OFF;"
    "PRAGMA synchronous=OFF;"
    "CREATE TABLE media_info ("
    " num INTEGER PRIMARY KEY, type INTEGER NOT NULL, voice INTEGER NOT NULL,"
    " bvocal INTEGER NOT NULL, release INTEGER NOT NULL, tone INTEGER NOT NULL,"
    " tempo INTEGER NOT NULL, genre INTEGER NOT NULL, duration INTEGER NOT NULL,"
    " aux_value INTEGER NOT NULL, aux_text TEXT NOT NULL, title TEXT NOT NULL,"
    " singer TEXT NOT NULL, spare_text_1 TEXT NOT NULL, spare_text_2 TEXT NOT NULL,"
    " movie TEXT NOT NULL);";
const char kKeyedLyrics[] =
    "CREATE TABLE media_lyrics (num INTEGER PRIMARY KEY, lyrics TEXT NOT NULL);";
// Without a key num can repeat, which the stale copies written by writeDatabase rely on.
const char kPlainLyrics[] = "CREATE TABLE media_lyrics (num INTEGER, lyrics TEXT NOT NULL);";

// Always returns false, so callers can return its result directly; error may be null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool sqlFail(QString *error, sqlite3 *db, const char *what)
{
    return fail(error, QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                    QString::fromUtf8(sqlite3_errmsg(db))));
}

// SQLITE_STATIC means SQLite does not copy the text, so the string must stay alive until
// sqlite3_step runs; song and staleCopies both outlive their steps, and empty is static.
void bindText(sqlite3_stmt *stmt, int column, const std::string &text)
{
    sqlite3_bind_text(stmt, column, text.c_str(), int(text.size()), SQLITE_STATIC);
}

bool writeDatabase(const QString &path, Generator &gen, const std::vector<int> &numbers,
                   catgen::LyricsTable lyricsTable, QString *error)
{
    QFile::remove(path);
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Wrapped before the rc check because sqlite3_open_v2 can hand back a handle even when it
    // fails, and that handle still has to be closed.
    DbPtr db(raw);
    if (rc != SQLITE_OK)
        return sqlFail(error, raw, "cannot create the catalogue");
    const bool plain = lyricsTable == catgen::LyricsTable::Plain;
    if (sqlite3_exec(db.get(), kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db.get(), plain ? kPlainLyrics : kKeyedLyrics, nullptr, nullptr, nullptr) !=
            SQLITE_OK)
        return sqlFail(error, db.get(), "cannot create the tables");
    if (sqlite3_exec(db.get(), "BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqlFail(error, db.get(), "cannot begin");

    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db.get(),
                           "INSERT INTO media_info VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);", -1,
                           &s, nullptr) != SQLITE_OK)
        return sqlFail(error, db.get(), "cannot prepare");
    StmtPtr info(s);
    if (sqlite3_prepare_v2(db.get(), "INSERT INTO media_lyrics VALUES (?,?);", -1, &s, nullptr) !=
        SQLITE_OK)
        return sqlFail(error, db.get(), "cannot prepare");
    StmtPtr lyrics(s);

    // aux_text and both spare columns are NOT NULL, so they receive this empty string.
    static const std::string empty;
    // Later second rows of the plain table, written after every first row.
    std::vector<std::pair<int, std::string>> staleCopies;
    int withLyrics = 0;
    for (const int num : numbers) {
        const Song song = gen.makeSong(num);
        const int ints[] = {song.num, song.type,  song.voice, song.bvocal,   song.release,
                            song.key, song.tempo, song.genre, song.duration, song.auxValue};
        for (int i = 0; i < 10; ++i)
            sqlite3_bind_int(info.get(), i + 1, ints[i]);
        bindText(info.get(), 11, empty);
        bindText(info.get(), 12, song.title);
        bindText(info.get(), 13, song.singer);
        bindText(info.get(), 14, empty);
        bindText(info.get(), 15, empty);
        bindText(info.get(), 16, song.movie);
        if (sqlite3_step(info.get()) != SQLITE_DONE)
            return sqlFail(error, db.get(), "cannot insert a song");
        sqlite3_reset(info.get());
        if (!song.lyrics.empty()) {
            sqlite3_bind_int(lyrics.get(), 1, song.num);
            bindText(lyrics.get(), 2, song.lyrics);
            if (sqlite3_step(lyrics.get()) != SQLITE_DONE)
                return sqlFail(error, db.get(), "cannot insert lyrics");
            sqlite3_reset(lyrics.get());
            // Post-increment: counting songs with lyrics as 0, 1, 2 and so on, the ones counted 0,
            // kStaleCopyEvery, twice kStaleCopyEvery and so on get a second row, and only for the
            // plain table.
            if (plain && withLyrics++ % catgen::kStaleCopyEvery == 0)
                staleCopies.emplace_back(song.num,
                                         std::string(catgen::kStaleCopyWord) + ' ' + song.lyrics);
        }
    }
    // Written after all first rows, so each copy comes later in rowid order than its song's
    // original lyrics.
    for (const auto &copy : staleCopies) {
        sqlite3_bind_int(lyrics.get(), 1, copy.first);
        bindText(lyrics.get(), 2, copy.second);
        if (sqlite3_step(lyrics.get()) != SQLITE_DONE)
            return sqlFail(error, db.get(), "cannot insert lyrics");
        sqlite3_reset(lyrics.get());
    }
    // Both statements are finalized before COMMIT and close, because sqlite3_close fails with
    // SQLITE_BUSY while prepared statements remain.
    info.reset();
    lyrics.reset();
    if (sqlite3_exec(db.get(), "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqlFail(error, db.get(), "cannot commit");
    // release() hands the handle over so DbPtr does not close it a second time.
    if (sqlite3_close(db.release()) != SQLITE_OK)
        return fail(error, QStringLiteral("cannot close the catalogue"));
    return true;
}

} // namespace

// Generates the song numbers and artists, writes the database under a hidden part name, commits
// alternate.txt, and only then renames the part file to content.db. Each failure path removes the
// part file.
bool generateCatalogue(const QString &dir, int songs, quint32 seed, QString *error,
                       catgen::LyricsTable lyricsTable)
{
    if (songs < 1 || songs > catgen::kMaxSongs)
        return fail(error, QStringLiteral("song count must be 1 to %1").arg(catgen::kMaxSongs));
    if (!QDir().mkpath(dir))
        return fail(error, QStringLiteral("cannot create %1").arg(dir));
    const QDir folder(dir);

    Generator gen(songs, seed);
    const std::vector<int> numbers = gen.songNumbers();
    gen.makeArtists();

    // Kept in the target folder so the final rename stays on one file system.
    const QString partPath = folder.filePath(QStringLiteral(".content.db.part"));
    if (!writeDatabase(partPath, gen, numbers, lyricsTable, error)) {
        QFile::remove(partPath);
        return false;
    }

    // QSaveFile writes to a temporary file and replaces alternate.txt only on commit().
    QSaveFile alternatives(folder.filePath(QStringLiteral("alternate.txt")));
    if (!alternatives.open(QIODevice::WriteOnly) || alternatives.write(gen.alternatives()) < 0 ||
        !alternatives.commit()) {
        QFile::remove(partPath);
        return fail(error, QStringLiteral("cannot write alternate.txt"));
    }

    const QString dbPath = folder.filePath(QStringLiteral("content.db"));
    // QFile::rename does not overwrite an existing file, so any earlier content.db is removed
    // first.
    QFile::remove(dbPath);
    if (!QFile::rename(partPath, dbPath)) {
        QFile::remove(partPath);
        return fail(error, QStringLiteral("cannot write content.db"));
    }
    return true;
}
