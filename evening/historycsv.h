#ifndef HISTORYCSV_H
#define HISTORYCSV_H

#include "historyentry.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The history as a spreadsheet reads it: comma-separated, CR LF line ends,
// UTF-8, and a header line of fixed English column names that scripts can
// rely on whatever the window's language.  Times are local.
QByteArray historyCsv(const QVector<HistoryEntry> &plays);

// Writes historyCsv to path behind a UTF-8 byte order mark (without it
// common spreadsheets read the Cyrillic as Latin-1); false with a reason in
// *error otherwise.  The file is replaced whole or not at all.
bool writeHistoryCsv(const QString &path, const QVector<HistoryEntry> &plays, QString *error);

// One cell: quoted when it holds a comma, a quote or a line break, its
// quotes doubled.  A text beginning with = + - or @ is one a spreadsheet
// would run as a formula (a song title from the device is not to be
// trusted that far), so it gets a leading apostrophe first.
QString csvField(const QString &text);

#endif // HISTORYCSV_H
