#ifndef SONGBOOKWRITER_H
#define SONGBOOKWRITER_H

#include "songbookentries.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

#include <functional>

// A printable songbook of the catalogue: A4 pages through Qt's PDF writer,
// two columns of lines (number, title, artist) under headings, a page
// number at the foot of each page.  Text is set in DejaVu Sans, which
// covers Latin and Cyrillic alike, and the PDF embeds the glyphs it uses,
// so the book prints the same anywhere.
//
// Needs a QGuiApplication (fonts); runs on any one thread at a time.
class SongbookWriter
{
    Q_DECLARE_TR_FUNCTIONS(SongbookWriter)
public:
    // Grouping and order: under each artist by title, under each initial
    // letter by title, or under each thousand by number.
    enum class Order {
        Artist,
        Title,
        Number
    };
    // Called now and then while setting lines: done of total; return false
    // to stop (the file is then not written).
    using Progress = std::function<bool(int done, int total)>;

    // Writes the book to path (replacing a file there only once the new one
    // is whole); false with error() set otherwise.
    bool write(const QString &path, QVector<SongbookEntry> songs, Order order,
               const Progress &progress = {});
    QString error() const { return lastError; }
    int pageCount() const { return pages; }

private:
    QString lastError;
    int pages = 0;
};

#endif // SONGBOOKWRITER_H
