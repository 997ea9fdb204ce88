// KarStatistics: the song counter, the newest song's date and the top list.
#include "karstatistics.h"

#include "karconnection.h"
#include "karsearch.h"
#include "mediadb.h"
#include "songpopularity.h"
#include "vyndevicecontrol.h"

#include <QDate>

KarStatistics::KarStatistics(VynDeviceControl& device, MediaDB& media,
                             const KarConnection& connection, KarSearch& search, QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_media(media)
    , m_search(search)
{
    // The value is stored before the signal is sent again, so anyone reading songCounter from a
    // connected slot already sees the new number.
    connect(&device, &VynDeviceControl::songCounterChanged, this, [this](int value) {
        m_songCounter = value;
        emit songCounterChanged(value);
    });
    connect(&device, &VynDeviceControl::topListChanged, this, &KarStatistics::onTopListChanged);
    connect(&connection, &KarConnection::catalogueOpened, this, &KarStatistics::onCatalogueOpened);
}

// For 201506 the year is 201506 / 100 = 2015 and the month is 201506 % 100 = 6. A zero or negative
// number yields an empty text.
QString KarStatistics::lastSongDateText(int yearMonth, const QLocale& locale)
{
    if (yearMonth < 1)
        return QString();
    const QDate date(yearMonth / 100, yearMonth % 100, 1);
    // A month outside 1 to 12 fails here and yields an empty text; for example, 201513 gives month
    // 13.
    if (!date.isValid())
        return QString();
    return locale.toUpper(locale.standaloneMonthName(date.month()) + QLatin1Char(' ') +
                          locale.toString(date, QStringLiteral("yyyy")));
}

void KarStatistics::onCatalogueOpened()
{
    // A new catalogue: the device's figures are asked for again, and the
    // newest song is read from the catalogue.
    m_device.querySongCounter();
    m_device.queryTopList();
    // The text uses the default locale, which is the system one.
    m_lastSongDate = lastSongDateText(m_media.lastSongDate());
    emit lastSongDateChanged(m_lastSongDate);
}

void KarStatistics::onPlayerStateChanged(KarPlayback::PlayerState state)
{
    // Only a change from Playing straight to Idle asks for the counter again, so a song that ends
    // while paused does not.
    if (m_playerState == KarPlayback::Playing && state == KarPlayback::Idle)
        m_device.querySongCounter();
    m_playerState = state;
}

void KarStatistics::onTopListChanged(const std::vector<int>& numbers)
{
    // The ranking is updated before the list is built. Numbers for which songMapByNum returns an
    // empty map are left out of the list.
    m_search.popularity()->setTopList(numbers);
    QVariantList items;
    for (int num : numbers) {
        const QVariantMap song = m_search.songMapByNum(num);
        if (!song.isEmpty())
            items.append(song);
    }
    emit topSongsListChanged(items);
}
