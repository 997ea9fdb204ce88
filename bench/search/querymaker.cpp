// The query maker.  Its own small generator keeps the queries the same on
// every standard library, as the catalogue generator does.

#include "querymaker.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace {

// Deterministic source of every choice the query maker makes: a single 64-bit state fixed by the
// seed, so the same seed gives the same sequence of draws.
class Draw
{
public:
    explicit Draw(quint64 seed)
        : m_state(seed)
    { }
    int below(int n)
    {
        // Each call advances the state by a fixed step and mixes it with shifts and
        // multiplications. The result modulo n lies in 0..n-1, so n must be positive, which every
        // caller here ensures.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return int((z ^ (z >> 31)) % quint64(n));
    }

private:
    quint64 m_state;
};

// The text is upper-cased before splitting and each word is folded, so the set holds words in the
// form the makers check against.
void addWords(QSet<QString> *known, const QString &text)
{
    for (const QString &w : indexWords(text.toUpper()))
        known->insert(foldedWord(w));
}

using Maker = std::function<QString(const CatalogueSong &, Draw &)>;

QString titleWord(const CatalogueSong &song, Draw &draw)
{
    const QStringList words = indexWords(song.title);
    return words.isEmpty() ? QString() : words.at(draw.below(words.size()));
}

QString titleTwoWords(const CatalogueSong &song, Draw &draw)
{
    const QStringList words = indexWords(song.title);
    if (words.size() < 2)
        return QString();
    const int first = draw.below(words.size() - 1);
    return words.at(first) + QLatin1Char(' ') + words.at(first + 1);
}

QString artist(const CatalogueSong &song, Draw &)
{
    QStringList words = indexWords(song.singer);
    // Standalone "&" tokens between singers are dropped. An empty singer gives an empty text, so
    // makeQueries draws again.
    words.removeAll(QStringLiteral("&"));
    return words.join(QLatin1Char(' '));
}

QString lyricsPhrase(const CatalogueSong &song, Draw &draw)
{
    const QStringList lines = song.lyrics.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return QString();
    // The chorus repeats the title; a phrase of another line is a real
    // lyrics search.
    const QString chorus = song.title.toLower();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString &line = lines.at(draw.below(lines.size()));
        const QStringList words = indexWords(line);
        // A line with fewer than three words, or equal to the title ignoring case, is skipped;
        // after four such draws the song gives nothing.
        if (words.size() < 3 || line.toLower() == chorus)
            continue;
        // first ranges over 0..size-3, so a five-word line starts the phrase at word 0, 1 or 2.
        const int first = draw.below(words.size() - 2);
        return words.mid(first, 3).join(QLatin1Char(' '));
    }
    return QString();
}

QString prefix(const CatalogueSong &song, Draw &draw)
{
    const QStringList words = indexWords(song.title).mid(0, 3);
    // Only the first three title words count, and the last must have five or more characters so
    // the cut really shortens it: "LOVE STORY" becomes "LOVE STO" or "LOVE STOR".
    if (words.isEmpty() || words.last().size() < 5)
        return QString();
    QStringList out = words;
    out.last() = words.last().left(3 + draw.below(2));
    return out.join(QLatin1Char(' '));
}

QChar replacementLetter(QChar c, Draw &draw)
{
    // Letters the index folds (IO, short I, hard sign) are left out, so the
    // typo stays a typo after folding.
    static const QString cyrillic = QStringLiteral("АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЫЬЭЮЯ");
    static const QString latin = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Characters from 0x0400 to 0x04FF draw a Cyrillic replacement; all others, digits included,
    // draw a Latin one, redrawn until it differs from c.
    const QString &letters = c.unicode() >= 0x0400 && c.unicode() < 0x0500 ? cyrillic : latin;
    QChar r = c;
    while (r == c)
        r = letters.at(draw.below(letters.size()));
    return r;
}

Maker typo(const QSet<QString> &known)
{
    // The set is captured by reference and must outlive the returned maker; makeQueries uses both
    // only within its own call.
    return [&known](const CatalogueSong &song, Draw &draw) {
        QStringList candidates;
        for (const QString &w : indexWords(song.title)) {
            if (w.size() >= 5 && w.size() <= 9 && w == w.toUpper())
                candidates.append(w);
        }
        if (candidates.isEmpty())
            return QString();
        QString word = candidates.at(draw.below(candidates.size()));
        for (int attempt = 0; attempt < 8; ++attempt) {
            QString t = word;
            const int at = draw.below(t.size());
            t[at] = replacementLetter(t.at(at), draw);
            // The changed word is folded as the index would hold it. A hit on a known word is
            // retried up to eight times with a new position and letter.
            if (!known.contains(foldedWord(t)))
                return t;
        }
        return QString();
    };
}

// ---- what people really type ------------------------------------------------
// A word of 6 to 10 letters of the title or the singer, altered so that it is
// no word of the catalogue any more.

bool isCyrillic(QChar c)
{
    return c.unicode() >= 0x0400 && c.unicode() < 0x0500;
}

QStringList slipCandidates(const CatalogueSong &song, bool cyrillicOnly)
{
    QStringList candidates;
    // The title is split as stored but the singer is upper-cased first, so title words holding a
    // lower-case letter fail the case test below while singer words pass it.
    const QStringList words = indexWords(song.title) + indexWords(song.singer.toUpper());
    for (const QString &w : words) {
        if (w.size() < 6 || w.size() > 10 || w != w.toUpper())
            continue;
        bool letters = true;
        for (const QChar c : w)
            letters = letters && c.isLetter() && (!cyrillicOnly || isCyrillic(c));
        if (letters)
            candidates.append(w);
    }
    return candidates;
}

using Alteration = std::function<QString(const QString &, Draw &)>;

Maker altered(const QSet<QString> &known, bool cyrillicOnly, Alteration alter)
{
    return [&known, cyrillicOnly, alter](const CatalogueSong &song, Draw &draw) {
        const QStringList candidates = slipCandidates(song, cyrillicOnly);
        if (candidates.isEmpty())
            return QString();
        const QString word = candidates.at(draw.below(candidates.size()));
        for (int attempt = 0; attempt < 8; ++attempt) {
            const QString t = alter(word, draw);
            // Results are upper-cased before folding because otherLayout returns lower case. An
            // empty result, from an alteration that could not apply, counts as a failed attempt.
            if (!t.isEmpty() && !known.contains(foldedWord(t.toUpper())))
                return t;
        }
        return QString();
    };
}

// One inner letter left out.
QString leaveOut(const QString &w, Draw &draw)
{
    QString t = w;
    // The position comes from 1..size-2, so the first and last letters stay: in a six-letter word
    // one of positions 1 to 4 goes.
    t.remove(1 + draw.below(w.size() - 2), 1);
    return t;
}

// A letter typed twice, or a neighbouring one slipped in.
QString insertLetter(const QString &w, Draw &draw)
{
    const int at = draw.below(w.size() + 1);
    // at ranges over 0..size. At the end there is no letter at that place, so the last letter is
    // the one repeated or replaced: "BANANA" with at 6 gets its new letter appended.
    const QChar near = w.at(std::min(at, int(w.size()) - 1));
    QString t = w;
    t.insert(at, draw.below(2) ? near : replacementLetter(near, draw));
    return t;
}

// Two different neighbours typed the other way round.
QString swapNeighbours(const QString &w, Draw &draw)
{
    const int at = draw.below(w.size() - 1);
    // Swapping two equal letters would change nothing, so an empty result makes altered try again.
    if (w.at(at) == w.at(at + 1))
        return QString();
    QString t = w;
    t[at] = w.at(at + 1);
    t[at + 1] = w.at(at);
    return t;
}

// The keys of the Russian layout, in the order of the US layout's keys.
const QString kLatinKeys = QStringLiteral("QWERTYUIOP[]ASDFGHJKL;'ZXCVBNM,.`");
// Both strings hold 33 keys in the same order, so a character's index in one finds the character
// on the same key in the other.
const QString kRussianKeys = QStringLiteral("ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ");

// Typed with the keyboard on the other layout, as typed: lower case.
QString otherLayout(const QString &w, Draw &)
{
    // The first letter alone picks the direction. Any character missing from that layout's keys,
    // such as a Latin letter in a Cyrillic word, gives an empty result.
    const bool cyrillic = isCyrillic(w.at(0));
    const QString &from = cyrillic ? kRussianKeys : kLatinKeys;
    const QString &to = cyrillic ? kLatinKeys : kRussianKeys;
    QString t;
    for (const QChar c : w) {
        const int at = from.indexOf(c);
        if (at < 0)
            return QString();
        t += to.at(at);
    }
    return t.toLower();
}

// A Cyrillic word in one of the Latin spellings people use, letter by
// letter one of the common variants.
QString latinSpelling(const QString &w, Draw &draw)
{
    // Built once, on first use. Each row holds a capital and one or two spellings, and the unused
    // entries are null, which ends the inner loop.
    static const QHash<QChar, QStringList> variants = [] {
        const char *const table[][4] = {
            {"А", "A"},      {"Б", "B"},           {"В", "V"},       {"Г", "G"},       {"Д", "D"},
            {"Е", "E"},      {"Ё", "YO", "E"},     {"Ж", "ZH", "J"}, {"З", "Z"},       {"И", "I"},
            {"Й", "Y", "I"}, {"К", "K"},           {"Л", "L"},       {"М", "M"},       {"Н", "N"},
            {"О", "O"},      {"П", "P"},           {"Р", "R"},       {"С", "S"},       {"Т", "T"},
            {"У", "U"},      {"Ф", "F"},           {"Х", "KH", "H"}, {"Ц", "TS", "C"}, {"Ч", "CH"},
            {"Ш", "SH"},     {"Щ", "SHCH", "SCH"}, {"Ъ", ""},        {"Ы", "Y", "I"},  {"Ь", ""},
            {"Э", "E"},      {"Ю", "YU", "IU"},    {"Я", "YA", "IA"}};
        QHash<QChar, QStringList> v;
        for (const auto &row : table) {
            QStringList spellings;
            // The hard and soft signs have one empty spelling, so they drop out of the result
            // instead of making it fail.
            for (int i = 1; i < 4 && row[i]; ++i)
                spellings << QString::fromLatin1(row[i]);
            v.insert(QString::fromUtf8(row[0]).at(0), spellings);
        }
        return v;
    }();
    QString t;
    for (const QChar c : w) {
        const QStringList spellings = variants.value(c);
        // A letter missing from the table, such as Cyrillic outside the Russian alphabet, gives an
        // empty result. Letters with two spellings draw one of them each time.
        if (spellings.isEmpty())
            return QString();
        t += spellings.at(draw.below(spellings.size()));
    }
    return t;
}

QString number(const CatalogueSong &song, Draw &)
{
    return QString::number(song.num);
}

} // namespace

// The order matches the makers in makeQueries one for one, since class k takes its name from index
// k here.
QStringList queryKinds()
{
    return {
        QStringLiteral("title-word"), QStringLiteral("title-2words"), QStringLiteral("artist"),
        QStringLiteral("lyrics"),     QStringLiteral("prefix"),       QStringLiteral("typo"),
        QStringLiteral("number"),     QStringLiteral("left-out"),     QStringLiteral("inserted"),
        QStringLiteral("swapped"),    QStringLiteral("layout"),       QStringLiteral("translit")};
}

QSet<QString> catalogueWords(const QVector<CatalogueSong> &songs, const QString &alternatives)
{
    QSet<QString> known;
    for (const CatalogueSong &s : songs) {
        addWords(&known, s.title);
        addWords(&known, s.singer);
        addWords(&known, s.movie);
        addWords(&known, s.lyrics);
    }
    addWords(&known, alternatives);
    return known;
}

QVector<BenchQuery> makeQueries(const QVector<CatalogueSong> &songs,
                                const QSet<QString> &knownWords, int perKind, quint32 seed)
{
    const QVector<Maker> makers = {titleWord,
                                   titleTwoWords,
                                   artist,
                                   lyricsPhrase,
                                   prefix,
                                   typo(knownWords),
                                   number,
                                   altered(knownWords, false, leaveOut),
                                   altered(knownWords, false, insertLetter),
                                   altered(knownWords, false, swapNeighbours),
                                   altered(knownWords, false, otherLayout),
                                   altered(knownWords, true, latinSpelling)};
    const QStringList kinds = queryKinds();
    QVector<BenchQuery> queries;
    if (songs.isEmpty())
        return queries;
    // One Draw serves every class in turn, so changing perKind or any maker also changes the
    // queries of every later class.
    Draw draw(0xBE7C4000ULL ^ seed);
    for (int k = 0; k < makers.size(); ++k) {
        int made = 0;
        // Some songs offer nothing for a class; give up after many misses.
        for (int attempt = 0; made < perKind && attempt < perKind * 20; ++attempt) {
            // With perKind 50, a class stops after 1000 songs drawn even if fewer than 50 queries
            // were made.
            const CatalogueSong &song = songs.at(draw.below(songs.size()));
            const QString text = makers.at(k)(song, draw);
            if (text.isEmpty())
                continue;
            queries.append(BenchQuery{kinds.at(k), text.toUtf8(), song.num});
            ++made;
        }
    }
    return queries;
}
