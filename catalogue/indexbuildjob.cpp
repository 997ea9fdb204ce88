// The build thread of IndexBuildJob: open a handle of its own, index every
// song, look for a cancel between two songs, and keep the handle (and write
// the cache) only when the index is complete and belongs to the files that
// are still there.
#include "indexbuildjob.h"

#include "fileidentity.h"

#include <cstdio>
#include <utility>

IndexBuildJob::IndexBuildJob(Files files, Progress progress, Finished finished)
    : m_files(std::move(files))
    , m_progress(std::move(progress))
    , m_finished(std::move(finished))
{
    m_thread = std::thread([this] { run(); });
}

IndexBuildJob::~IndexBuildJob()
{
    cancel();
    m_thread.join();
    // Built but never taken: nobody else will close it.
    if (m_handle)
        vyn_db_close(m_handle);
}

void IndexBuildJob::cancel()
{
    m_cancelled.store(true);
}

vyn_media_db_t *IndexBuildJob::takeHandle()
{
    if (m_outcome.load() != Outcome::Built)
        return nullptr;
    return std::exchange(m_handle, nullptr);
}

void IndexBuildJob::run()
{
    m_outcome.store(build());
    if (m_finished)
        m_finished();
}

IndexBuildJob::Outcome IndexBuildJob::build()
{
    // Taken before the handle opens the files: a replacement between the two
    // shows as a change below, whichever file the handle got.
    const FileIdentity catalogue = identityOf(m_files.catalogue);
    const FileIdentity alternatives = identityOf(m_files.alternatives);
    const auto replaced = [&] {
        return identityOf(m_files.catalogue) != catalogue ||
               identityOf(m_files.alternatives) != alternatives;
    };
    vyn_media_db_t *handle = vyn_db_open(m_files.catalogue.constData(), m_files.cache.constData(),
                                         m_files.alternatives.constData());
    if (!handle)
        return Outcome::Failed;
    if (vyn_start_indexing(handle) != 0) {
        vyn_db_close(handle);
        return Outcome::Failed;
    }
    for (;;) {
        if (m_cancelled.load()) {
            vyn_cancel_indexing(handle);
            vyn_db_close(handle);
            return Outcome::Cancelled;
        }
        size_t position = 0;
        size_t total = 0;
        const int result = vyn_index_next(handle, &position, &total);
        if (result != 0 && result != 1) {
            vyn_db_close(handle);
            return Outcome::Failed;
        }
        if (m_progress)
            m_progress(position, total);
        if (result == 1)
            break;
    }
    if (replaced()) {
        vyn_db_close(handle);
        return Outcome::Superseded;
    }
    const bool saved = vyn_save_search_index_to_file(handle, m_files.cache.constData()) == 0;
    // The cache header was taken from the files under the names while it was
    // written: if they changed meanwhile, it may describe the new files with
    // this index, and must not stay.
    if (replaced()) {
        std::remove(m_files.cache.constData());
        vyn_db_close(handle);
        return Outcome::Superseded;
    }
    m_cacheSaved.store(saved);
    m_handle = handle;
    return Outcome::Built;
}
