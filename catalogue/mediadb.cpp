#include "mediadb.h"

#include "catalogueopenjob.h"
#include "mediadbiterator.h"
#include "songranks.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace {

// Texts of made-up records that have nothing to say.
const char emptyText[] = "";

// Placeholder fields that are not zero.
constexpr int PlaceholderVoice = 1;
constexpr int PlaceholderRelease = 199901;
constexpr int PlaceholderTempo = 60;

} // namespace

void MediaDB::QueryResultDeleter::operator()(vyn_media_db_query_result_t *result) const
{
    if (result)
        vyn_media_db_query_result_free(result);
}

void MediaDB::HandleDeleter::operator()(vyn_media_db_t *handle) const
{
    if (handle)
        vyn_db_close(handle);
}

MediaDB::MediaDB()
    : QObject(nullptr)
    , m_placeholderTitle(tr("Unknown Title").toUtf8())
    , m_placeholderArtist(tr("Unknown Artist").toUtf8())
{ }

MediaDB::~MediaDB()
{
    // Nobody may be told anything from here on: the open and the build
    // threads are stopped and waited for, and the handle just goes.
    stopOpen();
    stopBuild();
}

bool MediaDB::open(const QString &dbFile, const QString &cacheFile, const QString &alternativesFile)
{
    close();

    const QByteArray db = dbFile.toUtf8();
    const QByteArray cache = cacheFile.toUtf8();
    const QByteArray alternatives = alternativesFile.toUtf8();
    m_dbPath = dbFile;
    m_cachePath = cacheFile;
    m_alternativesPath = alternativesFile;
    // The library's black list starts empty and off with every handle.
    m_blackList.clear();
    m_blackListEnabled = false;

    m_handle.reset(vyn_db_open(db.constData(), cache.constData(), alternatives.constData()));
    if (!m_handle)
        return false;

    if (const size_t skipped = vyn_media_db_skipped_rows(m_handle.get()))
        qWarning() << "catalogue:" << skipped << "song row(s) without a number left out";
    m_hasIndex = !vyn_index_obsolete(m_handle.get());
    m_indexSaved = false;
    vyn_media_db_set_popularity(m_handle.get(), m_popularity);
    buildWeightMaps();
    emit opened();
    return true;
}

void MediaDB::openInBackground(const QString &dbFile, const QString &cacheFile,
                               const QString &alternativesFile)
{
    if (takePreparedOpen(dbFile, cacheFile, alternativesFile))
        return;
    close();

    m_dbPath = dbFile;
    m_cachePath = cacheFile;
    m_alternativesPath = alternativesFile;
    m_blackList.clear();
    m_blackListEnabled = false;
    startOpenJob(true);
}

void MediaDB::prepareOpen(const QString &dbFile, const QString &cacheFile,
                          const QString &alternativesFile)
{
    const bool keep = preparedOpenMatches(dbFile, cacheFile, alternativesFile);
    if (!keep)
        stopOpen();
    stopBuild();
    closeHandle();
    if (keep)
        return;
    m_dbPath = dbFile;
    m_cachePath = cacheFile;
    m_alternativesPath = alternativesFile;
    startOpenJob(false);
}

void MediaDB::dropPreparedOpen()
{
    if (!m_openJob || m_openClaimed)
        return;
    // A thread still reading stops at its next step and closes what it made;
    // its end then lets the job go.  One that has ended goes at once.
    if (m_openJob->outcome() == CatalogueOpenJob::Outcome::Running)
        m_openJob->cancel();
    else
        m_openJob.reset();
}

bool MediaDB::preparedOpenMatches(const QString &dbFile, const QString &cacheFile,
                                  const QString &alternativesFile) const
{
    if (!m_openJob || m_openClaimed || m_openJob->cancelled())
        return false;
    const CatalogueOpenJob::Files &files = m_openJob->files();
    return files.catalogue == dbFile.toUtf8() && files.cache == cacheFile.toUtf8() &&
           files.alternatives == alternativesFile.toUtf8() && m_openJob->filesUnchanged();
}

bool MediaDB::takePreparedOpen(const QString &dbFile, const QString &cacheFile,
                               const QString &alternativesFile)
{
    // A catalogue open or built since is not the prepared one's to replace.
    if (m_handle || m_job || !preparedOpenMatches(dbFile, cacheFile, alternativesFile))
        return false;
    m_openClaimed = true;
    m_blackList.clear();
    m_blackListEnabled = false;
    // What the job told while nobody had asked for it is told now, in the
    // order it came.
    if (m_preparedIndexChecked)
        openIndexChecked(m_openSerial, m_preparedIndexObsolete);
    if (m_preparedEnded)
        QMetaObject::invokeMethod(this, "openFinished", Qt::QueuedConnection,
                                  Q_ARG(uint, m_openSerial));
    return true;
}

void MediaDB::startOpenJob(bool claimed)
{
    const unsigned job = ++m_openSerial;
    m_openClaimed = claimed;
    m_preparedIndexChecked = false;
    m_preparedIndexObsolete = false;
    m_preparedEnded = false;
    // Both run on the open thread and only post the job's number: what the
    // thread made is taken here after it has ended.
    auto indexChecked = [this, job, hook = m_openHook](bool obsolete) {
        QMetaObject::invokeMethod(this, "openIndexChecked", Qt::QueuedConnection,
                                  Q_ARG(uint, job), Q_ARG(bool, obsolete));
        if (hook)
            hook();
    };
    auto finished = [this, job] {
        QMetaObject::invokeMethod(this, "openFinished", Qt::QueuedConnection, Q_ARG(uint, job));
    };
    m_openJob = std::make_unique<CatalogueOpenJob>(
        CatalogueOpenJob::Files{m_dbPath.toUtf8(), m_cachePath.toUtf8(),
                                m_alternativesPath.toUtf8()},
        std::move(indexChecked), std::move(finished));
}

bool MediaDB::isOpening() const
{
    return m_openJob && m_openClaimed;
}

void MediaDB::openIndexChecked(uint job, bool obsolete)
{
    if (!m_openJob || job != m_openSerial)
        return;
    // A build for prepared files waits until they are asked for: they may
    // be replaced before that.
    if (!m_openClaimed) {
        m_preparedIndexChecked = true;
        m_preparedIndexObsolete = obsolete;
        return;
    }
    // The build reads the files with a handle of its own, so it need not
    // wait for the ranks.
    if (obsolete && !m_job) {
        startBuildJob();
        m_buildStartedByOpen = true;
    }
}

void MediaDB::openFinished(uint job)
{
    if (!m_openJob || job != m_openSerial)
        return;
    if (!m_openClaimed) {
        // Kept for whoever asks for these files; one that failed or was
        // given up has nothing to keep, and an open asked for later tries
        // the files again.
        m_preparedEnded = true;
        if (m_openJob->outcome() != CatalogueOpenJob::Outcome::Opened || m_openJob->cancelled())
            m_openJob.reset();
        return;
    }
    std::unique_ptr<CatalogueOpenJob> done = std::move(m_openJob);
    done->wait();
    if (done->outcome() != CatalogueOpenJob::Outcome::Opened) {
        qDebug() << "catalogue could not be opened";
        // A build of files the library cannot open fails as well.
        stopBuild();
        m_buildEndWaiting = false;
        emit backgroundOpenFinished(false);
        return;
    }
    m_handle.reset(done->takeHandle());
    if (const size_t skipped = done->skippedRows())
        qWarning() << "catalogue:" << skipped << "song row(s) without a number left out";
    m_hasIndex = !done->indexObsolete();
    m_indexSaved = false;
    vyn_media_db_set_popularity(m_handle.get(), m_popularity);
    SongRanks ranks = done->takeRanks();
    m_titleWeights = std::move(ranks.byTitle);
    m_artistWeights = std::move(ranks.byArtist);
    done.reset();
    emit opened();
    emit backgroundOpenFinished(true);
    // A build that ended first hands its handle over only now, to a
    // catalogue that the lists have taken up.
    if (m_buildEndWaiting && m_job) {
        m_buildEndWaiting = false;
        buildFinished(m_jobSerial);
    }
}

void MediaDB::stopOpen()
{
    // Waits for the thread, which then closes the handle nobody took; what
    // it posted names an open that is no longer current.
    m_openJob.reset();
    m_buildEndWaiting = false;
}

void MediaDB::close()
{
    // An open or a build under way belongs to the catalogue that is going
    // away; it must never hand its handle to a closed or a newly opened
    // catalogue.
    stopOpen();
    stopBuild();
    closeHandle();
}

void MediaDB::closeHandle()
{
    if (!m_handle)
        return;

    // From here lookups answer as a closed catalogue, while the records stay
    // alive until the receivers of closing() have let go of them.
    std::unique_ptr<vyn_media_db_t, HandleDeleter> leaving = std::move(m_handle);
    m_hasIndex = false;
    m_indexSaved = false;
    emit closing();
}

bool MediaDB::isCacheObsolete() const
{
    return !m_handle || vyn_index_obsolete(m_handle.get()) != 0;
}

bool MediaDB::save()
{
    if (!m_handle)
        return false;
    if (m_indexSaved)
        return true;
    const QByteArray path = m_cachePath.toUtf8();
    return vyn_save_search_index_to_file(m_handle.get(), path.constData()) == 0;
}

bool MediaDB::ready() const
{
    return m_handle && !m_job;
}

bool MediaDB::hasSong(int n) const
{
    return m_handle && vyn_song_exists(m_handle.get(), n) != 0;
}

size_t MediaDB::count() const
{
    return m_handle ? vyn_song_info_count(m_handle.get()) : 0;
}

const vyn_song_info_t *MediaDB::getSongByIndex(size_t i) const
{
    if (i >= count())
        return nullptr;
    return vyn_song_info_by_index(m_handle.get(), i);
}

const vyn_song_info_t *MediaDB::getSongByNumber(int n)
{
    if (hasSong(n)) {
        if (const vyn_song_info_t *song = vyn_song_info(m_handle.get(), n))
            return song;
    }
    return placeholder(n);
}

const vyn_song_info_t *MediaDB::placeholder(int n)
{
    std::unique_ptr<vyn_song_info_t> &slot = m_placeholders[n];
    if (!slot) {
        auto song = std::make_unique<vyn_song_info_t>();
        song->num = n;
        song->type = VYN_MEDIA_TYPE_LIVE;
        song->voice = PlaceholderVoice;
        song->release = PlaceholderRelease;
        song->tempo = PlaceholderTempo;
        song->aux_text = emptyText;
        song->title = m_placeholderTitle.constData();
        song->singer = m_placeholderArtist.constData();
        song->spare_text_1 = emptyText;
        song->spare_text_2 = emptyText;
        song->movie = emptyText;
        slot = std::move(song);
    }
    return slot.get();
}

MediaDB::QueryResult MediaDB::search(const char *text, unsigned flags)
{
    qDebug() << "search text:" << text << "with flags:" << flags;
    // Without a complete or started index the library has nothing to read,
    // and during a build the index is still being written.
    if (!m_hasIndex || !ready())
        return QueryResult();
    return QueryResult(vyn_search(m_handle.get(), text, flags));
}

int MediaDB::lastSongDate() const
{
    if (count() == 0)
        return 0;
    int latest = 0;
    const vyn_media_db_iterator end = vyn_media_db_end(m_handle.get());
    for (vyn_media_db_iterator it = vyn_media_db_begin(m_handle.get()); it != end; ++it) {
        if (const vyn_song_info_t *song = it.get())
            latest = std::max(latest, song->release);
    }
    return latest;
}

int MediaDB::tryReturnWeight(const QHash<int, int> &weights, int n)
{
    const auto found = weights.constFind(n);
    return found == weights.constEnd() ? n : found.value();
}

int MediaDB::songWeightByTitle(int n) const
{
    return tryReturnWeight(m_titleWeights, n);
}

int MediaDB::songWeightByArtist(int n) const
{
    return tryReturnWeight(m_artistWeights, n);
}

void MediaDB::buildWeightMaps()
{
    SongRanks ranks = rankSongs(m_handle.get());
    m_titleWeights = std::move(ranks.byTitle);
    m_artistWeights = std::move(ranks.byArtist);
}

void MediaDB::setPopularity(const vyn_popularity_t *popularity)
{
    m_popularity = popularity;
    if (m_handle)
        vyn_media_db_set_popularity(m_handle.get(), popularity);
}

void MediaDB::setBlackList(const std::vector<int> &numbers)
{
    if (!m_handle)
        return;
    m_blackList = numbers;
    vyn_blacklist_remove_all(m_handle.get());
    for (int number : numbers)
        vyn_blacklist_add_song(m_handle.get(), number);
}

void MediaDB::setBlackListState(bool enabled)
{
    if (!m_handle)
        return;
    m_blackListEnabled = enabled;
    vyn_blacklist_toggle(m_handle.get(), enabled ? 1 : 0);
}

bool MediaDB::isBlackListed(int n) const
{
    return m_handle && vyn_blacklist_enabled(m_handle.get()) &&
           vyn_blacklist_contains(m_handle.get(), n);
}

void MediaDB::setBuildStepHook(std::function<void(size_t position)> hook)
{
    m_buildStepHook = std::move(hook);
}

void MediaDB::setOpenHook(std::function<void()> hook)
{
    m_openHook = std::move(hook);
}

void MediaDB::rebuild()
{
    processStart();
}

void MediaDB::processStart()
{
    // A handle that holds an index already (a cache that was current, or an
    // earlier build) needs none; asking for one counts as a start that
    // failed, as does a start without a catalogue or during a build.
    // A build that an open in the background started for these files is
    // the one asked for.
    if (m_job && m_buildStartedByOpen)
        return;
    if (!m_handle || m_hasIndex || m_job) {
        qDebug() << "Failed to initialize database indexing process";
        return;
    }
    startBuildJob();
}

void MediaDB::startBuildJob()
{
    m_buildStartedByOpen = false;
    const unsigned job = ++m_jobSerial;
    std::function<void(size_t)> hook = m_buildStepHook;
    // The first song's percent is told, not the zero before it.
    int toldPercent = 0;
    // Runs on the build thread: tells the window thread once per percent.
    auto progress = [this, job, hook, toldPercent](size_t position, size_t total) mutable {
        if (hook)
            hook(position);
        const int percent = total ? int((position + 1) * 100 / total) : 100;
        if (percent == toldPercent)
            return;
        toldPercent = percent;
        QMetaObject::invokeMethod(this, "buildStepDone", Qt::QueuedConnection, Q_ARG(uint, job),
                                  Q_ARG(qlonglong, qlonglong(position)),
                                  Q_ARG(qlonglong, qlonglong(total)));
    };
    auto finished = [this, job] {
        QMetaObject::invokeMethod(this, "buildFinished", Qt::QueuedConnection, Q_ARG(uint, job));
    };
    m_job = std::make_unique<IndexBuildJob>(
        IndexBuildJob::Files{m_dbPath.toUtf8(), m_cachePath.toUtf8(), m_alternativesPath.toUtf8()},
        std::move(progress), std::move(finished));
}

void MediaDB::stopBuild()
{
    // Waits for the thread; what it posted meanwhile names a job that is no
    // longer current and is dropped on arrival.
    m_job.reset();
    m_buildStartedByOpen = false;
}

void MediaDB::buildStepDone(uint job, qlonglong position, qlonglong total)
{
    if (m_job && job == m_jobSerial)
        emit progress(int(position), int(total));
}

void MediaDB::buildFinished(uint job)
{
    if (!m_job || job != m_jobSerial)
        return;
    if (m_openJob) {
        m_buildEndWaiting = true;
        return;
    }
    const IndexBuildJob::Outcome outcome = m_job->outcome();
    const bool cacheSaved = m_job->cacheSaved();
    vyn_media_db_t *built = m_job->takeHandle();
    m_job.reset();
    m_buildStartedByOpen = false;
    if (outcome == IndexBuildJob::Outcome::Superseded) {
        // A new catalogue took the files' place during the build; whoever
        // replaced them opens it, and its index is built then.  The handle
        // stays on the old files, whole, without an index.
        qDebug() << "catalogue replaced during the index build; its index is left unbuilt";
        return;
    }
    if (outcome != IndexBuildJob::Outcome::Built || !built) {
        qDebug() << "Failed to index song";
        emit indexBuildError();
        return;
    }
    adoptBuiltHandle(built);
    m_indexSaved = cacheSaved;
    emit completed();
}

void MediaDB::adoptBuiltHandle(vyn_media_db_t *built)
{
    // The built handle read the same files, so the weights hold for it; only
    // the black list and the popularity live in the handle and are given to
    // it again.
    std::unique_ptr<vyn_media_db_t, HandleDeleter> leaving = std::move(m_handle);
    m_handle.reset(built);
    m_hasIndex = true;
    for (int number : m_blackList)
        vyn_blacklist_add_song(m_handle.get(), number);
    vyn_blacklist_toggle(m_handle.get(), m_blackListEnabled ? 1 : 0);
    vyn_media_db_set_popularity(m_handle.get(), m_popularity);
    // Holders swap the old records for the same songs of the new handle
    // while the old ones are still readable.
    emit closing();
}
