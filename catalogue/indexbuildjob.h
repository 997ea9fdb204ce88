#ifndef INDEXBUILDJOB_H
#define INDEXBUILDJOB_H

#include "catalogueapi.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <thread>

// Builds a catalogue's word index on a thread of its own, so that the window
// keeps drawing while tens of thousands of songs are indexed.
//
// The catalogue library serves one thread per handle, and the window goes on
// reading song records while the index grows; so the job opens a handle of
// its own from the same files, builds into it song by song, and hands that
// handle over once it is complete.  The job never touches any other handle.
//
// A complete index is also written to the cache file on the build thread,
// since writing tens of megabytes would stall the window as much as a part of
// the build; a cancelled or failed build writes nothing, so no cache file of
// a half-built index ever exists.
//
// The device client replaces a catalogue by renaming a new file over it,
// possibly while a build reads the old one.  The build goes on reading the
// file it opened, which stays whole; but its index then belongs to a file
// that is no longer there, and the cache header, which describes the files
// found under the names, would tie it to the new one.  So the job compares
// the files under the names with those it opened, before and after writing
// the cache: a build whose files were replaced ends Superseded, with no
// handle and no cache file.
//
// Cancelling is checked between two songs; the destructor cancels and waits,
// so a job that goes away never leaves a thread or a half-built handle.
class IndexBuildJob
{
public:
    enum class Outcome {
        Running,
        Built,     // the handle holds a complete index: takeHandle()
                   // (cacheSaved() tells whether the cache file was written)
        Failed,    // opening, starting or a step failed
        Cancelled, // stopped between two songs; the handle is gone
        Superseded, // the files were replaced during the build; nothing kept
    };

    struct Files {
        QByteArray catalogue;
        QByteArray cache;
        QByteArray alternatives;
    };

    // Both callbacks run on the build thread.  progress(position, total)
    // follows every song; finished() comes once, after the outcome is set.
    using Progress = std::function<void(size_t position, size_t total)>;
    using Finished = std::function<void()>;

    IndexBuildJob(Files files, Progress progress, Finished finished);
    ~IndexBuildJob();
    IndexBuildJob(const IndexBuildJob &) = delete;
    IndexBuildJob &operator=(const IndexBuildJob &) = delete;

    void cancel();
    Outcome outcome() const { return m_outcome.load(); }
    bool cacheSaved() const { return m_cacheSaved.load(); }
    // The built handle, once the outcome is Built; the caller closes it.
    vyn_media_db_t *takeHandle();

private:
    void run();
    Outcome build();

    Files m_files;
    Progress m_progress;
    Finished m_finished;
    std::atomic<bool> m_cancelled{false};
    std::atomic<Outcome> m_outcome{Outcome::Running};
    std::atomic<bool> m_cacheSaved{false};
    // Written by the build thread before the outcome turns Built, read by
    // the owner only after it has seen that outcome.
    vyn_media_db_t *m_handle = nullptr;
    std::thread m_thread;
};

#endif // INDEXBUILDJOB_H
