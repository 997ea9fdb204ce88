#ifndef KARQUEUE_H
#define KARQUEUE_H

// The queue part of the controller: the one owner of the device's list
// list in this program.  It takes each report of the list from the device
// adapter once and hands it on, in an order written in its code, to the
// undo steps, the singers, the list model and the guests' requests; it
// sends every command that changes the list; and it holds the one rule for
// how long a queued song waits (waitBefore), which the window's total, the
// singers' "Next up" and the guests' queue all read.

#include "queueentry.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class KarConnection;
class KarRequests;
class KarSingers;
class MediaDB;
class QueueModel;
class QueueUndo;
class VynDeviceControl;

class KarQueue : public QObject
{
    Q_OBJECT
    // The queue's length: each song with its singer's pause, without the
    // rest of the song playing; 0 for an empty queue.
    Q_PROPERTY(int totalWait READ totalWait NOTIFY totalWaitChanged)
    Q_PROPERTY(QueueUndo* undo READ undo CONSTANT)

public:
    // The average time a singer needs to get to the microphone.
    static constexpr int SingerPauseSeconds = 10;

    // One queued song as the wait rule sees it.
    struct WaitRow {
        int duration = 0; // seconds; 0 when the catalogue does not know it
    };
    // The seconds before the song at `row` starts: the rest of the song
    // playing, then for each song queued before it its pause and its
    // length, then its own pause.  The pause is SingerPauseSeconds for
    // every song when more than one is queued, none for a lone song.
    // `row` may be rows.size(): the seconds until the queue has been sung
    // through, which without a song playing is the queue's total length.
    static int waitBefore(const std::vector<WaitRow>& rows, int row, bool songLoaded,
                          int remaining);

    // Told of every song queued from here once the device took the command,
    // so that every way of queueing names its singer: `singer` is the one
    // the caller named (null: the window's current singer), `placed` when
    // the song went to a place the host chose rather than the end.
    using QueueHook = std::function<void(int num, const QString* singer, bool placed)>;

    // List commands wait for the connection's state ok.
    KarQueue(VynDeviceControl& device, MediaDB& media, const KarConnection& connection,
             KarSingers& singers, QObject* parent = nullptr);
    ~KarQueue() override;

    QueueModel* model() const { return m_model; }
    QueueUndo* undo() const { return m_undo; }
    const KarConnection& connection() const { return m_connection; }
    // Whether list commands go out now; the connection's stateChanged
    // tells when this changes.
    bool acceptsListEdits() const;
    void setQueueHook(QueueHook hook) { m_queueHook = std::move(hook); }
    // The guests' requests, told after the singers and the model; null
    // while the guests' page is not set up.
    void setRequests(KarRequests* requests) { m_requests = requests; }

    // Queues a song at the end for a singer the caller names (a guest).
    void addFor(int num, int key, const QString& singer);

    Q_INVOKABLE int waitBefore(int row) const;
    int totalWait() const;
    // The rows as the wait rule reads them.
    std::vector<WaitRow> waitRows() const;

public slots:
    void add(int num, int key, int tempo, int melody, int lineCount, bool priority = false);
    void addFirst(int num, int key, int tempo, int melody, int lineCount);
    // A dropped song put at `row` (-1, or the row count: at the end): put
    // first, or queued at the end and walked to its row, as one undo step;
    // it keeps the place it was dropped on when rotation is on.
    void insertAt(int row, int num, int key, int tempo, int melody, int lineCount);
    // The host drags the entry at `from` onto row `to` (-1: below the
    // rows, the end).  Answers the row the entry ends on, or -1 when there
    // is nothing to move (fewer than two rows, the same row, a row that is
    // not there).
    int moveRow(int from, int to);
    void setTempo(int pos, int tempo);
    void setKey(int pos, int key);
    void setMelody(int pos, int melody);
    void setLineCount(int pos, int lc);
    // The host's moves: rotation leaves the moved entry where it is put.
    void moveUp(int pos);
    void moveDown(int pos);
    // Any move within the list, walked one row at a time by the adapter;
    // out-of-range positions are the device's to refuse.
    void move(int from, int to);
    // The same move made by fair rotation rather than by the host.
    void placeForRotation(int from, int to);
    void remove(int pos);
    void clear();
    int count() const;
    // The player: whether a song is loaded, and where it is.
    void setPlayer(bool songLoaded, int position, int duration);

signals:
    void entriesChanged();
    void totalWaitChanged(int seconds);
    // Any wait may have changed (a report, a singer, the player).
    void waitsChanged();

private:
    void onQueueReported(const QueueEntries& list);
    void applyToModel(const QueueEntries& list);
    void clearList();
    void onCatalogueOpened();
    void hostMove(int from, int to);
    void queueSong(int num, int key, int tempo, int melody, int lineCount, bool priority,
                   const QString* singer, bool placed);
    void sendMove(int from, int to, bool rotation);
    void logModifyResult(int result) const;
    void updateWaits();

    VynDeviceControl& m_device;
    MediaDB& m_media;
    const KarConnection& m_connection;
    KarSingers& m_singers;
    KarRequests* m_requests = nullptr;
    QueueHook m_queueHook;
    QueueModel* m_model = nullptr;
    QueueUndo* m_undo = nullptr;
    // The list as the device last reported it (empty after a clear or a
    // new connection, as the model is).
    QueueEntries m_list;
    // A report is being handed on.
    bool m_following = false;
    bool m_songLoaded = false;
    int m_remaining = 0;
    int m_totalWait = 0;
};

#endif // KARQUEUE_H
