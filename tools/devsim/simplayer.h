#ifndef VYN_DEVSIM_SIMPLAYER_H
#define VYN_DEVSIM_SIMPLAYER_H

#include "simsongparams.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class SimCatalogue;

// The device's player: one song at a time, running or paused, lasting its
// catalogue duration scaled by the time scale (positions and durations are
// reported in song seconds).
class SimPlayer : public QObject
{
    Q_OBJECT

public:
    enum State {
        Stopped,
        Running,
        Paused
    };

    SimPlayer(const SimCatalogue &catalogue, double timeScale, QObject *parent = nullptr);

    // Starts the song at once; false (and nothing changes) for a song the
    // device does not have.
    bool play(const SimSongParams &params);
    void togglePause();
    void resume();
    void stop();
    // Takes key, tempo and melody of the playing song from values, each
    // kept within its range.  Nothing happens while stopped.
    void adjust(const SimSongParams &values);

    State state() const { return m_state; }
    const SimSongParams &current() const { return m_current; }
    int position() const;
    int duration() const { return m_duration; }

    QByteArray stateWord() const;
    // "player-state running 12 1 -2 3 _ 65 240"
    QByteArray stateLine() const;
    // TAB-separated: keyword, state, number, artist, title, duration, position.
    QByteArray stateLongLine() const;

signals:
    void changed();
    // The song played to its end; the player is stopped now.
    void finished(int num);

private:
    void onEnd();
    qint64 playedWallMs() const;
    qint64 wallDurationMs() const;

    const SimCatalogue &m_catalogue;
    double m_timeScale;
    State m_state = Stopped;
    SimSongParams m_current;
    int m_duration = 0;
    qint64 m_playedBeforeResumeMs = 0;
    QElapsedTimer m_sinceResume;
    QTimer m_endTimer;
};

#endif
