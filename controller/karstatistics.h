#ifndef KARSTATISTICS_H
#define KARSTATISTICS_H

// The device-statistics part of the controller: what the device and its
// catalogue tell about the evenings sung, for the window's status line and
// the top songs section: the song counter, the date of the newest song in
// the catalogue and the device's top list.

#include "karplayback.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <vector>

class KarConnection;
class KarSearch;
class MediaDB;
class VynDeviceControl;

class KarStatistics : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int songCounter READ songCounter NOTIFY songCounterChanged)
    Q_PROPERTY(QString lastSongDate READ lastSongDate NOTIFY lastSongDateChanged)

public:
    // The top list's songs are looked up with the search part, whose
    // popularity ranking follows the same list.
    KarStatistics(VynDeviceControl& device, MediaDB& media, const KarConnection& connection,
                  KarSearch& search, QObject* parent = nullptr);

    // "JUNE 2015" for 201506: the month as a heading, in capitals; empty
    // for a number that names no month.
    static QString lastSongDateText(int yearMonth, const QLocale& locale = QLocale::system());

    int songCounter() const { return m_songCounter; }
    QString lastSongDate() const { return m_lastSongDate; }

public slots:
    // The player's state: a song that has just ended was counted by the
    // device, which is asked for its counter again.
    void onPlayerStateChanged(KarPlayback::PlayerState state);

signals:
    void songCounterChanged(int value);
    void lastSongDateChanged(const QString& value);
    // The top list as maps {num, title, artist}, without the songs the
    // catalogue does not hold.
    void topSongsListChanged(const QVariantList& items);

private:
    void onCatalogueOpened();
    void onTopListChanged(const std::vector<int>& numbers);

    VynDeviceControl& m_device;
    MediaDB& m_media;
    KarSearch& m_search;
    int m_songCounter = 0;
    QString m_lastSongDate;
    KarPlayback::PlayerState m_playerState = KarPlayback::Idle;
};

#endif // KARSTATISTICS_H
