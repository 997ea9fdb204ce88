/*
 * Turns plays into spreadsheet text and writes it to disk. csvField guards and quotes each
 * free-text cell, historyCsv puts the header and one CR LF row per play together, and
 * writeHistoryCsv writes the byte order mark and the rows through a QSaveFile.
 */
#include "historycsv.h"

#include <QSaveFile>
#include <QStringList>

QString csvField(const QString &text)
{
    QString cell = text;
    if (!cell.isEmpty()) {
        const QChar c = cell.at(0);
        if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
            c == QLatin1Char('@'))
            cell.prepend(QLatin1Char('\''));
    }
    // The apostrophe goes in before the quoting, so it ends up inside the quotes: the title -A, B
    // becomes "'-A, B" with the quotes included.
    if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) ||
        cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'))) {
        cell.replace(QLatin1String("\""), QLatin1String("\"\""));
        cell = QLatin1Char('"') + cell + QLatin1Char('"');
    }
    return cell;
}

QByteArray historyCsv(const QVector<HistoryEntry> &plays)
{
    QString out = QStringLiteral("started,number,title,artist,singer,key,tempo,completed\r\n");
    for (const HistoryEntry &e : plays) {
        // Numbers are written bare: a key of -2 is a number to the
        // spreadsheet, not a formula.
        const QStringList cells{
            e.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QString::number(e.number),
            csvField(e.title),
            csvField(e.artist),
            csvField(e.singer),
            QString::number(e.key),
            QString::number(e.tempo),
            e.completed ? QStringLiteral("yes") : QStringLiteral("no")};
        out += cells.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    return out.toUtf8();
}

bool writeHistoryCsv(const QString &path, const QVector<HistoryEntry> &plays, QString *error)
{
    QSaveFile file(path);
    // The mark must be written as exactly 3 bytes. Because the conditions short-circuit,
    // errorString describes the first step that failed.
    if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF") != 3 ||
        file.write(historyCsv(plays)) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
