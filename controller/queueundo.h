#ifndef QUEUEUNDO_H
#define QUEUEUNDO_H

// Undo and redo of the queue edits made from this program.  Every
// edit the program sends (adding, removing, moving, changing a song's
// parameters, clearing the list, placing an entry for rotation) is noted
// here as a reversible step; undo sends the device the commands that take
// the step back, redo the ones that make it again.  The device stays the
// authority: a step is checked against the list the device last reported
// (with the program's own edits sent since played on it) before anything is
// sent, and a step the list no longer allows is dropped with a note instead
// of editing the wrong row.  While commands are on their way, the device's
// reports show the list part way through them; those reports are not taken
// for the list until the last one has come, so that a quick series of undos
// is checked against the list the commands will leave.

#include "queueedit.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class KarConnection;
class VynDeviceControl;

class QueueUndo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY stepsChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY stepsChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY stepsChanged)
    Q_PROPERTY(QString redoText READ redoText NOTIFY stepsChanged)

public:
    // What a step did, for the texts of the undo and redo buttons.
    enum Kind {
        Adding,
        Removal,
        Moving,
        ParameterChange,
        Clearing,
        RotationPlacement,
    };
    enum Parameter { Key, Tempo, Melody, LineCount };

    // Steps kept; the oldest go first.
    static constexpr int Depth = 50;

    using SingerLookup = std::function<QString(int pos)>;
    using SingerRestore = std::function<void(int num, const QString& singer)>;

    QueueUndo(VynDeviceControl& device, const KarConnection& connection,
                QObject* parent = nullptr);

    // Who sings the entry at a position, and how to give an entry that
    // comes back its singer again before the device shows it.
    void setSingerLookup(SingerLookup lookup) { m_singerAt = std::move(lookup); }
    void setSingerRestore(SingerRestore restore) { m_restoreSinger = std::move(restore); }

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    QString undoText() const;
    QString redoText() const;

    // The edits the program has just sent.  Positions are those of the
    // list as the device will see it when the command arrives; an edit
    // that names no entry of it is the device's to refuse and is not noted.
    void noteAdd(const QueueEntry& entry, bool priority);
    void noteRemove(int pos);
    void noteMove(int from, int to, Kind kind = Moving);
    void noteModify(int pos, Parameter what, int value);
    void noteClear();
    // A command was sent for which the device will report the list again,
    // and which is not one of the edits above.
    void expectReports(int count);
    // Follows one report of the device's list; the queue part calls it
    // before anyone else sees the report.
    void followReport(const QueueEntries& list);

public slots:
    void undo();
    void redo();
    // Forgets every step (another device, a new connection).
    void reset();

signals:
    void stepsChanged();
    // An undo or redo that the list no longer allows; nothing was sent.
    void skipped(const QString& note);

private:
    struct Step {
        Kind kind = Adding;
        std::vector<QueueEdit> edits;
    };

    void record(Kind kind, const QueueEdit& edit);
    bool mergeModify(const QueueEdit& edit);
    // Checks the edits one after the other on a copy of the list and sends
    // them only when all fit; the note says why not otherwise.
    bool play(const std::vector<QueueEdit>& edits, bool undoing);
    void send(const QueueEdit& edit, const QueueEntries& list);
    QString note(const QueueEdit& failed, QueueEdit::Check check, bool undoing) const;
    QString singerAt(int pos) const;
    void onSettled();
    void onPlayerStateChanged(int num);

    VynDeviceControl& m_device;
    const KarConnection& m_connection;
    SingerLookup m_singerAt;
    SingerRestore m_restoreSinger;
    // The device's last report with the edits sent since played on it.
    QueueEntries m_list;
    QueueEntries m_reported;
    // Reports still to come for the commands sent; the device refuses a
    // command without a report, so the count gives up after a while.
    int m_awaited = 0;
    QTimer m_settle;
    std::deque<Step> m_undo;
    std::vector<Step> m_redo;
    // Songs that started playing lately, most recent first.
    std::deque<int> m_played;
    // Edits sent in one go (a drag is several commands) make one step.
    bool m_stepOpen = false;
};

#endif // QUEUEUNDO_H
