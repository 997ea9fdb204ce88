#ifndef CATALOGUEOPENJOB_H
#define CATALOGUEOPENJOB_H

#include "catalogueapi.h"
#include "fileidentity.h"
#include "songranks.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <thread>

// Opens a catalogue on a thread of its own: the library's open (which loads
// a current index cache) and the title and artist ranks take a few hundred
// milliseconds on a large catalogue, time in which the window would neither
// draw nor turn the device's connection.
//
// The handle is made and read only on the job's thread until the job has
// ended; the owner takes it after wait(), so at no moment do two threads
// touch it.  The handle is the owner's from then on.
//
// As soon as the library has opened the files the job says whether their
// index cache is current (indexChecked, on the job's thread): a first start
// can then begin building the index while the ranks are still being made.
//
// cancel() is looked at between the steps; the destructor cancels, waits and
// closes a handle nobody took, so a job that goes away leaves nothing behind.
class CatalogueOpenJob
{
public:
    enum class Outcome {
        Running,
        Opened,    // takeHandle(), ranks(), indexObsolete()
        Failed,    // the library could not open the files
        Cancelled, // stopped between two steps; the handle is gone
    };

    struct Files {
        QByteArray catalogue;
        QByteArray cache;
        QByteArray alternatives;
    };

    // Both run on the job's thread.  indexChecked(obsolete) comes once the
    // files are open, finished() once, after the outcome is set.
    using IndexChecked = std::function<void(bool obsolete)>;
    using Finished = std::function<void()>;

    CatalogueOpenJob(Files files, IndexChecked indexChecked, Finished finished);
    ~CatalogueOpenJob();
    CatalogueOpenJob(const CatalogueOpenJob &) = delete;
    CatalogueOpenJob &operator=(const CatalogueOpenJob &) = delete;

    void cancel();
    bool cancelled() const { return m_cancelled.load(); }
    // Waits for the thread to end; what follows may be read after it.
    void wait();
    Outcome outcome() const { return m_outcome.load(); }

    const Files &files() const { return m_files; }
    // Whether the names still hold the files that were there when the job
    // was made, before its thread read any of them: when one was replaced
    // since, what the job read is not what the names hold now.
    bool filesUnchanged() const;

    // After wait(), when Opened:
    // the handle, which the caller closes from then on;
    vyn_media_db_t *takeHandle();
    // whether its index must be built (no current cache);
    bool indexObsolete() const { return m_indexObsolete; }
    // the song rows the library left out (no number);
    size_t skippedRows() const { return m_skippedRows; }
    // the ranks of its songs, moved out.
    SongRanks takeRanks();

private:
    Outcome open();

    Files m_files;
    FileIdentity m_catalogueFile;
    FileIdentity m_cacheFile;
    FileIdentity m_alternativesFile;
    IndexChecked m_indexChecked;
    Finished m_finished;
    std::atomic<bool> m_cancelled{false};
    std::atomic<Outcome> m_outcome{Outcome::Running};
    // Written by the job's thread, read by the owner only after wait().
    vyn_media_db_t *m_handle = nullptr;
    bool m_indexObsolete = true;
    size_t m_skippedRows = 0;
    SongRanks m_ranks;
    std::thread m_thread;
};

#endif // CATALOGUEOPENJOB_H
