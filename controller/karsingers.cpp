// The singers part: follows the device's reports, stores the list, and
// moves newly added entries to their place in the rotation.
#include "karsingers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QVariantMap>

#include <algorithm>
#include <deque>
#include <set>

namespace {

Q_LOGGING_CATEGORY(lcSingers, "vyn.singers")

constexpr int NextUpCount = 3;

QJsonArray toJson(const std::vector<SingerEntry>& entries)
{
    QJsonArray list;
    for (const SingerEntry& e : entries)
        list.append(QJsonObject{{"num", e.num}, {"singer", e.singer}, {"fixed", e.fixed}});
    return list;
}

// Entries without a usable number are skipped: one bad row costs only itself.
std::vector<SingerEntry> fromJson(const QJsonArray& list)
{
    std::vector<SingerEntry> entries;
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        const int num = o.value("num").toInt(-1);
        if (num < 0)
            continue;
        entries.push_back(
            SingerEntry{num, o.value("singer").toString(), o.value("fixed").toBool(false), false});
    }
    return entries;
}

} // namespace

KarSingers::KarSingers(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
{
    load();
}

QString KarSingers::filePath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath("singers.json");
}

void KarSingers::setRotation(bool on)
{
    if (on == m_rotation)
        return;
    m_rotation = on;
    emit rotationChanged(on);
}

void KarSingers::noteAdded(int num, const QString& singer)
{
    m_queue.addPending(num, singer.trimmed());
    save();
}

void KarSingers::notePlaced(int num, const QString& singer)
{
    m_queue.addPlaced(num, singer.trimmed());
    save();
}

void KarSingers::noteRestored(int num, const QString& singer)
{
    m_queue.addRestored(num, singer.trimmed());
    save();
}

void KarSingers::noteHostMoved(int from, int to)
{
    m_queue.moveByHand(from, to);
    save();
    emit singersChanged();
    emit nextUpChanged();
}

QString KarSingers::singerAt(int pos) const
{
    const auto& entries = m_queue.entries();
    return pos >= 0 && pos < int(entries.size()) ? entries[size_t(pos)].singer : QString();
}

void KarSingers::onQueueReported(const QueueEntries& list)
{
    std::vector<int> numbers;
    numbers.reserve(list.size());
    for (const QueueEntry& p : list)
        numbers.push_back(p.num);
    m_queue.apply(numbers);
    // Songs the program had sent before it stopped are on this list if the
    // device took them; any other pending entry is from an evening gone
    // and must not name tonight's songs.
    if (m_firstReport) {
        m_firstReport = false;
        m_queue.forgetPending();
    }
    save();
    emit singersChanged();
    emit nextUpChanged();

    // New entries are placed in the order they came, all of them now: a
    // placement is walked to its row one move at a time, and the device
    // reports the rows in between, which must not be taken for a list to
    // place from.  So each placement is made here at once, and the next
    // entry's place worked out on the list the moves will leave.
    if (!m_rotation || !m_mover) {
        m_queue.clearUnplaced();
        return;
    }
    bool moved = false;
    for (int pos = m_queue.firstUnplaced(); pos >= 0; pos = m_queue.firstUnplaced()) {
        m_queue.markPlaced(pos);
        const int target = rotationTarget(m_queue.entries(), pos);
        if (target != pos) {
            m_mover(pos, target);
            m_queue.moveForRotation(pos, target);
            moved = true;
        }
    }
    if (moved) {
        save();
        emit singersChanged();
    }
}

QVariantList KarSingers::nextUp() const
{
    QVariantList result;
    std::set<QString> seen;
    const auto& entries = m_queue.entries();
    for (int row = 0; row < int(entries.size()); ++row) {
        const QString& singer = entries[size_t(row)].singer;
        if (singer.isEmpty() || !seen.insert(singer).second)
            continue;
        const int wait = m_waitBefore ? m_waitBefore(row) : 0;
        result.append(QVariantMap{{"singer", singer}, {"wait", wait}});
        if (result.size() == NextUpCount)
            break;
    }
    return result;
}

void KarSingers::load()
{
    const QString path = filePath();
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSingers) << "cannot read" << path << file.errorString();
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcSingers) << "ignoring damaged" << path << error.errorString();
        return;
    }
    const QJsonObject root = doc.object();
    m_queue.setEntries(fromJson(root.value("entries").toArray()));
    const std::vector<SingerEntry> pending = fromJson(root.value("pending").toArray());
    m_queue.setPending(std::deque<SingerEntry>(pending.begin(), pending.end()));
}

void KarSingers::save() const
{
    const QString path = filePath();
    if (path.isEmpty())
        return;
    const auto& pending = m_queue.pending();
    const QJsonObject root{
        {"entries", toJson(m_queue.entries())},
        {"pending", toJson(std::vector<SingerEntry>(pending.begin(), pending.end()))}};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        qCWarning(lcSingers) << "cannot write" << path << file.errorString();
}
