// KarCtrl: searches, the full catalogue list, the black list kept the same
// on the device, in the catalogue filter and in its model, the top list,
// the song counter and the newest catalogue month.
#include "karctrl.h"

#include "mediadb.h"
#include "songmodel.h"
#include "vyndevicecontrol.h"

#include <QDate>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <QTimer>

void KarCtrl::search(const QString& text, uint flags)
{
    // When the catalogue is not ready this returns before anything is recorded, so a later
    // repeatSearch runs the previous query again and not this one.
    if (!m_media->ready())
        return;
    // Recorded before the query runs, so repeatSearch repeats this query even when it returns no
    // result.
    m_lastSearchText = text;
    m_lastSearchFlags = flags;

    QElapsedTimer timer;
    timer.start();
    MediaDB::QueryResult result = m_media->search(text.toUpper().toUtf8().constData(), flags);
    // A null result counts as zero found, and the shown list is left exactly as it was.
    const int found = result ? int(result->count) : 0;
    qDebug() << "Search time:" << timer.elapsed() << "ms," << found << "item(s) found";
    if (!result)
        return;

    m_fullModel->clear();
    // An empty text lists the whole catalogue sorted by artist, then title; any other text keeps
    // the order in which the catalogue returned the songs.
    m_fullModel->setIndexBuildType(text.isEmpty() ? SongModel::IndexByArtistTitle
                                                  : SongModel::IndexUnsorted);
    m_fullModel->setItems(std::move(result));
    // Reports the number found against the catalogue's total, for example 12 of 40000.
    emit searchResultChanged(found, int(m_media->count()));
}

void KarCtrl::repeatSearch()
{
    // Black list changes call this so that the shown results drop, or get back, the songs
    // concerned.
    search(m_lastSearchText, m_lastSearchFlags);
}

void KarCtrl::onMediaReady()
{
    qDebug() << "mediadb ready";
    rebuildFullModel();
    // The full list is built at once, while the cache save is put off by 100 ms on this object's
    // event queue.
    QTimer::singleShot(100, this, &KarCtrl::rewriteCache);
}

void KarCtrl::rebuildFullModel()
{
    QElapsedTimer timer;
    timer.start();
    // Fills the model with every song but, unlike search, does not clear it, set a sort order,
    // record a last query or emit searchResultChanged.
    MediaDB::QueryResult result = m_media->search("", VYN_SEARCH_ALL);
    qDebug() << "full search took: " << timer.elapsed();
    m_fullModel->setItems(std::move(result));
}

void KarCtrl::rewriteCache()
{
    // A restart within the short delay closed the catalogue this save was
    // meant for; the next connection decides the state afresh.
    if (!m_media->ready())
        return;
    if (!m_media->save())
        qWarning() << "Failed to save search cache to disk";
    // Reached whether or not the save succeeded: a failed save is only logged.
    setState(ok);
}

void KarCtrl::onSongCounterChanged(int value)
{
    m_songCounter = value;
    emit songCounterChanged(value);
}

QString KarCtrl::lastSongDateText(int yearMonth)
{
    // The value is year times 100 plus month; a value below 1, or one whose last two digits are
    // not a month from 1 to 12, gives an empty string.
    if (yearMonth < 1)
        return QString();
    const QDate date(yearMonth / 100, yearMonth % 100, 1);
    if (!date.isValid())
        return QString();
    // The full month name and the year, in the system locale, upper-cased.
    return QLocale::system().toString(date, QStringLiteral("MMMM yyyy")).toUpper();
}

// The song pointer must not be null; the "artist" key takes the record's singer field.
QVariantMap KarCtrl::songMap(const vyn_song_info_t* song) const
{
    QVariantMap map;
    map.insert(QStringLiteral("num"), song->num);
    map.insert(QStringLiteral("title"), QString::fromUtf8(song->title));
    map.insert(QStringLiteral("artist"), QString::fromUtf8(song->singer));
    return map;
}

QVariantMap KarCtrl::songMapByNum(int num)
{
    // An unknown number gives an empty map.
    if (!m_media->hasSong(num))
        return QVariantMap();
    return songMap(m_media->getSongByNumber(num));
}

void KarCtrl::onTopListChanged(const std::vector<int>& numbers)
{
    QVariantList items;
    // Numbers missing from the catalogue are dropped; the others keep the device's order.
    for (int num : numbers) {
        if (m_media->hasSong(num))
            items.append(songMap(m_media->getSongByNumber(num)));
    }
    emit topSongsListChanged(items);
}

void KarCtrl::onBlackListChanged(const std::vector<int>& numbers)
{
    m_blackListModel->setItems(numbers);
    m_media->setBlackList(numbers);
    // The catalogue filter is switched on whenever the device's list is non-empty, whatever the
    // stored switch says.
    m_media->setBlackListState(!numbers.empty());
    repeatSearch();
}

void KarCtrl::onBlackListStateChanged(bool enabled)
{
    // The device's report is the only place where the switch changes.
    m_blackListEnabled = enabled;
    m_media->setBlackListState(enabled);
    repeatSearch();
    emit blackListStateChanged(enabled);
}

bool KarCtrl::blackListState() const
{
    return m_blackListEnabled;
}

void KarCtrl::setBlackListState(bool enabled)
{
    // Nothing is sent when the asked state is already the current one.
    if (enabled == m_blackListEnabled)
        return;
    // The switch and the signal follow the device's answer.
    m_device->blackListEnable(enabled);
    m_device->blackListStateFetch();
}

// Replaces the device's whole list with the model's: it is cleared first, then every number is
// added, and the catalogue filter is updated locally with the current switch.
void KarCtrl::sendBlacklist()
{
    const std::vector<int> numbers = m_blackListModel->songNumbers();
    m_device->blackListClear();
    m_device->blackListAdd(numbers);
    m_media->setBlackList(numbers);
    m_media->setBlackListState(m_blackListEnabled);
    // The device leaves listed songs out of its top list.
    m_device->queryTopList();
}

void KarCtrl::blacklistAdd(int num)
{
    m_blackListModel->addItems({num});
    // The song is taken out of the shown results directly, with no new search.
    m_fullModel->removeNumber(num);
    sendBlacklist();
}

void KarCtrl::blacklistRemove(int num)
{
    m_blackListModel->removeNumber(num);
    sendBlacklist();
    // The song that was freed must come back into the results, which only a new search does.
    repeatSearch();
}

void KarCtrl::blacklistClear()
{
    m_blackListModel->clear();
    sendBlacklist();
    repeatSearch();
}

void KarCtrl::blacklistAddSearchResult()
{
    // Every song in the current results goes onto the list, and the results are then shown empty.
    const std::vector<int> numbers = m_fullModel->songNumbers();
    m_blackListModel->addItems(numbers);
    sendBlacklist();
    m_fullModel->clear();
    // The second value here is the number of songs just listed, not the catalogue total.
    emit searchResultChanged(0, int(numbers.size()));
}

void KarCtrl::blacklistSort(uint flags)
{
    // The artist flag wins when both flags are set; with neither, the list is sorted by number.
    if (flags & SORTBY_ARTIST)
        m_blackListModel->setIndexBuildType(SongModel::IndexByArtist);
    else if (flags & SORTBY_TITLE)
        m_blackListModel->setIndexBuildType(SongModel::IndexByTitle);
    else
        m_blackListModel->setIndexBuildType(SongModel::IndexByNumber);
}

void KarCtrl::blacklistSort()
{
    blacklistSort(0);
}

void KarCtrl::syncOldComments()
{
    // No older comments file is known to this program.
}

void KarCtrl::syncOldComments(const QString& path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "error open file:" << path;
        return;
    }
    qDebug() << "import old comments file:" << path;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QVariantMap comments;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        // Empty fields are skipped, so "12;;great" gives "12" and "great"; fields after the second
        // are ignored.
        const QStringList parts = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        bool isNumber = false;
        parts.at(0).toInt(&isNumber, 10);
        if (!isNumber || parts.at(1).isEmpty())
            continue;
        // The key is the first field's text as written; a later line with the same text replaces
        // the earlier comment.
        comments.insert(parts.at(0), parts.at(1));
    }
    // Nothing is emitted when no line was usable.
    if (!comments.isEmpty())
        emit importComments(comments);
}
