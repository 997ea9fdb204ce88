#ifndef HISTORYRECORDER_H
#define HISTORYRECORDER_H

#include "historyentry.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class HistoryStore;
class VynDeviceControl;

// Writes every song the device plays into the history while the program is
// connected.  It listens to the player reports alone, so songs started from
// another remote or from the device's own queue are recorded as well as
// ours.  A play's row is written when the song starts (nothing is lost if
// the program dies mid-song) and completed when it ends.  A connection lost
// mid-song leaves the row open: when the device is back and still plays the
// same song, the row goes on; anything else ends it, judged by how far it
// got.
class HistoryRecorder : public QObject
{
    Q_OBJECT
public:
    // Title and artist of a catalogue song; false when the catalogue lacks it.
    using CatalogueLookup = std::function<bool(int number, QString *title, QString *artist)>;
    // Who sings a song that has just started; empty when nobody is known.
    using SingerResolver = std::function<QString(int number)>;

    // A song counts as played to the end when its last known position came
    // within this many seconds of its length: reports arrive about once a
    // second and the device may round the length.
    static constexpr int endToleranceSeconds = 3;

    HistoryRecorder(VynDeviceControl *device, HistoryStore *store, QObject *parent = nullptr);
    ~HistoryRecorder() override;

    void setCatalogueLookup(CatalogueLookup lookup) { catalogue = std::move(lookup); }
    void setSingerResolver(SingerResolver resolver) { singers = std::move(resolver); }

    // Closes the play under way, judged by how far it got.  Call this before
    // the program leaves the device for good (at exit): a connection lost
    // on its own leaves the play open until the device's next reports.
    void finishCurrent();

public slots:
    void onPlayerState(bool running, int position, int duration, int num, int key, int tempo,
                       int melody);
    void onPlayerStateLong(int num, const QString &title, const QString &artist);

signals:
    // A row was added or completed.
    void historyChanged();
    // A play began: its row as written, with its id.
    void playAdded(const HistoryEntry &entry);
    // The row of a play got its title or its end; the whole row as it now is.
    void playUpdated(const HistoryEntry &entry);
    // The play of row `id` ended (played through, stopped or skipped).
    void playFinished(qint64 id);

private:
    void start(int num, int key, int tempo);

    VynDeviceControl *device;
    HistoryStore *store;
    CatalogueLookup catalogue;
    SingerResolver singers;

    // The play under way, as its row stands.
    HistoryEntry current;
    qint64 rowId = 0;
    int number = 0;
    int position = 0;
    int duration = 0;
    int key = 0;
    int tempo = 0;
    bool running = false;
    // Wall time since the last report, to guess how far a song got after it.
    QElapsedTimer sinceReport;
    // A song missing from the catalogue waits for the device to name it.
    bool awaitingTitle = false;
};

#endif // HISTORYRECORDER_H
