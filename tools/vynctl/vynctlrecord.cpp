// How vynctl shows what the device reports.

#include "vynctlrecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace {

// Positive values get an explicit plus sign; zero and negatives come out as QString::number gives
// them, so 2 reads "+2", 0 reads "0" and -3 reads "-3".
QString signedNumber(int value)
{
    return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
}

// The line count goes into JSON as the integer from LineCountOptionToInt, which is the same number
// the text form shows after "lines".
QJsonObject entryObject(const QueueEntry &entry)
{
    return QJsonObject{{QStringLiteral("num"), entry.num},
                       {QStringLiteral("key"), entry.key},
                       {QStringLiteral("tempo"), entry.tempo},
                       {QStringLiteral("melody"), entry.melody},
                       {QStringLiteral("lines"), LineCountOptionToInt(entry.lineCount)}};
}

// For song 1234 with key 2, tempo 0 and melody 2, this reads "1234 key +2 tempo 0 melody 2 lines
// N". The two-argument arg fills %2 and %3 in one pass, so a "+" text is never scanned again for
// markers.
QString entryText(const QueueEntry &entry)
{
    return QStringLiteral("%1 key %2 tempo %3 melody %4 lines %5")
        .arg(entry.num)
        .arg(signedNumber(entry.key), signedNumber(entry.tempo))
        .arg(entry.melody)
        .arg(LineCountOptionToInt(entry.lineCount));
}

// Gives the empty string for an empty vector, so numberListRecord tests for emptiness itself
// before appending.
QString numbersText(const std::vector<int> &numbers)
{
    QStringList parts;
    for (int n : numbers)
        parts << QString::number(n);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// The position in names is the state number. Any value outside 0 to 5, negatives included, reads
// "unknown" rather than indexing past the array.
QString stateName(int state)
{
    static const char *const names[] = {"offline", "discovering", "connecting",
                                        "syncing", "online",      "error"};
    if (state < 0 || state > 5)
        return QStringLiteral("unknown");
    return QString::fromLatin1(names[state]);
}

// The text and the "name" field carry the same name, so both output modes agree. The raw number is
// kept for JSON readers.
VynCtlRecord connectionRecord(int state)
{
    return {
        QStringLiteral("connection"), QStringLiteral("connection ") + stateName(state),
        QJsonObject{{QStringLiteral("state"), state}, {QStringLiteral("name"), stateName(state)}}};
}

// The description is added to the text only when it is non-empty: "error 7 ConnectionError" or
// "error 7 ConnectionError: reason". The JSON object always has a "description" key, even when it
// is empty.
VynCtlRecord errorRecord(int code, const QString &kindName, const QString &description)
{
    QString text = QStringLiteral("error %1 %2").arg(code).arg(kindName);
    if (!description.isEmpty())
        text += QStringLiteral(": ") + description;
    return {QStringLiteral("error"), text,
            QJsonObject{{QStringLiteral("code"), code},
                        {QStringLiteral("error"), kindName},
                        {QStringLiteral("description"), description}}};
}

VynCtlRecord firmwareRecord(const VynFwInfo &fw)
{
    // Built once and used in both the text and the "version" field, so the two cannot disagree.
    const QString version = QStringLiteral("%1.%2.%3").arg(fw.major).arg(fw.minor).arg(fw.patch);
    return {QStringLiteral("firmware"), QStringLiteral("firmware ") + version,
            QJsonObject{{QStringLiteral("major"), fw.major},
                        {QStringLiteral("minor"), fw.minor},
                        {QStringLiteral("patch"), fw.patch},
                        {QStringLiteral("version"), version}}};
}

VynCtlRecord downloadStartedRecord()
{
    // No fields, so in JSON mode the line holds only the "kind" key.
    return {QStringLiteral("download-started"), QStringLiteral("download started"), {}};
}

VynCtlRecord downloadProgressRecord(int current, int total)
{
    return {QStringLiteral("download-progress"),
            QStringLiteral("download %1/%2 bytes").arg(current).arg(total),
            QJsonObject{{QStringLiteral("current"), current}, {QStringLiteral("total"), total}}};
}

// Builds the JSON array and the text parts in one pass, in the device's order. Two entries give
// "reserve-list 2 song(s): A | B". An empty list gives "reserve-list 0 song(s)" with an empty
// "entries" array.
VynCtlRecord queueRecord(const QueueEntries &list)
{
    QJsonArray entries;
    QStringList texts;
    for (const QueueEntry &entry : list) {
        entries.append(entryObject(entry));
        texts << entryText(entry);
    }
    QString text = QStringLiteral("reserve-list %1 song(s)").arg(list.size());
    if (!texts.isEmpty())
        text += QStringLiteral(": ") + texts.join(QStringLiteral(" | "));
    return {QStringLiteral("reserve-list"), text,
            QJsonObject{{QStringLiteral("entries"), entries}}};
}

VynCtlRecord playerStateRecord(bool running, int position, int duration, int num, int key,
                               int tempo, int melody)
{
    // Example: a running song 1234 at 30 of 200 s with key -1, tempo 0 and melody 2 gives "player
    // running song 1234 at 30/200 s key -1 tempo 0 melody 2".
    const QString text = QStringLiteral("player %1 song %2 at %3/%4 s key %5 tempo %6 melody %7")
                             .arg(running ? QStringLiteral("running") : QStringLiteral("stopped"))
                             .arg(num)
                             .arg(position)
                             .arg(duration)
                             .arg(signedNumber(key), signedNumber(tempo))
                             .arg(melody);
    return {QStringLiteral("player-state"), text,
            QJsonObject{{QStringLiteral("running"), running},
                        {QStringLiteral("position"), position},
                        {QStringLiteral("duration"), duration},
                        {QStringLiteral("num"), num},
                        {QStringLiteral("key"), key},
                        {QStringLiteral("tempo"), tempo},
                        {QStringLiteral("melody"), melody}}};
}

VynCtlRecord playerStateLongRecord(int num, const QString &title, const QString &artist)
{
    // The title and artist are filled in one call, so a "%1" inside a title is not expanded again.
    // Quotes inside them are not escaped in the text form, only in JSON.
    return {QStringLiteral("player-state-long"),
            QStringLiteral("song %1 \"%2\" by \"%3\"").arg(num).arg(title, artist),
            QJsonObject{{QStringLiteral("num"), num},
                        {QStringLiteral("title"), title},
                        {QStringLiteral("artist"), artist}}};
}

VynCtlRecord counterRecord(int value)
{
    return {QStringLiteral("counter"), QStringLiteral("counter %1").arg(value),
            QJsonObject{{QStringLiteral("value"), value}}};
}

// kind serves as both the record kind and the text prefix, which is how "top-list" and "blacklist"
// records tell apart. An empty list gives "blacklist (empty)" with "numbers": [].
VynCtlRecord numberListRecord(const QString &kind, const std::vector<int> &numbers)
{
    QJsonArray array;
    for (int n : numbers)
        array.append(n);
    QString text = kind;
    if (!numbers.empty())
        text += QLatin1Char(' ') + numbersText(numbers);
    else
        text += QStringLiteral(" (empty)");
    return {kind, text, QJsonObject{{QStringLiteral("numbers"), array}}};
}

VynCtlRecord blackListStateRecord(bool enabled)
{
    return {QStringLiteral("blacklist-state"),
            QStringLiteral("blacklist-state ") +
                (enabled ? QStringLiteral("on") : QStringLiteral("off")),
            QJsonObject{{QStringLiteral("enabled"), enabled}}};
}

// Text mode returns the text unchanged. JSON mode copies the fields and adds "kind" last, so a
// field named "kind" would be overwritten. Compact output keeps one object per line.
QString recordLine(const VynCtlRecord &record, bool json)
{
    if (!json)
        return record.text;
    QJsonObject object = record.fields;
    object.insert(QStringLiteral("kind"), record.kind);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
