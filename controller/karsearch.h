#ifndef KARSEARCH_H
#define KARSEARCH_H

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

#include "catalogueapi.h"

class KarConnection;
class MediaDB;
class SongModel;
class SongPopularity;
class VynDeviceControl;

// The search part of the controller: runs the scene's searches into the
// full catalogue list, refills it after an index build, and turns song
// numbers (one song, the device's top list) into what the scene shows.  It
// owns the songs' popularity, which orders equal hits of its searches and
// of the guests' (both search through MediaDB): the statistics part gives
// it the top list, whoever has them the history and the favourites.
class KarSearch : public QObject
{
    Q_OBJECT
public:
    KarSearch(MediaDB& media, const KarConnection& connection, QObject* parent = nullptr);
    ~KarSearch() override;

    SongModel* songModel() const;
    SongPopularity* popularity() const;

    // The numbers of the songs listed now, in row order.
    std::vector<int> resultNumbers() const;
    // Takes one song out of the list, without searching again.
    void dropSong(int num);
    // Empties the list after its songs were taken elsewhere; `taken` is
    // reported as the number of songs they were.
    void clearResult(int taken);

public slots:
    // Does nothing while the catalogue is not ready.
    void search(const QString& text, uint flags);
    // The last search again, so that the list follows a changed filter.
    void repeatSearch();
    QVariantMap songMapByNum(int num);

signals:
    void searchResultChanged(int available, int total);

private slots:
    void rebuildFullModel();

private:
    QVariantMap songMap(const vyn_song_info_t* song) const;

    MediaDB& m_media;
    SongModel* m_fullModel = nullptr;
    SongPopularity* m_popularity = nullptr;
    QString m_lastSearchText;
    quint32 m_lastSearchFlags = VYN_SEARCH_ALL;
};

#endif // KARSEARCH_H
