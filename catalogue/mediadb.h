#ifndef MEDIADB_H
#define MEDIADB_H

#include "catalogueapi.h"
#include "catalogueopenjob.h"
#include "indexbuildjob.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// The application's door to the song catalogue.  Owns at most one catalogue
// handle, has the word index built on a thread of its own (IndexBuildJob),
// answers every song lookup with a record (a made-up one for numbers the
// catalogue lacks), runs searches and keeps the title and artist ranks by
// which the song lists are ordered.
//
// Everything here runs on the window thread; the build thread touches only
// its own handle and posts its progress and its end back here.  So does the
// open thread of openInBackground(): it makes the handle and hands it over
// once it is done with it, and until then MediaDB answers as a closed
// catalogue.  A close() or another open meanwhile drops the open under way,
// with the handle it was making.  An open may also be prepared before it is
// asked for (prepareOpen()): it runs the same way but tells nothing until
// openInBackground() asks for the same files, which it then hands over only
// when none of them was replaced in between.
//
// Records handed out belong to the handle and die with it.  Before a handle
// is released MediaDB emits closing(); at that moment lookups already answer
// with what replaces the old records (placeholders after close(), the same
// songs of the built handle after a build) while the old records are still
// readable, so holders can swap their pointers for fresh ones.
//
// A build whose files are replaced while it runs (a new catalogue arrives
// after a dropped connection) ends with neither completed() nor
// indexBuildError(): the handle stays on the old files without an index,
// and the next open() builds for the new ones.
//
// A build reports its progress once per whole percent, not once per song:
// the window shows no finer steps, and a signal per song of a large
// catalogue costs the window thread more than the build saves it.
class MediaDB : public QObject
{
    Q_OBJECT

public:
    struct QueryResultDeleter {
        void operator()(vyn_media_db_query_result_t *result) const;
    };
    using QueryResult = std::unique_ptr<vyn_media_db_query_result_t, QueryResultDeleter>;

    MediaDB();
    ~MediaDB() override;

    bool open(const QString &dbFile, const QString &cacheFile, const QString &alternativesFile);
    // Like open(), on a thread of its own: ends with opened() and then
    // backgroundOpenFinished(true), or with backgroundOpenFinished(false).
    // When the files have no current index cache, its build starts as soon
    // as the library has read them, while the ranks are still being made; a
    // rebuild() asked for after opened() joins that build.
    void openInBackground(const QString &dbFile, const QString &cacheFile,
                          const QString &alternativesFile);
    // True from openInBackground() until backgroundOpenFinished().
    bool isOpening() const;
    // Starts opening files on the open thread before anyone asks for them,
    // closing whatever else is open: nothing is handed over, and no build
    // started, until openInBackground() asks for the same names while they
    // still hold the same files, and takes this open over.  Files of the
    // same names already being prepared, unchanged, are kept at it.
    void prepareOpen(const QString &dbFile, const QString &cacheFile,
                     const QString &alternativesFile);
    // Gives up a prepared open nobody has taken yet, without waiting for its
    // thread: its files are about to be replaced.
    void dropPreparedOpen();
    void close();

    bool isCacheObsolete() const;
    bool save();
    bool ready() const;

    bool hasSong(int n) const;
    size_t count() const;
    const vyn_song_info_t *getSongByIndex(size_t i) const;
    const vyn_song_info_t *getSongByNumber(int n);

    QueryResult search(const char *text, unsigned flags);

    int lastSongDate() const;
    int songWeightByTitle(int n) const;
    int songWeightByArtist(int n) const;

    // The scores by which word searches order equal hits (borrowed, must
    // outlive its use here; null orders them by title).  Kept across opens
    // and builds, like the black list.
    void setPopularity(const vyn_popularity_t *popularity);

    void setBlackList(const std::vector<int> &numbers);
    void setBlackListState(bool enabled);
    // True while the list is switched on and holds n: searches hide n then.
    bool isBlackListed(int n) const;

    // Runs on the build thread after each song, with the song's position,
    // before the song's progress is told; lets a test hold a build at a known
    // song.  Taken by the next rebuild().
    void setBuildStepHook(std::function<void(size_t position)> hook);

    // Runs on the open thread of openInBackground() once the files are open
    // and their index checked; lets a test hold an open there.  Taken by the
    // next openInBackground().
    void setOpenHook(std::function<void()> hook);

public slots:
    void rebuild();

signals:
    void progress(int n, int total);
    void completed();
    void indexBuildError();
    // A catalogue has been opened and its weights are built.
    void opened();
    // The end of openInBackground(), after opened() when it worked.
    void backgroundOpenFinished(bool opened);
    // The open catalogue's records are being released: they stay valid only
    // until the receivers return.  Lookups already answer with their
    // replacements.
    void closing();

private:
    void processStart();
    void startBuildJob();
    void stopBuild();
    void stopOpen();
    void closeHandle();
    void startOpenJob(bool claimed);
    bool takePreparedOpen(const QString &dbFile, const QString &cacheFile,
                          const QString &alternativesFile);
    bool preparedOpenMatches(const QString &dbFile, const QString &cacheFile,
                             const QString &alternativesFile) const;
    Q_INVOKABLE void openIndexChecked(uint job, bool obsolete);
    Q_INVOKABLE void openFinished(uint job);
    // Posted by the build thread by name: Qt then copies the arguments
    // inside its own event queue, and no object made on that thread is read
    // on this one.
    Q_INVOKABLE void buildStepDone(uint job, qlonglong position, qlonglong total);
    Q_INVOKABLE void buildFinished(uint job);
    void adoptBuiltHandle(vyn_media_db_t *built);
    void buildWeightMaps();
    const vyn_song_info_t *placeholder(int n);
    static int tryReturnWeight(const QHash<int, int> &weights, int n);

    struct HandleDeleter {
        void operator()(vyn_media_db_t *handle) const;
    };

    std::unique_ptr<vyn_media_db_t, HandleDeleter> m_handle;
    QString m_dbPath;
    QString m_cachePath;
    QString m_alternativesPath;
    // The build under way, if any, and its serial number: what a build thread
    // posts carries the number, and only the current job's posts count.
    std::unique_ptr<IndexBuildJob> m_job;
    unsigned m_jobSerial = 0;
    // The same for an open under way; a build that ends before that open
    // has handed its handle over waits for it.
    std::unique_ptr<CatalogueOpenJob> m_openJob;
    unsigned m_openSerial = 0;
    bool m_buildEndWaiting = false;
    // Whether the open under way was asked for (openInBackground()) rather
    // than only prepared; what a prepared one told so far, kept for when it
    // is taken over.
    bool m_openClaimed = true;
    bool m_preparedIndexChecked = false;
    bool m_preparedIndexObsolete = false;
    bool m_preparedEnded = false;
    // The build under way was started by that open, not asked for.
    bool m_buildStartedByOpen = false;
    std::function<void(size_t)> m_buildStepHook;
    std::function<void()> m_openHook;
    // The black list as last given, for the handle that a build hands over.
    std::vector<int> m_blackList;
    bool m_blackListEnabled = false;
    const vyn_popularity_t *m_popularity = nullptr;
    QHash<int, int> m_titleWeights;
    QHash<int, int> m_artistWeights;
    std::unordered_map<int, std::unique_ptr<vyn_song_info_t>> m_placeholders;
    QByteArray m_placeholderTitle;
    QByteArray m_placeholderArtist;
    // Whether the handle's index is in the cache file already: the build
    // thread wrote it, so the next save() has nothing to do.
    bool m_indexSaved = false;
    // Whether the handle holds a word index that a search may read: one came
    // from the cache or a build has handed its handle over.
    bool m_hasIndex = false;
};

#endif // MEDIADB_H
