#ifndef MEDIADB_H
#define MEDIADB_H

#include "catalogueapi.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <unordered_map>
#include <vector>

// The application's door to the song catalogue.  Owns at most one catalogue
// handle, builds the word index one song per event-loop turn, answers every
// song lookup with a record (a made-up one for numbers the catalogue lacks),
// runs searches and keeps the title and artist ranks by which the song lists
// are ordered.
//
// Records handed out belong to the handle and die with it.  Before a handle
// is released MediaDB emits closing(); at that moment it already answers as a
// closed catalogue (every number gives its placeholder) while the old records
// are still readable, so holders can swap their pointers for fresh ones.
class MediaDB : public QObject
{
    Q_OBJECT

public:
    struct QueryResultDeleter
    {
        void operator()(vyn_media_db_query_result_t *result) const;
    };
    using QueryResult = std::unique_ptr<vyn_media_db_query_result_t, QueryResultDeleter>;

    MediaDB();
    ~MediaDB() override;

    bool open(const QString &dbFile, const QString &cacheFile, const QString &alternativesFile);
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

    void setBlackList(const std::vector<int> &numbers);
    void setBlackListState(bool enabled);

public slots:
    void rebuild();

signals:
    void progress(int n, int total);
    void completed();
    void indexBuildError();
    // A catalogue has been opened and its weights are built.
    void opened();
    // The open catalogue is being released: its records stay valid only until
    // the receivers return.  Lookups already answer as a closed catalogue.
    void closing();

private slots:
    void processNext();

private:
    void processStart();
    void buildWeightMaps();
    const vyn_song_info_t *placeholder(int n);
    static int tryReturnWeight(const QHash<int, int> &weights, int n);

    struct HandleDeleter
    {
        void operator()(vyn_media_db_t *handle) const;
    };

    std::unique_ptr<vyn_media_db_t, HandleDeleter> m_handle;
    QTimer m_timer;
    QString m_cachePath;
    QHash<int, int> m_titleWeights;
    QHash<int, int> m_artistWeights;
    std::unordered_map<int, std::unique_ptr<vyn_song_info_t>> m_placeholders;
    QByteArray m_placeholderTitle;
    QByteArray m_placeholderArtist;
    // Whether the handle holds a word index that a search may read: one came
    // from the cache or a build has been started on it.
    bool m_hasIndex = false;
};

#endif // MEDIADB_H
