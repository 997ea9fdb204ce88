/*
 * Holds one song record with four user choices and turns them into the option word and the texts
 * the scene shows. The step slots clamp each choice into a fixed range through the change_value
 * helpers, value and setValue convert key, tempo and melody to and from one packed word, and the
 * text methods pass the record's fields to catalogue formatters whose buffers takeFormatted frees.
 * valueChanged follows setValue and setMelody only on a real change, and every step press; line
 * count changes emit nothing.
 */
#include "songmodelitem.h"

#include "songoptions.h"
#include "vynapi.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

// Inclusive clamp ranges: toneUp at 6 stays at 6, tempoDown at -7 stays at -7.
constexpr int KeyLow = -6;
constexpr int KeyHigh = 6;
constexpr int TempoLow = -7;
constexpr int TempoHigh = 7;
constexpr int MelodyLow = 0;
constexpr int MelodyHigh = 3;
constexpr int LineCountLow = 0;
constexpr int LineCountHigh = 4;

// The formatter's own words that the scene shows translated.
const char *const melodyWords[] = {
    QT_TRANSLATE_NOOP("SongModelItem", "N/A"),  QT_TRANSLATE_NOOP("SongModelItem", "Mute"),
    QT_TRANSLATE_NOOP("SongModelItem", "Low"),  QT_TRANSLATE_NOOP("SongModelItem", "Normal"),
    QT_TRANSLATE_NOOP("SongModelItem", "Loud"),
};

// Takes over a text that a formatter allocated; a failed formatter gives an
// empty text and nothing to release.
QString takeFormatted(int status, char *text)
{
    if (status < 0 || !text)
        return QString();
    // fromLatin1 copies the bytes, so the buffer can be freed right after.
    const QString result = QString::fromLatin1(text);
    std::free(text);
    return result;
}

} // namespace

// The number is taken from the record so that setSong can later check a replacement against it.
SongModelItem::SongModelItem(const vyn_song_info_t *song, int key, int tempo, int melody,
                             LineCountOption lineCountOption)
    : m_song(song)
    , m_key(key)
    , m_tempo(tempo)
    , m_melody(melody)
    , m_lineCount(lineCountOption)
    , m_num(song ? song->num : 0)
{
    Q_ASSERT(song);
}

SongModelItem::SongModelItem(const vyn_song_info_t *song, uint optionWord,
                             LineCountOption lineCountOption)
    : SongModelItem(song, 0, 0, 0, lineCountOption)
{
    // The members start at zero, so a word decoding to all zeros emits nothing; any other word
    // emits before a caller could connect.
    setValue(optionWord);
}

// QObject cannot be copied, so the base is built fresh, without a parent.
SongModelItem::SongModelItem(const SongModelItem &other)
    : QObject()
    , m_song(other.m_song)
    , m_key(other.m_key)
    , m_tempo(other.m_tempo)
    , m_melody(other.m_melody)
    , m_lineCount(other.m_lineCount)
    , m_num(other.m_num)
{ }

void SongModelItem::setSong(const vyn_song_info_t *song)
{
    // Only debug builds check the number; the record is stored as given.
    Q_ASSERT(song && song->num == m_num);
    m_song = song;
}

int SongModelItem::lineCount() const
{
    return LineCountOptionToInt(m_lineCount);
}

uint SongModelItem::value() const
{
    // Tempo goes in the low byte, key in the next, melody in the third: key -2, tempo 3, melody 1
    // give 0x01FE03. The line count is not in the word.
    return packSongOptions(m_key, m_tempo, m_melody);
}

int SongModelItem::duration() const
{
    return m_song->duration;
}

void SongModelItem::setValue(uint opt)
{
    const SongOptions decoded = unpackSongOptions(opt);
    if (decoded.tempo == m_tempo && decoded.key == m_key && decoded.melody == m_melody)
        return;
    m_tempo = decoded.tempo;
    m_key = decoded.key;
    m_melody = decoded.melody;
    emit valueChanged();
}

// Restores all four choices, line count included, without emitting valueChanged.
void SongModelItem::resetValue()
{
    m_key = 0;
    m_tempo = 0;
    m_melody = 0;
    m_lineCount = LineCountOption::Default;
}

// The step slots announce every press, even one that the clamp swallowed, so
// that the scene always refreshes the texts it shows.
void SongModelItem::tempoUp()
{
    m_tempo = increment_value(m_tempo, TempoLow, TempoHigh);
    emit valueChanged();
}

void SongModelItem::tempoDown()
{
    m_tempo = decrement_value(m_tempo, TempoLow, TempoHigh);
    emit valueChanged();
}

void SongModelItem::toneUp()
{
    m_key = increment_value(m_key, KeyLow, KeyHigh);
    emit valueChanged();
}

void SongModelItem::toneDown()
{
    m_key = decrement_value(m_key, KeyLow, KeyHigh);
    emit valueChanged();
}

void SongModelItem::melodyUp()
{
    m_melody = increment_value(m_melody, MelodyLow, MelodyHigh);
    emit valueChanged();
}

void SongModelItem::melodyDown()
{
    m_melody = decrement_value(m_melody, MelodyLow, MelodyHigh);
    emit valueChanged();
}

void SongModelItem::stepLineCount(int step)
{
    // Moves by two over 0..4 and clamps, so +2 from 4 stays at 4; no signal follows.
    const int lines =
        change_value(LineCountOptionToInt(m_lineCount), step, LineCountLow, LineCountHigh);
    m_lineCount = LineCountOptionFromInt(lines);
}

void SongModelItem::nextLineCountValue()
{
    stepLineCount(+2);
}

void SongModelItem::prevLineCountValue()
{
    stepLineCount(-2);
}

void SongModelItem::setMelody(int melody)
{
    if (melody == m_melody)
        return;
    m_melody = melody;
    emit valueChanged();
}

void SongModelItem::setLineCount(int lineCount)
{
    m_lineCount = LineCountOptionFromInt(lineCount);
}

bool SongModelItem::showLineCountParameter() const
{
    // Example: 78500 and 11000 show the parameter, 11700 does not.
    const int n = num();
    return (n >= 78000 && n <= 99999) || (n >= 11000 && n <= 11699);
}

QString SongModelItem::toneText() const
{
    char *text = nullptr;
    const int status = vyn_format_key(m_song->voice, m_song->key, m_key, &text);
    return takeFormatted(status, text);
}

QString SongModelItem::tempoText() const
{
    char *text = nullptr;
    const int status = vyn_format_tempo(m_song->tempo, m_tempo, &text);
    return takeFormatted(status, text);
}

QString SongModelItem::melodyText() const
{
    // The formatter knows levels 0..3 only; setMelody and setValue store
    // whatever they are given, and such a level has no name to show.
    if (m_melody < MelodyLow || m_melody > MelodyHigh)
        return QString();
    char *raw = nullptr;
    const int status = vyn_format_melody(m_song->type, m_melody, &raw);
    const QString text = takeFormatted(status, raw);
    // A text equal to one of the known words is shown translated; any other text, an empty one
    // included, is shown as it came.
    for (const char *word : melodyWords) {
        if (text == QLatin1String(word))
            return QCoreApplication::translate("SongModelItem", word);
    }
    return text;
}

QString SongModelItem::typeText() const
{
    // Any type other than 2 reads as LIVE.
    if (m_song->type == 2)
        return QObject::tr("MIDI");
    return QObject::tr("LIVE");
}

QString SongModelItem::lineCountText() const
{
    switch (m_lineCount) {
    case LineCountOption::FourLines:
        return tr("4 lines");
    case LineCountOption::TwoLines:
        return tr("2 lines");
    case LineCountOption::Default:
        break;
    }
    return tr("Default");
}

bool operator==(const SongModelItem &item, const QueueEntry &entry)
{
    // Compares the song number, not the record pointer, so an item moved to a reopened catalogue
    // still matches.
    return item.num() == entry.num && item.key() == entry.key && item.tempo() == entry.tempo &&
           item.melody() == entry.melody && item.lineCountOption() == entry.lineCount;
}

bool operator!=(const SongModelItem &item, const QueueEntry &entry)
{
    return !(item == entry);
}
