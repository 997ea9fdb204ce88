/*
 * Fills the catalogue library's popularity table from a top list, the recent plays of a
 * HistoryStore and a favourites database, handing each source's whole list to the table whenever
 * it is set or reloaded. The table is filled whether or not ranking is on; only ranking() hides
 * it. setHistory reads at once with m_clock, so setClock must come first to apply to that read.
 * The watcher calls reloadFavourites on any change to the favourites file or its folder.
 */
#include "songpopularity.h"

#include "favouritesongs.h"
#include "historystore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <new>

SongPopularity::SongPopularity(QObject *parent)
    : QObject(parent)
    , m_table(vyn_popularity_new())
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    // Every other member passes m_table.get() to the library unchecked, so a table that could not
    // be made is refused here.
    if (!m_table)
        throw std::bad_alloc();
    // SQLite may replace the file as well as write it: the folder is
    // watched too, so that a new file is noticed.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SongPopularity::reloadFavourites);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &SongPopularity::reloadFavourites);
}

SongPopularity::~SongPopularity() = default;

const vyn_popularity_t *SongPopularity::ranking() const
{
    // Only the pointer is gated: the setters fill the table while ranking is off too, so switching
    // on ranks by current data without a reload.
    return m_enabled ? m_table.get() : nullptr;
}

unsigned SongPopularity::score(int number) const
{
    return vyn_popularity_score(m_table.get(), number);
}

void SongPopularity::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit rankingChanged();
}

void SongPopularity::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

namespace {

// A top list file is a hundred short lines; anything much larger is not one.
constexpr qint64 topListFileLimit = 64 * 1024;

// The numbers of a top list file, most sung first; lines that are not a
// number are passed over, and reading stops at the table's limit.
std::vector<int> readTopListFile(const QString &path)
{
    std::vector<int> numbers;
    QFile file(path);
    // A missing or unreadable file yields no numbers, which applyTopList then sets, clearing the
    // top list.
    if (!file.open(QIODevice::ReadOnly))
        return numbers;
    // The size is checked before readAll so an oversized file is never loaded; it too counts as an
    // empty list.
    if (file.size() > topListFileLimit) {
        qWarning().noquote() << "popularity:" << path << "is too large for a top list";
        return numbers;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        bool ok = false;
        const int number = line.trimmed().toInt(&ok);
        if (ok)
            numbers.push_back(number);
        if (numbers.size() >= size_t(VYN_POPULARITY_TOP_LIMIT))
            break;
    }
    return numbers;
}

} // namespace

void SongPopularity::setTopListFile(const QString &path)
{
    m_topListFile = path;
    // An empty path stops later lists from being written but leaves the list already in the table.
    if (!path.isEmpty())
        applyTopList(readTopListFile(path));
}

void SongPopularity::setTopList(const std::vector<int> &numbers)
{
    applyTopList(numbers);
    if (m_topListFile.isEmpty())
        return;
    // QSaveFile replaces the target only on commit, so an interrupted write leaves the previous
    // list whole; a failure is only warned about and the table keeps the new list.
    QSaveFile file(m_topListFile);
    QByteArray text;
    for (size_t i = 0; i < numbers.size() && i < size_t(VYN_POPULARITY_TOP_LIMIT); ++i)
        text += QByteArray::number(numbers[i]) + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        qWarning().noquote() << "popularity: cannot keep the top list in" << m_topListFile;
}

void SongPopularity::applyTopList(const std::vector<int> &numbers)
{
    std::vector<int32_t> list(numbers.begin(), numbers.end());
    if (vyn_popularity_set_top_list(m_table.get(), list.data(), list.size()) != VYN_INDEX_OK)
        qWarning() << "popularity: no memory for the top list";
}

void SongPopularity::setHistory(const HistoryStore *store)
{
    m_history = store;
    reloadHistory();
}

void SongPopularity::reloadHistory()
{
    const QDateTime now = m_clock();
    std::vector<vyn_popularity_play_t> plays;
    if (m_history && m_history->isOpen()) {
        // One "now" sets both the cutoff and the ages passed below: with a half-life of H seconds,
        // only plays started within the last 12·H seconds are read.
        const QDateTime since =
            now.addSecs(-qint64(historyHalfLives) * qint64(VYN_POPULARITY_HALF_LIFE));
        const QVector<HistoryEntry> entries = m_history->entries(since);
        plays.reserve(size_t(entries.size()));
        for (const HistoryEntry &e : entries)
            plays.push_back({e.number, e.started.toSecsSinceEpoch()});
    }
    if (vyn_popularity_set_plays(m_table.get(), plays.data(), plays.size(),
                                 now.toSecsSinceEpoch()) != VYN_INDEX_OK)
        qWarning() << "popularity: no memory for the history";
}

void SongPopularity::setFavouritesFile(const QString &path)
{
    // Qt warns on removing an empty list, hence the checks; the old file and folder stop
    // triggering reloads.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_favouritesFile = path;
    reloadFavourites();
}

void SongPopularity::reloadFavourites()
{
    std::vector<int> numbers;
    QString error;
    if (!m_favouritesFile.isEmpty()) {
        // The folder appears with the scene's first database; until then
        // there is nothing to watch and nothing to read.
        const QString folder = QFileInfo(m_favouritesFile).absolutePath();
        if (QFileInfo::exists(folder) && !m_watcher.directories().contains(folder))
            m_watcher.addPath(folder);
        // Only existing paths are watched, and contains() keeps a reload from adding one twice; a
        // replaced file that dropped out of files() is added back here.
        if (QFileInfo::exists(m_favouritesFile) && !m_watcher.files().contains(m_favouritesFile))
            m_watcher.addPath(m_favouritesFile);
        if (!readFavouriteSongs(m_favouritesFile, &numbers, &error, VYN_POPULARITY_FAVOURITE_LIMIT))
            qWarning().noquote() << "popularity:" << error;
    }
    std::vector<int32_t> list(numbers.begin(), numbers.end());
    if (vyn_popularity_set_favourites(m_table.get(), list.data(), list.size()) != VYN_INDEX_OK)
        qWarning() << "popularity: no memory for the favourites";
}
