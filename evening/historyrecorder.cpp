#include "historyrecorder.h"

#include "historystore.h"
#include "vyndevicecontrol.h"

#include "vynapi.h"

#include <QDebug>

HistoryRecorder::HistoryRecorder(VynDeviceControl *deviceControl, HistoryStore *historyStore, QObject *parent)
    : QObject(parent), device(deviceControl), store(historyStore)
{
    if (!device)
        return;
    connect(device, &VynDeviceControl::playerStateChanged, this, &HistoryRecorder::onPlayerState);
    connect(device, &VynDeviceControl::playerStateLongChanged, this, &HistoryRecorder::onPlayerStateLong);
    connect(device, &VynDeviceControl::connectionStateChanged, this, &HistoryRecorder::onConnectionStateChanged);
}

HistoryRecorder::~HistoryRecorder()
{
    finishCurrent();
}

void HistoryRecorder::onPlayerState(bool nowRunning, int nowPosition, int nowDuration, int num, int nowKey,
                                    int nowTempo, int)
{
    // The same number again with the position back near the start is the
    // song played once more (a queue may hold it twice), not the old play.
    const bool restarted = num == number && rowId && nowPosition + endToleranceSeconds < position;
    if (rowId && (num != number || restarted))
        finishCurrent();
    if (num <= 0)
        return;
    if (!rowId)
        start(num, nowKey, nowTempo);
    if (nowPosition > position || nowDuration > 0) {
        position = std::max(position, nowPosition);
        duration = nowDuration > 0 ? nowDuration : duration;
    }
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
    rowId = store ? store->addPlay(e) : 0;
    // Without a row there is nothing to finish; the failure is logged by
    // the store, and the next song tries again.
    if (!rowId) {
        number = 0;
        return;
    }
    if (awaitingTitle && device)
        device->fetchExtendedSongInfo();
    emit historyChanged();
}

void HistoryRecorder::onPlayerStateLong(int num, const QString &title, const QString &artist)
{
    if (!rowId || !awaitingTitle || num != number || (title.isEmpty() && artist.isEmpty()))
        return;
    awaitingTitle = false;
    if (store->setTitle(rowId, title, artist))
        emit historyChanged();
}

void HistoryRecorder::onConnectionStateChanged()
{
    if (device && device->state() != VYN_STATE_ONLINE)
        finishCurrent();
}

void HistoryRecorder::finishCurrent()
{
    if (!rowId)
        return;
    // After the last report a running song went on playing; a paused one
    // did not.
    const qint64 after = running && sinceReport.isValid() ? sinceReport.elapsed() / 1000 : 0;
    const bool completed = duration > 0 && position + after + endToleranceSeconds >= duration;
    store->finishPlay(rowId, key, tempo, completed);
    rowId = 0;
    number = 0;
    position = 0;
    duration = 0;
    running = false;
    awaitingTitle = false;
    emit historyChanged();
}
