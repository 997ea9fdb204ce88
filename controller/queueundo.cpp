// The undo and redo steps of the queue: noting the program's edits,
// checking a step against the list of the moment, and the device commands
// that replay it.
#include "queueundo.h"

#include "karconnection.h"
#include "vyndevicecontrol.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcUndo, "vyn.undo")

// Enough to tell a song sung since a step from one removed by other hands.
constexpr size_t PlayedKept = 16;
// How long the device may take to report after a command; a command it
// refused is never reported, and the list is taken as reported after this.
constexpr int SettleMs = 2000;

bool sameExcept(const QueueEntry& a, const QueueEntry& b,
                QueueUndo::Parameter what)
{
    QueueEntry c = b;
    switch (what) {
    case QueueUndo::Key:
        c.key = a.key;
        break;
    case QueueUndo::Tempo:
        c.tempo = a.tempo;
        break;
    case QueueUndo::Melody:
        c.melody = a.melody;
        break;
    case QueueUndo::LineCount:
        c.lineCount = a.lineCount;
        break;
    }
    return a == c;
}

} // namespace

QueueUndo::QueueUndo(VynDeviceControl& device, const KarConnection& connection,
                         QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_connection(connection)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &QueueUndo::onSettled);
    connect(&device, &VynDeviceControl::playerStateChanged, this,
            [this](bool, int, int, int num, int, int, int) { onPlayerStateChanged(num); });
}

QString QueueUndo::undoText() const
{
    if (m_undo.empty())
        return QString();
    switch (m_undo.back().kind) {
    case Adding:
        return tr("Undo adding the song");
    case Removal:
        return tr("Undo removing the song");
    case Moving:
        return tr("Undo moving the song");
    case ParameterChange:
        return tr("Undo the change of the song's parameters");
    case Clearing:
        return tr("Undo clearing the list");
    case RotationPlacement:
        return tr("Undo the rotation's placement");
    }
    return QString();
}

QString QueueUndo::redoText() const
{
    if (m_redo.empty())
        return QString();
    switch (m_redo.back().kind) {
    case Adding:
        return tr("Redo adding the song");
    case Removal:
        return tr("Redo removing the song");
    case Moving:
        return tr("Redo moving the song");
    case ParameterChange:
        return tr("Redo the change of the song's parameters");
    case Clearing:
        return tr("Redo clearing the list");
    case RotationPlacement:
        return tr("Redo the rotation's placement");
    }
    return QString();
}

QString QueueUndo::singerAt(int pos) const
{
    return m_singerAt ? m_singerAt(pos) : QString();
}

void QueueUndo::noteAdd(const QueueEntry& entry, bool priority)
{
    expectReports(1);
    const int pos = priority ? 0 : int(m_list.size());
    record(Adding, QueueEdit::insert(m_list, pos, entry, QString()));
}

void QueueUndo::noteRemove(int pos)
{
    expectReports(1);
    if (pos < 0 || pos >= int(m_list.size()))
        return;
    record(Removal, QueueEdit::remove(m_list, pos, singerAt(pos)));
}

void QueueUndo::noteMove(int from, int to, Kind kind)
{
    // A move to the same row is dropped before it is sent.
    if (from == to)
        return;
    // Walked one row at a time, each move reported.
    expectReports(VynDeviceControl::queueMoveSteps(from, to));
    const int size = int(m_list.size());
    if (from < 0 || from >= size || to < 0 || to >= size)
        return;
    record(kind, QueueEdit::move(m_list, from, to));
}

void QueueUndo::noteModify(int pos, Parameter what, int value)
{
    expectReports(1);
    if (pos < 0 || pos >= int(m_list.size()))
        return;
    QueueEntry changed = m_list[size_t(pos)];
    switch (what) {
    case Key:
        changed.key = value;
        break;
    case Tempo:
        changed.tempo = value;
        break;
    case Melody:
        changed.melody = value;
        break;
    case LineCount:
        changed.lineCount = LineCountOptionFromInt(value);
        break;
    }
    if (changed == m_list[size_t(pos)])
        return;
    const QueueEdit edit = QueueEdit::modify(m_list, pos, changed);
    if (!mergeModify(edit))
        record(ParameterChange, edit);
}

void QueueUndo::noteClear()
{
    expectReports(1);
    if (m_list.empty())
        return;
    QStringList singers;
    for (int i = 0; i < int(m_list.size()); ++i)
        singers.append(singerAt(i));
    record(Clearing, QueueEdit::clear(m_list, singers));
}

// Steps of one value of one entry in a row (the key stepped up three
// times) are one change: undo brings back the value from before the first.
bool QueueUndo::mergeModify(const QueueEdit& edit)
{
    if (m_undo.empty() || !m_redo.empty())
        return false;
    Step& top = m_undo.back();
    if (top.kind != ParameterChange || top.edits.size() != 1)
        return false;
    QueueEdit& last = top.edits.front();
    if (last.pos != edit.pos || last.changed != edit.entry)
        return false;
    const bool oneParameter =
        sameExcept(last.entry, edit.changed, Key) || sameExcept(last.entry, edit.changed, Tempo) ||
        sameExcept(last.entry, edit.changed, Melody) ||
        sameExcept(last.entry, edit.changed, LineCount);
    if (!oneParameter)
        return false;
    edit.apply(m_list);
    last.changed = edit.changed;
    // Back where it started: nothing is left to undo.
    if (last.changed == last.entry)
        m_undo.pop_back();
    emit stepsChanged();
    return true;
}

void QueueUndo::record(Kind kind, const QueueEdit& edit)
{
    edit.apply(m_list);
    m_redo.clear();
    if (m_stepOpen && !m_undo.empty()) {
        Step& top = m_undo.back();
        // A song taken out and queued again at the end is a drag to the end.
        if (top.kind == Removal && kind == Adding)
            top.kind = Moving;
        top.edits.push_back(edit);
    } else {
        m_undo.push_back(Step{kind, {edit}});
        if (m_undo.size() > size_t(Depth))
            m_undo.pop_front();
        m_stepOpen = true;
        // The commands of one gesture are sent before the event loop turns.
        QTimer::singleShot(0, this, [this] { m_stepOpen = false; });
    }
    emit stepsChanged();
}

void QueueUndo::undo()
{
    if (m_undo.empty())
        return;
    if (m_connection.state() != KarConnection::Ok) {
        emit skipped(tr("Cannot undo: the device is not ready"));
        return;
    }
    Step step = m_undo.back();
    m_undo.pop_back();
    // A song added from the window got its singer after the step was
    // noted; a redo brings it back with it.
    if (step.edits.size() == 1 && step.edits.front().kind == QueueEdit::Insert)
        step.edits.front().singers = QStringList{singerAt(step.edits.front().pos)};
    std::vector<QueueEdit> edits;
    for (auto e = step.edits.rbegin(); e != step.edits.rend(); ++e)
        edits.push_back(e->inverse());
    m_stepOpen = false;
    if (play(edits, true))
        m_redo.push_back(step);
    else
        // The steps after this one were made on a list that is not there.
        m_redo.clear();
    emit stepsChanged();
}

void QueueUndo::redo()
{
    if (m_redo.empty())
        return;
    if (m_connection.state() != KarConnection::Ok) {
        emit skipped(tr("Cannot redo: the device is not ready"));
        return;
    }
    const Step step = m_redo.back();
    m_redo.pop_back();
    m_stepOpen = false;
    if (play(step.edits, false))
        m_undo.push_back(step);
    else
        m_redo.clear();
    emit stepsChanged();
}

void QueueUndo::reset()
{
    // The list itself stays: it is the device's, and its next report
    // brings it up to date.
    m_played.clear();
    m_stepOpen = false;
    m_awaited = 0;
    m_settle.stop();
    if (m_undo.empty() && m_redo.empty())
        return;
    m_undo.clear();
    m_redo.clear();
    emit stepsChanged();
}

bool QueueUndo::play(const std::vector<QueueEdit>& edits, bool undoing)
{
    std::vector<QueueEntries> lists{m_list};
    for (const QueueEdit& e : edits) {
        const QueueEdit::Check check = e.check(lists.back());
        if (check != QueueEdit::Fits) {
            const QString text = note(e, check, undoing);
            qCInfo(lcUndo) << text;
            emit skipped(text);
            return false;
        }
        lists.push_back(lists.back());
        e.apply(lists.back());
    }
    for (size_t i = 0; i < edits.size(); ++i)
        send(edits[i], lists[i]);
    m_list = lists.back();
    return true;
}

QString QueueUndo::note(const QueueEdit& failed, QueueEdit::Check check,
                          bool undoing) const
{
    if (check == QueueEdit::Gone) {
        const bool sung = std::find(m_played.begin(), m_played.end(), failed.songNumber()) !=
                          m_played.end();
        if (sung)
            return undoing ? tr("Cannot undo: the song has already been sung")
                           : tr("Cannot redo: the song has already been sung");
        return undoing ? tr("Cannot undo: the song is no longer in the list")
                       : tr("Cannot redo: the song is no longer in the list");
    }
    return undoing ? tr("Cannot undo: the list has changed since")
                   : tr("Cannot redo: the list has changed since");
}

void QueueUndo::send(const QueueEdit& e, const QueueEntries& list)
{
    const auto add = [this](const QueueEntry& p, const QString& singer,
                                bool priority) {
        expectReports(1);
        // The singer waits for the entry before the device can show it.
        if (!singer.isEmpty() && m_restoreSinger)
            m_restoreSinger(p.num, singer);
        m_device.queueSong(p.num, p.key, p.tempo, p.melody, p.lineCount, priority);
    };
    switch (e.kind) {
    case QueueEdit::Insert: {
        // The device queues at either end only; the entry is walked to
        // its row from the end.
        const int end = int(list.size());
        add(e.entry, e.singers.value(0), e.pos == 0);
        if (e.pos != 0 && e.pos != end) {
            expectReports(VynDeviceControl::queueMoveSteps(end, e.pos));
            m_device.queueMove(end, e.pos);
        }
        break;
    }
    case QueueEdit::Delete:
        expectReports(1);
        m_device.queueDelete(e.pos);
        break;
    case QueueEdit::Move:
        expectReports(VynDeviceControl::queueMoveSteps(e.pos, e.to));
        m_device.queueMove(e.pos, e.to);
        break;
    case QueueEdit::Modify:
        if (e.changed.key != e.entry.key) {
            expectReports(1);
            m_device.queueModifyKey(e.pos, e.changed.key);
        }
        if (e.changed.tempo != e.entry.tempo) {
            expectReports(1);
            m_device.queueModifyTempo(e.pos, e.changed.tempo);
        }
        if (e.changed.melody != e.entry.melody) {
            expectReports(1);
            m_device.queueModifyMelody(e.pos, e.changed.melody);
        }
        if (e.changed.lineCount != e.entry.lineCount) {
            expectReports(1);
            m_device.queueModifyLineCount(e.pos, e.changed.lineCount);
        }
        break;
    case QueueEdit::Clear:
        expectReports(1);
        m_device.queueClear();
        break;
    case QueueEdit::Restore: {
        // In order at the end of an empty list; in front of whatever came
        // since otherwise, each put first, the last one first.
        const int n = int(e.entries.size());
        if (list.empty()) {
            for (int i = 0; i < n; ++i)
                add(e.entries[size_t(i)], e.singers.value(i), false);
        } else {
            for (int i = n; i-- > 0;)
                add(e.entries[size_t(i)], e.singers.value(i), true);
        }
        break;
    }
    }
}

void QueueUndo::expectReports(int count)
{
    m_awaited += count;
    m_settle.start();
}

void QueueUndo::followReport(const QueueEntries& list)
{
    m_reported = list;
    if (m_awaited > 0 && --m_awaited > 0)
        return;
    m_settle.stop();
    m_list = list;
}

void QueueUndo::onSettled()
{
    m_awaited = 0;
    m_list = m_reported;
}

void QueueUndo::onPlayerStateChanged(int num)
{
    if (num <= 0 || (!m_played.empty() && m_played.front() == num))
        return;
    m_played.push_front(num);
    if (m_played.size() > PlayedKept)
        m_played.pop_back();
}
