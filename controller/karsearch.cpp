// KarSearch: searches, the full catalogue list and song look-ups.
#include "karsearch.h"

#include "karconnection.h"
#include "mediadb.h"
#include "songmodel.h"
#include "songpopularity.h"

#include <QDebug>
#include <QElapsedTimer>

KarSearch::KarSearch(MediaDB& media, const KarConnection& connection, QObject* parent)
    : QObject(parent)
    , m_media(media)
    , m_fullModel(new SongModel(this, &media))
    , m_popularity(new SongPopularity(this))
{
    m_media.setPopularity(m_popularity->ranking());
    // Switching the ranking shows its effect at once; new plays and a new
    // top list only change the next search, not the list being read.
    connect(m_popularity, &SongPopularity::rankingChanged, this, [this] {
        m_media.setPopularity(m_popularity->ranking());
        repeatSearch();
    });
    connect(&media, &MediaDB::completed, this, &KarSearch::rebuildFullModel);
    connect(&connection, &KarConnection::restarting, m_fullModel, &SongModel::clear);
    connect(&connection, &KarConnection::catalogueOpened, m_fullModel, &SongModel::clear);
}

KarSearch::~KarSearch()
{
    // The catalogue outlives this part and its table.
    m_media.setPopularity(nullptr);
    // The model reads the catalogue while it goes, which outlives this part.
    delete m_fullModel;
}

SongModel* KarSearch::songModel() const
{
    return m_fullModel;
}

SongPopularity* KarSearch::popularity() const
{
    return m_popularity;
}

void KarSearch::search(const QString& text, uint flags)
{
    if (!m_media.ready())
        return;
    m_lastSearchText = text;
    m_lastSearchFlags = flags;

    QElapsedTimer timer;
    timer.start();
    MediaDB::QueryResult result = m_media.search(text.toUpper().toUtf8().constData(), flags);
    const int found = result ? int(result->count) : 0;
    qDebug() << "Search time:" << timer.elapsed() << "ms," << found << "item(s) found";
    if (!result)
        return;

    m_fullModel->clear();
    m_fullModel->setIndexBuildType(text.isEmpty() ? SongModel::IndexByArtistTitle
                                                  : SongModel::IndexUnsorted);
    m_fullModel->setItems(std::move(result));
    emit searchResultChanged(found, int(m_media.count()));
}

void KarSearch::repeatSearch()
{
    search(m_lastSearchText, m_lastSearchFlags);
}

void KarSearch::rebuildFullModel()
{
    // The whole catalogue, whatever the last search was: the index was
    // rebuilt under it.
    QElapsedTimer timer;
    timer.start();
    MediaDB::QueryResult result = m_media.search("", VYN_SEARCH_ALL);
    qDebug() << "full search took: " << timer.elapsed();
    m_fullModel->setItems(std::move(result));
}

std::vector<int> KarSearch::resultNumbers() const
{
    return m_fullModel->songNumbers();
}

void KarSearch::dropSong(int num)
{
    m_fullModel->removeNumber(num);
}

void KarSearch::clearResult(int taken)
{
    m_fullModel->clear();
    emit searchResultChanged(0, taken);
}

QVariantMap KarSearch::songMap(const vyn_song_info_t* song) const
{
    QVariantMap map;
    map.insert(QStringLiteral("num"), song->num);
    map.insert(QStringLiteral("title"), QString::fromUtf8(song->title));
    map.insert(QStringLiteral("artist"), QString::fromUtf8(song->singer));
    return map;
}

QVariantMap KarSearch::songMapByNum(int num)
{
    if (!m_media.hasSong(num))
        return QVariantMap();
    return songMap(m_media.getSongByNumber(num));
}
