// The thread of CatalogueOpenJob: open the files, tell whether the index
// cache is current, make the ranks, and keep the handle for the owner.
#include "catalogueopenjob.h"

#include <utility>

// The identities rely on m_files being declared, and so moved in, before them; they are taken
// before the thread starts, so filesUnchanged() compares against the files as they were before any
// read.
CatalogueOpenJob::CatalogueOpenJob(Files files, IndexChecked indexChecked, Finished finished)
    : m_files(std::move(files))
    , m_catalogueFile(identityOf(m_files.catalogue))
    , m_cacheFile(identityOf(m_files.cache))
    , m_alternativesFile(identityOf(m_files.alternatives))
    , m_indexChecked(std::move(indexChecked))
    , m_finished(std::move(finished))
{
    // The thread is started last, once every member it touches is set; finished() comes after the
    // outcome is stored, so the owner sees the final outcome.
    m_thread = std::thread([this] {
        m_outcome.store(open());
        if (m_finished)
            m_finished();
    });
}

CatalogueOpenJob::~CatalogueOpenJob()
{
    // Cancelling first lets a running thread stop at its next check instead of making the ranks.
    cancel();
    wait();
    // Opened but never taken: nobody else will close it.
    if (m_handle)
        vyn_db_close(m_handle);
}

void CatalogueOpenJob::cancel()
{
    m_cancelled.store(true);
}

void CatalogueOpenJob::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool CatalogueOpenJob::filesUnchanged() const
{
    return identityOf(m_files.catalogue) == m_catalogueFile &&
           identityOf(m_files.cache) == m_cacheFile &&
           identityOf(m_files.alternatives) == m_alternativesFile;
}

vyn_media_db_t *CatalogueOpenJob::takeHandle()
{
    // A thread not yet joined may still be writing m_handle, so nothing is handed out before
    // wait().
    if (m_thread.joinable() || m_outcome.load() != Outcome::Opened)
        return nullptr;
    return std::exchange(m_handle, nullptr);
}

SongRanks CatalogueOpenJob::takeRanks()
{
    if (m_thread.joinable())
        return SongRanks();
    return std::move(m_ranks);
}

CatalogueOpenJob::Outcome CatalogueOpenJob::open()
{
    vyn_media_db_t *handle = vyn_db_open(m_files.catalogue.constData(), m_files.cache.constData(),
                                         m_files.alternatives.constData());
    if (!handle)
        return Outcome::Failed;
    m_skippedRows = vyn_media_db_skipped_rows(handle);
    m_indexObsolete = vyn_index_obsolete(handle) != 0;
    if (m_indexChecked)
        m_indexChecked(m_indexObsolete);
    // A cancelled job closes its own handle and leaves m_handle null, so the destructor has
    // nothing to close.
    if (m_cancelled.load()) {
        vyn_db_close(handle);
        return Outcome::Cancelled;
    }
    m_ranks = rankSongs(handle);
    if (m_cancelled.load()) {
        vyn_db_close(handle);
        return Outcome::Cancelled;
    }
    m_handle = handle;
    return Outcome::Opened;
}
