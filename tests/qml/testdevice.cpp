/*
 * Gives QML cases a view of the simulated device and of the controller that talks to it. A case
 * takes mark(), the count of lines the simulator has received, and later asks for what came after
 * it. sentSince() first makes the controller ask for the song counter and waits for that question,
 * so every line sent before it has arrived. reset() drives the player, queue and black list back
 * to empty. offerDevices() hands the controller a list of devices to choose from.
 */
#include "testdevice.h"

#include "devicechoice.h"
#include "devsimprocess.h"
#include "karblacklist.h"
#include "karctrl.h"
#include "karplayback.h"
#include "karqueue.h"
#include "queuemodel.h"
#include "queueundo.h"
#include "songmodel.h"
#include "vyndevicecontrol.h"

#include <QtTest>

#include <algorithm>

namespace {

QVariantList catalogueSongs(const KarCtrl& ctrl)
{
    // Sorted ascending, so the last entries are the highest song numbers.
    std::vector<int> numbers = ctrl.songModel()->songNumbers();
    std::sort(numbers.begin(), numbers.end());
    QVariantList songs;
    for (int n : numbers)
        songs.append(n);
    return songs;
}

} // namespace

TestDevice::TestDevice(DevSimProcess& sim, KarCtrl& ctrl, const QString& address,
                       const QString& markup, QObject* parent)
    : QObject(parent)
    , m_sim(sim)
    , m_ctrl(ctrl)
    , m_address(address)
    , m_songs(catalogueSongs(ctrl))
    , m_markup(markup)
{ }

void TestDevice::setSpecialSongs(const std::vector<int>& longSongs,
                                 const std::vector<int>& markupSongs)
{
    m_longSongs.clear();
    m_markupSongs.clear();
    for (int n : longSongs)
        m_longSongs.append(n);
    for (int n : markupSongs)
        m_markupSongs.append(n);
}

int TestDevice::mark() const
{
    return m_sim.receivedLines().size();
}

QStringList TestDevice::linesSince(int mark) const
{
    QStringList lines = m_sim.receivedLinesFrom(mark);
    lines.removeAll(QStringLiteral("player-state"));
    return lines;
}

QStringList TestDevice::sentSince(int mark) const
{
    // The count is taken before the question is sent, so a counter line received earlier cannot
    // satisfy the wait.
    const int before = this->mark();
    m_ctrl.device()->querySongCounter();
    if (!m_sim.waitForLine(QStringLiteral("counter"), before))
        return {QStringLiteral("(the controller's question did not arrive)")};
    QStringList lines = linesSince(mark);
    const int question = lines.lastIndexOf(QStringLiteral("counter"));
    // Cutting at the last counter line drops the question just asked and anything received after
    // it.
    return lines.mid(0, question);
}

bool TestDevice::waitForLine(const QString& prefix, int mark, int timeoutMs) const
{
    return m_sim.waitForLine(prefix, mark, timeoutMs);
}

bool TestDevice::send(const QString& line)
{
    return m_sim.control("send " + line.toUtf8());
}

bool TestDevice::control(const QString& command)
{
    return m_sim.control(command.toUtf8());
}

bool TestDevice::reset(int timeoutMs)
{
    KarPlayback& playback = *m_ctrl.playback();
    KarQueue& queue = *m_ctrl.queue();
    KarBlackList& blackList = *m_ctrl.blackList();
    const auto playerIdle = [&] { return playback.playerState() == KarPlayback::Idle; };
    const auto queueEmpty = [&] { return m_ctrl.queueModel()->rowCount() == 0; };
    const auto blackListEmpty = [&] { return m_ctrl.blackListModel()->rowCount() == 0; };
    // Asked again every two seconds while anything is left: just after a
    // reconnect the lists here stay empty until the device's own arrive,
    // so what looked done at the first look may not be.
    const auto settled = [&] {
        return playerIdle() && queueEmpty() && blackListEmpty() && !blackList.enabled();
    };
    QElapsedTimer clock;
    clock.start();
    do {
        if (!playerIdle())
            playback.stop();
        if (!queueEmpty())
            queue.clear();
        if (!blackListEmpty())
            blackList.clear();
        if (blackList.enabled())
            blackList.setEnabled(false);
        // Each look lasts at least one millisecond and at most two seconds: with 10000 ms given
        // and 9500 spent, the last look waits 500 ms.
        const int left = qMax(1, int(timeoutMs - clock.elapsed()));
        if (QTest::qWaitFor(settled, qMin(left, 2000)))
            break;
    } while (clock.elapsed() < timeoutMs);
    // Runs whether or not the device settled, so the undo history starts empty either way.
    m_ctrl.queueUndo()->reset();
    if (!settled()) {
        qWarning("The device did not settle: player %s, %d queued, %d black-listed, black list %s",
                 playerIdle() ? "idle" : "busy", m_ctrl.queueModel()->rowCount(),
                 m_ctrl.blackListModel()->rowCount(), blackList.enabled() ? "on" : "off");
        return false;
    }
    return true;
}

bool TestDevice::offerDevices(const QVariantList& rows)
{
    DiscoveredDevices devices;
    for (const QVariant& row : rows) {
        const QVariantMap fields = row.toMap();
        const QString address = fields.value(QStringLiteral("address")).toString();
        // A row without an address refuses the whole list, and the controller's devices stay as
        // they were.
        if (address.isEmpty())
            return false;
        devices.push_back({fields.value(QStringLiteral("name")).toString(), address});
    }
    m_ctrl.devices()->setDevices(devices);
    return true;
}
