#ifndef SONGPOPULARITY_H
#define SONGPOPULARITY_H

#include "catalogueapi.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class HistoryStore;

// What the program knows of the songs people sing, as the catalogue
// library's popularity table (vynpopularity.h) that orders equal hits of a
// word search: the device's top list, the plays of the history and the
// favourite lists.  The window, the guests' page (both through MediaDB) and
// "vynctl search" all fill the table here, so they rank alike.
//
// The table is kept up to date as its sources change: the top list when the
// device reports one (kept in a file for the next start and for vynctl), the history when a play is recorded (reloadHistory),
// the favourites when their file changes.  Searching only reads it.
class SongPopularity : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Plays older than this many half-lives weigh less than 1/4096 of a
    // fresh one and are not read at all.
    static constexpr int historyHalfLives = 12;

    // Throws std::bad_alloc when the table cannot be had.
    explicit SongPopularity(QObject *parent = nullptr);
    ~SongPopularity() override;

    // The table while ranking by popularity is on, null while it is off:
    // what MediaDB is given.
    const vyn_popularity_t *ranking() const;
    bool enabled() const { return m_enabled; }
    // The score of a song, whether or not the ranking is on.
    unsigned score(int number) const;

    // The history to read (borrowed; null for none).  Read at once.
    void setHistory(const HistoryStore *store);
    // The favourites database file (favouritesongs.h); read at once and
    // again whenever the file changes.  Empty for none.
    void setFavouritesFile(const QString &path);
    // Where the device's last top list is kept between runs ("toplist.txt":
    // song numbers, most sung first, one a line), so that searches rank by it
    // before the device reports again and "vynctl search", which talks to
    // no device, ranks alike.  Read at once, written with every new list.
    // Empty for none.
    void setTopListFile(const QString &path);
    // The time the plays' ages are taken at; the system clock by default.
    void setClock(Clock clock);

public slots:
    void setEnabled(bool enabled);
    void setTopList(const std::vector<int> &numbers);
    void reloadHistory();
    void reloadFavourites();

signals:
    // ranking() now answers another table (the ranking was switched).
    void rankingChanged();

private:
    struct TableFree {
        void operator()(vyn_popularity_t *p) const { vyn_popularity_free(p); }
    };

    std::unique_ptr<vyn_popularity_t, TableFree> m_table;
    void applyTopList(const std::vector<int> &numbers);

    const HistoryStore *m_history = nullptr;
    QString m_topListFile;
    QString m_favouritesFile;
    QFileSystemWatcher m_watcher;
    Clock m_clock;
    bool m_enabled = true;
};

#endif // SONGPOPULARITY_H
