// KarQueue: the device's queue, its commands, the order in which
// the program's parts follow its reports, and the wait rule.
#include "karqueue.h"

#include "karconnection.h"
#include "karrequests.h"
#include "karsingers.h"
#include "mediadb.h"
#include "queuemodel.h"
#include "queueundo.h"
#include "vyndevicecontrol.h"

#include <QDebug>

#include <algorithm>

int KarQueue::waitBefore(const std::vector<WaitRow>& rows, int row, bool songLoaded, int remaining)
{
    const int count = int(rows.size());
    // Every queued song takes its length and the time its singer needs to
    // get to the microphone; a lone song needs no such pause.
    const int pause = count > 1 ? SingerPauseSeconds : 0;
    const int last = std::clamp(row, 0, count);
    int wait = songLoaded ? std::max(0, remaining) : 0;
    for (int i = 0; i < last; ++i)
        wait += pause + std::max(0, rows[size_t(i)].duration);
    // A queued song starts once its own singer is ready.
    if (last < count)
        wait += pause;
    return wait;
}

KarQueue::KarQueue(VynDeviceControl& device, MediaDB& media, const KarConnection& connection,
                   KarSingers& singers, QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_media(media)
    , m_connection(connection)
    , m_singers(singers)
    , m_model(new QueueModel(this, &media))
    , m_undo(new QueueUndo(device, connection, this))
{
    // The only connection to the device's reports of the list: the parts
    // that follow it are told from onQueueReported, in its order.
    connect(&device, &VynDeviceControl::queueReported, this, &KarQueue::onQueueReported);

    KarSingers* singersPart = &singers;
    m_model->setSingerLookup([singersPart](int row) { return singersPart->singerAt(row); });
    m_undo->setSingerLookup([singersPart](int pos) { return singersPart->singerAt(pos); });
    // Entries that an undo brings back come with their singers.
    m_undo->setSingerRestore(
        [singersPart](int num, const QString& singer) { singersPart->noteRestored(num, singer); });
    singers.setMover([this](int from, int to) { placeForRotation(from, to); });
    singers.setWaitLookup([this](int row) { return waitBefore(row); });
    // A singer moved or matched: the rows show it, the waits count it, and
    // the guests see it on their queue.
    connect(&singers, &KarSingers::singersChanged, this, [this] {
        // During a report the model and the guests are told in its order.
        if (m_following)
            return;
        m_model->refreshSingers();
        updateWaits();
        if (m_requests)
            m_requests->queueChanged();
    });

    connect(&connection, &KarConnection::restarting, this, [this] {
        clearList();
        m_undo->reset();
    });
    connect(&connection, &KarConnection::catalogueOpened, this, &KarQueue::onCatalogueOpened);
}

KarQueue::~KarQueue()
{
    // The model reads the catalogue while it goes, which outlives this part.
    delete m_model;
    m_model = nullptr;
}

void KarQueue::onQueueReported(const QueueEntries& list)
{
    qDebug() << "reserve list updated: " << list.size() << "items";
    m_list = list;
    m_following = true;
    // 1. Undo first: an edit sent while the others follow this report (the
    //    rotation's move) is noted against this very list, and the reports
    //    it still awaits are counted down before anyone sends more.
    m_undo->followReport(list);
    // 2. The singers next: they match their names to the new rows (and may
    //    place a new entry for rotation, which the undo notes), so that
    //    the model's rows show their singers from the start.
    m_singers.onQueueReported(list);
    // 3. The model the window shows, row by row.
    applyToModel(list);
    // Rows that kept their song may have a singer moved onto them.
    m_model->refreshSingers();
    m_following = false;
    updateWaits();
    // 4. The guests' requests last: an accepted request finds its song on
    //    the list with its singer, and the queue they read is complete.
    if (m_requests)
        m_requests->queueChanged();
    emit entriesChanged();
}

void KarQueue::applyToModel(const QueueEntries& list)
{
    // Row by row, so that unchanged rows stay and the window keeps its
    // selection and scroll position.
    const int entries = int(list.size());
    for (int i = 0; i < entries; ++i) {
        if (i < m_model->rowCount())
            m_model->modify(i, list[size_t(i)]);
        else
            m_model->append(list[size_t(i)]);
    }
    const int rows = m_model->rowCount();
    if (rows > entries)
        m_model->removeRows(entries, rows - entries);
}

void KarQueue::clearList()
{
    m_list.clear();
    m_model->clear();
    updateWaits();
    if (m_requests)
        m_requests->queueChanged();
}

void KarQueue::onCatalogueOpened()
{
    // The catalogue opens while the connection goes on, so the device's
    // report of the queue may have come first, its rows made without the
    // songs' records.  The rows are made again from that report: the device
    // does not send it again, and an empty list would stand until the next
    // change.  The report is this connection's: a restart clears it.
    m_model->clear();
    applyToModel(m_list);
    m_model->refreshSingers();
    updateWaits();
    if (m_requests)
        m_requests->queueChanged();
}

bool KarQueue::acceptsListEdits() const
{
    return m_connection.state() == KarConnection::Ok;
}

std::vector<KarQueue::WaitRow> KarQueue::waitRows() const
{
    std::vector<WaitRow> rows;
    rows.reserve(m_list.size());
    for (size_t i = 0; i < m_list.size(); ++i) {
        const vyn_song_info_t* song = m_media.getSongByNumber(m_list[i].num);
        rows.push_back(WaitRow{song ? int(song->duration) : 0});
    }
    return rows;
}

int KarQueue::waitBefore(int row) const
{
    return waitBefore(waitRows(), row, m_songLoaded, m_remaining);
}

int KarQueue::totalWait() const
{
    return m_totalWait;
}

void KarQueue::updateWaits()
{
    const std::vector<WaitRow> rows = waitRows();
    // The queue's own length, without the rest of the song playing: the
    // wait of a song queued after the last one with nothing playing.
    const int total = waitBefore(rows, int(rows.size()), false, 0);
    m_singers.refreshNextUp();
    emit waitsChanged();
    if (total == m_totalWait)
        return;
    m_totalWait = total;
    emit totalWaitChanged(total);
}

void KarQueue::setPlayer(bool songLoaded, int position, int duration)
{
    const int remaining =
        songLoaded && duration > 0 ? std::max(0, duration - std::max(0, position)) : 0;
    if (songLoaded == m_songLoaded && remaining == m_remaining)
        return;
    m_songLoaded = songLoaded;
    m_remaining = remaining;
    updateWaits();
}

void KarQueue::add(int num, int key, int tempo, int melody, int lineCount, bool priority)
{
    queueSong(num, key, tempo, melody, lineCount, priority, nullptr, priority);
}

void KarQueue::addFirst(int num, int key, int tempo, int melody, int lineCount)
{
    add(num, key, tempo, melody, lineCount, true);
}

void KarQueue::addFor(int num, int key, const QString& singer)
{
    queueSong(num, key, 0, 0, 0, false, &singer, false);
}

void KarQueue::queueSong(int num, int key, int tempo, int melody, int lineCount, bool priority,
                         const QString* singer, bool placed)
{
    if (!acceptsListEdits())
        return;
    qDebug() << (priority ? "priority" : "") << "reserving:" << num << "key:" << key
             << "tempo:" << tempo << "melody:" << melody << "line count:" << lineCount
             << "priority:" << priority;
    const int result =
        m_device.queueSong(num, key, tempo, melody, LineCountOptionFromInt(lineCount), priority);
    if (result != 0) {
        qDebug() << "failed to place song to reserve list:" << result;
        return;
    }
    if (m_queueHook)
        m_queueHook(num, singer, placed);
    m_undo->noteAdd(
        QueueEntry(num, key, tempo, melody, LineCountOptionFromInt(lineCount)),
        priority);
}

void KarQueue::insertAt(int row, int num, int key, int tempo, int melody, int lineCount)
{
    const int n = count();
    // The first row of a list: the device puts it there itself.
    if (row == 0 && n > 0) {
        addFirst(num, key, tempo, melody, lineCount);
        return;
    }
    // Queued at the end and walked up with one move, which leaves the
    // other entries, and the singers they carry, where they are; the two
    // commands are one undo step.
    add(num, key, tempo, melody, lineCount);
    if (row > 0 && row < n)
        move(n, row);
}

int KarQueue::moveRow(int from, int to)
{
    const int n = count();
    if (n < 2 || from < 0 || from >= n || from == to || to >= n)
        return -1;
    // Below the rows: to the end.
    const int target = to < 0 ? n - 1 : to;
    if (target != from)
        move(from, target);
    return target;
}

void KarQueue::logModifyResult(int result) const
{
    if (result != 0)
        qDebug() << "failed to place song to reserve list:" << result;
}

void KarQueue::setTempo(int pos, int tempo)
{
    if (!acceptsListEdits())
        return;
    qDebug() << "modifying list tempo at pos:" << pos << "tempo:" << tempo;
    logModifyResult(m_device.queueModifyTempo(pos, tempo));
    m_undo->noteModify(pos, QueueUndo::Tempo, tempo);
}

void KarQueue::setKey(int pos, int key)
{
    if (!acceptsListEdits())
        return;
    qDebug() << "modifying list key at pos:" << pos << "key:" << key;
    logModifyResult(m_device.queueModifyKey(pos, key));
    m_undo->noteModify(pos, QueueUndo::Key, key);
}

void KarQueue::setMelody(int pos, int melody)
{
    if (!acceptsListEdits())
        return;
    qDebug() << "modifying list melody at pos:" << pos << "melody:" << melody;
    logModifyResult(m_device.queueModifyMelody(pos, melody));
    m_undo->noteModify(pos, QueueUndo::Melody, melody);
}

void KarQueue::setLineCount(int pos, int lc)
{
    if (!acceptsListEdits())
        return;
    qDebug() << "modifying list line count at pos:" << pos << "line count:" << lc;
    logModifyResult(m_device.queueModifyLineCount(pos, LineCountOptionFromInt(lc)));
    m_undo->noteModify(pos, QueueUndo::LineCount, lc);
}

void KarQueue::sendMove(int from, int to, bool rotation)
{
    if (!acceptsListEdits())
        return;
    if (m_device.queueMove(from, to) == 0)
        m_undo->noteMove(from, to, rotation ? QueueUndo::RotationPlacement : QueueUndo::Moving);
}

void KarQueue::hostMove(int from, int to)
{
    // The singers move the entry at once: a move is several one-step
    // commands sent before the device reports any of them.
    m_singers.noteHostMoved(from, to);
    sendMove(from, to, false);
}

void KarQueue::moveUp(int pos)
{
    hostMove(pos, std::max(pos - 1, 0));
}

void KarQueue::moveDown(int pos)
{
    hostMove(pos, std::min(pos + 1, count() - 1));
}

void KarQueue::move(int from, int to)
{
    hostMove(from, to);
}

void KarQueue::placeForRotation(int from, int to)
{
    sendMove(from, to, true);
}

void KarQueue::remove(int pos)
{
    if (!acceptsListEdits())
        return;
    if (m_device.queueDelete(pos) == 0)
        m_undo->noteRemove(pos);
}

void KarQueue::clear()
{
    if (!acceptsListEdits())
        return;
    if (m_device.queueClear() == 0)
        m_undo->noteClear();
    // Shown empty at once; the device's next report refills the list should
    // the clear not have happened.
    clearList();
}

int KarQueue::count() const
{
    return m_model->rowCount();
}
