// The book is set in one pass: lines flow down the left column, then the
// right, then onto a new page.  A heading never stands alone at the foot of
// a column, and a group that runs on into a new column repeats its heading
// marked as continued, so every column can be read on its own.

#include "songbookwriter.h"

#include <QCollator>
#include <QDate>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

// One row of the book: a song, or a group heading when song is null. song points into the sorted
// vector that write() keeps alive while drawing.
struct Line {
    const SongbookEntry *song = nullptr; // null for a heading
    QString heading;
};

// The title's first letter, upper-cased, heads its group. A title whose first letter-or-digit is a
// digit goes under 0–9, and one with neither goes under #. For example, "(7 days)" skips the
// bracket and goes under 0–9.
QString initial(const QString &title)
{
    for (const QChar c : title) {
        if (c.isLetter())
            return c.toUpper();
        if (c.isDigit())
            return QStringLiteral("0–9");
    }
    return QStringLiteral("#");
}

// Sorts the songs and cuts them into headed groups.
QVector<Line> arrange(QVector<SongbookEntry> &songs, SongbookWriter::Order order,
                      const QString &noArtist)
{
    // Titles in both scripts sort by Russian rules: Cyrillic first, then
    // Latin, case aside, Ё beside Е.  Keys are made once per song.
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    // Numeric mode orders digits by value, so "Song 9" comes before "Song 10".
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    struct Keyed {
        QCollatorSortKey title;
        QCollatorSortKey artist;
        int index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(songs.size()));
    for (int i = 0; i < songs.size(); ++i)
        keyed.push_back(
            {collator.sortKey(songs.at(i).title), collator.sortKey(songs.at(i).artist), i});
    // The number breaks the remaining ties, so equal titles or artists still come in a fixed
    // order.
    auto byNumber = [&](const Keyed &a, const Keyed &b) {
        return songs.at(a.index).number < songs.at(b.index).number;
    };
    switch (order) {
    case SongbookWriter::Order::Artist:
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
            if (const int c = a.artist.compare(b.artist))
                return c < 0;
            if (const int c = a.title.compare(b.title))
                return c < 0;
            return byNumber(a, b);
        });
        break;
    case SongbookWriter::Order::Title:
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
            if (const int c = a.title.compare(b.title))
                return c < 0;
            return byNumber(a, b);
        });
        break;
    case SongbookWriter::Order::Number:
        std::stable_sort(keyed.begin(), keyed.end(), byNumber);
        break;
    }
    // The songs are moved into sorted order and then replace the caller's vector. The Line
    // pointers made below point into that vector, which must stay alive and unchanged while the
    // lines are used.
    QVector<SongbookEntry> sorted;
    sorted.reserve(songs.size());
    for (const Keyed &k : keyed)
        sorted.append(std::move(songs[k.index]));
    songs = std::move(sorted);

    QVector<Line> lines;
    // Room for the songs plus about one heading for every four songs.
    lines.reserve(songs.size() * 5 / 4);
    QString current;
    bool first = true;
    for (const SongbookEntry &song : songs) {
        QString heading;
        switch (order) {
        case SongbookWriter::Order::Artist:
            heading = song.artist.isEmpty() ? noArtist : song.artist;
            break;
        case SongbookWriter::Order::Title:
            heading = initial(song.title);
            break;
        case SongbookWriter::Order::Number: {
            // Groups of a thousand by number: song 2345 gives 2000 and the heading 2000–2999.
            const int from = song.number / 1000 * 1000;
            heading = QStringLiteral("%1–%2").arg(from).arg(from + 999);
            break;
        }
        }
        // Artists differing only in case are one group, as they sort.
        if (first || heading.compare(current, Qt::CaseInsensitive) != 0) {
            lines.append(Line{nullptr, heading});
            current = heading;
            first = false;
        }
        lines.append(Line{&song, QString()});
    }
    return lines;
}

} // namespace

bool SongbookWriter::write(const QString &path, QVector<SongbookEntry> songs, Order order,
                           const Progress &progress)
{
    lastError.clear();
    pages = 0;
    const QVector<Line> lines = arrange(songs, order, tr("Unknown artist"));
    // The book is drawn into a .part file beside the target and renamed over it only when
    // complete, so a stopped or failed export never leaves half a book under the real name.
    const QString partial = path + QStringLiteral(".part");

    {
        QPdfWriter pdf(partial);
        pdf.setCreator(QStringLiteral("VYN Manager"));
        pdf.setTitle(tr("Songbook"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            lastError = tr("Cannot write %1").arg(path);
            QFile::remove(partial);
            return false;
        }
        QFont body(QStringLiteral("DejaVu Sans"));
        body.setPointSizeF(8);
        QFont bold = body;
        bold.setBold(true);
        bold.setPointSizeF(9.5);
        QFont small = body;
        small.setPointSizeF(7);
        const QFontMetricsF bodyMetrics(body, &pdf);
        const QFontMetricsF boldMetrics(bold, &pdf);
        const QFontMetricsF smallMetrics(small, &pdf);

        // Painting coordinates start at the margin's corner, so only the printable size is kept,
        // with its origin at zero.
        const QRectF page = pdf.pageLayout().paintRectPixels(pdf.resolution());
        const QRectF area(0, 0, page.width(), page.height());
        // The gutter between columns is four M's of the body font; a quarter of it also trims each
        // title below.
        const qreal gutter = bodyMetrics.horizontalAdvance(QStringLiteral("MMMM"));
        const qreal columnWidth = (area.width() - gutter) / 2;
        const qreal lineHeight = bodyMetrics.lineSpacing() * 1.1;
        const qreal headingHeight = boldMetrics.lineSpacing() * 1.6;
        // top and bottom leave two small-font lines each for the header with title and date and
        // for the footer with the page number.
        const qreal top = smallMetrics.lineSpacing() * 2;
        const qreal bottom = area.height() - smallMetrics.lineSpacing() * 2;
        // The number column is seven digits wide, and the number is right-aligned in 85% of it,
        // leaving a gap before the title.
        const qreal numberWidth = bodyMetrics.horizontalAdvance(QStringLiteral("0000000"));
        // In artist order the artist is already the heading, so it is not repeated on each line.
        const bool showArtist = order != Order::Artist;
        const QString bookTitle = tr("Songbook");
        const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);

        int column = 0;
        qreal y = top;
        // Counts the page and draws its title, date and page number; it runs for the first page
        // and after each newPage().
        auto decoratePage = [&] {
            ++pages;
            painter.setFont(small);
            painter.setPen(Qt::darkGray);
            const qreal h = smallMetrics.lineSpacing();
            painter.drawText(QRectF(0, 0, area.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                             bookTitle);
            painter.drawText(QRectF(0, 0, area.width(), h), Qt::AlignRight | Qt::AlignVCenter,
                             date);
            painter.drawText(QRectF(0, area.height() - h, area.width(), h),
                             Qt::AlignHCenter | Qt::AlignVCenter, tr("Page %1").arg(pages));
            painter.setPen(Qt::black);
        };
        // Moves to the top of the other column, or from the right column to a new page.
        auto nextColumn = [&] {
            y = top;
            if (++column == 2) {
                column = 0;
                pdf.newPage();
                decoratePage();
            }
        };
        auto drawHeading = [&](const QString &text) {
            painter.setFont(bold);
            const qreal x = column * (columnWidth + gutter);
            const QString shown = boldMetrics.elidedText(text, Qt::ElideRight, columnWidth);
            // The heading's text sits at the bottom of its taller slot, leaving space above it.
            painter.drawText(QRectF(x, y + headingHeight - boldMetrics.lineSpacing(), columnWidth,
                                    boldMetrics.lineSpacing()),
                             Qt::AlignLeft | Qt::AlignVCenter, shown);
            y += headingHeight;
        };

        decoratePage();
        QString heading;
        const int total = lines.size();
        for (int i = 0; i < total; ++i) {
            const Line &line = lines.at(i);
            if (progress && i % 500 == 0 && !progress(i, total)) {
                painter.end();
                QFile::remove(partial);
                lastError = tr("Stopped");
                return false;
            }
            if (!line.song) {
                heading = line.heading;
                // A heading needs room for itself and one song line; otherwise it starts the next
                // column.
                if (y + headingHeight + lineHeight > bottom)
                    nextColumn();
                drawHeading(heading);
                continue;
            }
            if (y + lineHeight > bottom) {
                nextColumn();
                drawHeading(tr("%1 (continued)").arg(heading));
            }
            painter.setFont(body);
            const qreal x = column * (columnWidth + gutter);
            const qreal textTop = y;
            painter.drawText(QRectF(x, textTop, numberWidth * 0.85, lineHeight),
                             Qt::AlignRight | Qt::AlignVCenter, QString::number(line.song->number));
            const qreal textX = x + numberWidth;
            const qreal textWidth = columnWidth - numberWidth;
            // With an artist column, the title gets 58% of the text width and the artist the rest.
            const qreal titleWidth = showArtist ? textWidth * 0.58 : textWidth;
            painter.drawText(
                QRectF(textX, textTop, titleWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                bodyMetrics.elidedText(line.song->title, Qt::ElideRight, titleWidth - gutter / 4));
            if (showArtist) {
                painter.setPen(Qt::darkGray);
                painter.drawText(
                    QRectF(textX + titleWidth, textTop, textWidth - titleWidth, lineHeight),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    bodyMetrics.elidedText(line.song->artist, Qt::ElideRight,
                                           textWidth - titleWidth));
                painter.setPen(Qt::black);
            }
            y += lineHeight;
        }
        // The final call tells the bar the book is done. Its answer is not checked, since every
        // line has been drawn.
        if (progress)
            progress(total, total);
        // end() finishes the PDF, and its failure is reported like a failure to begin.
        if (!painter.end()) {
            lastError = tr("Cannot write %1").arg(path);
            QFile::remove(partial);
            return false;
        }
    }
    // The old file is removed first because QFile::rename does not overwrite an existing target.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        lastError = tr("Cannot write %1").arg(path);
        QFile::remove(partial);
        return false;
    }
    return true;
}
