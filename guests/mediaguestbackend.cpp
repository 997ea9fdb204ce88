// The program's guests' backend over MediaDB, the queue model and
// the controller's reserve command.
#include "mediaguestbackend.h"

#include "abstractsongmodel.h"
#include "mediadb.h"
#include "queuemodel.h"

MediaGuestBackend::MediaGuestBackend(MediaDB& media, QueueModel& queue,
                                     QueueCommand add, ReadyCheck canQueue)
    : m_media(media)
    , m_queue(queue)
    , m_add(std::move(add))
    , m_canQueue(std::move(canQueue))
{
}

bool MediaGuestBackend::ready() const
{
    return m_media.ready();
}

GuestSong MediaGuestBackend::songOf(int number)
{
    const vyn_song_info_t* info = m_media.getSongByNumber(number);
    GuestSong song;
    song.number = number;
    if (info) {
        song.title = QString::fromUtf8(info->title);
        song.artist = QString::fromUtf8(info->singer);
        song.duration = info->duration;
    }
    return song;
}

GuestSearchPage MediaGuestBackend::search(const QString& text, int offset, int limit)
{
    GuestSearchPage page;
    if (!m_media.ready())
        return page;
    // The window's search: the same upper-cased text and flags, and the
    // library's own ranking of the numbers found.
    MediaDB::QueryResult result =
        m_media.search(text.toUpper().toUtf8().constData(), VYN_SEARCH_ALL);
    if (!result)
        return page;
    const int64_t* numbers = vyn_media_db_query_result_numbers(result.get());
    const qint64 count = qint64(result->count);
    page.total = int(count);
    for (qint64 i = offset; i < count && i < qint64(offset) + limit; ++i)
        page.rows.append(songOf(int(numbers[i])));
    return page;
}

std::optional<GuestSong> MediaGuestBackend::song(int number)
{
    // A song the host has black-listed is as absent for guests as it is
    // from their searches: a number typed by hand must not get past it.
    if (!m_media.ready() || !m_media.hasSong(number) || m_media.isBlackListed(number))
        return std::nullopt;
    return songOf(number);
}

bool MediaGuestBackend::canQueue() const
{
    return m_canQueue && m_canQueue();
}

void MediaGuestBackend::queueSong(int number, int key, const QString& singer)
{
    m_add(number, key, singer);
}

QVector<GuestSong> MediaGuestBackend::queue()
{
    QVector<GuestSong> rows;
    const int count = m_queue.rowCount();
    for (int row = 0; row < count; ++row) {
        const vyn_song_info_t* info = m_queue.songForRow(row);
        if (!info)
            continue;
        GuestSong song;
        song.number = info->num;
        song.title = QString::fromUtf8(info->title);
        song.artist = QString::fromUtf8(info->singer);
        song.duration = info->duration;
        song.singer = m_queue.dataForRow(QueueModel::SingerRole, row).toString();
        song.wait = m_waitBefore ? m_waitBefore(row) : 0;
        rows.append(song);
    }
    return rows;
}
