#include "historyrecorder.h"

#include "historystore.h"
#include "vyndevicecontrol.h"

#include <QDebug>

#include <algorithm>

HistoryRecorder::HistoryRecorder(VynDeviceControl *deviceControl, HistoryStore *historyStore,
                                 QObject *parent)
    : QObject(parent)
    , device(deviceControl)
    , store(historyStore)
{
    if (!device)
        return;
    connect(device, &VynDeviceControl::playerStateChanged, this, &HistoryRecorder::onPlayerState);
    connect(device, &VynDeviceControl::playerStateLongChanged, this,
            &HistoryRecorder::onPlayerStateLong);
    // A lost connection leaves the play open: the device most likely goes
    // on playing while the program reconnects.  The first reports after
    // that tell the same play going on (same song, no step back) from a new
    // one, and onPlayerState ends the old row only then.
}

HistoryRecorder::~HistoryRecorder()
{
    finishCurrent();
}

void HistoryRecorder::onPlayerState(bool nowRunning, int nowPosition, int nowDuration, int num,
                                    int nowKey, int nowTempo, int)
{
    // The same number again with the position back near the start is the
    // song played once more (a queue may hold it twice), not the old play.
    // A song already under way when the program connects is recorded from
    // then on; its start time is when the program first heard of it.
    const bool restarted = num == number && nowPosition + endToleranceSeconds < position;
    if (number && (num != number || restarted))
        finishCurrent();
    if (num <= 0)
        return;
    if (!number)
        start(num, nowKey, nowTempo);
    position = std::max(position, nowPosition);
    if (nowDuration > 0)
        duration = nowDuration;
    key = nowKey;
    tempo = nowTempo;
    running = nowRunning;
    sinceReport.start();
}

void HistoryRecorder::start(int num, int startKey, int startTempo)
{
    number = num;
    position = 0;
    duration = 0;
    key = startKey;
    tempo = startTempo;
    HistoryEntry e;
    e.started = QDateTime::currentDateTimeUtc();
    e.number = num;
    e.key = startKey;
    e.tempo = startTempo;
    awaitingTitle = !(catalogue && catalogue(num, &e.title, &e.artist));
    if (singers)
        e.singer = singers(num);
    // Without a row (the store logged why) the song is still followed, so
    // that its later reports do not try again every second; the next song
    // does.
    rowId = store ? store->addPlay(e) : 0;
    if (!rowId)
        return;
    e.id = rowId;
    current = e;
    if (awaitingTitle && device)
        device->fetchExtendedSongInfo();
    emit playAdded(current);
    emit historyChanged();
}

void HistoryRecorder::onPlayerStateLong(int num, const QString &title, const QString &artist)
{
    if (!rowId || !awaitingTitle || num != number || (title.isEmpty() && artist.isEmpty()))
        return;
    awaitingTitle = false;
    if (store->setTitle(rowId, title, artist)) {
        current.title = title;
        current.artist = artist;
        emit playUpdated(current);
        emit historyChanged();
    }
}

void HistoryRecorder::finishCurrent()
{
    const qint64 finished = rowId;
    // After the last report a running song went on playing; a paused one
    // did not.
    const qint64 after = running && sinceReport.isValid() ? sinceReport.elapsed() / 1000 : 0;
    const bool completed = duration > 0 && position + after + endToleranceSeconds >= duration;
    rowId = 0;
    number = 0;
    position = 0;
    duration = 0;
    running = false;
    awaitingTitle = false;
    if (!finished)
        return;
    if (store->finishPlay(finished, key, tempo, completed)) {
        current.key = key;
        current.tempo = tempo;
        current.completed = completed;
        emit playUpdated(current);
        emit historyChanged();
    }
    emit playFinished(finished);
}
