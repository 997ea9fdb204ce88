#ifndef PLAYERSTATUS_H
#define PLAYERSTATUS_H

#include "karplayback.h"

#include <QObject>
#include <QString>

// What the player panel shows, worked out from the device's reports: the
// song's title line, its progress, the sound options, and what the play
// button does now.  The playback part feeds it; the scene only binds to it.
//
// The rules: with no song (idle) the title, progress and options are
// cleared and the play button plays the last song, or the first queued one
// when the queue holds any; while a song plays the button pauses it, while
// it is paused the button resumes it (the device toggles either way) and
// the title blinks.  A song change keeps the state until the device names
// the new state, so that nothing flickers between two reports.
class PlayerStatus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(KarPlayback::PlayerState playerState READ playerState NOTIFY playerStateChanged)
    Q_PROPERTY(int songNumber READ songNumber NOTIFY songChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY songChanged)
    Q_PROPERTY(QString title READ title NOTIFY songChanged)
    Q_PROPERTY(QString titleText READ titleText NOTIFY songChanged)
    Q_PROPERTY(int position READ position NOTIFY positionChanged)
    Q_PROPERTY(int duration READ duration NOTIFY positionChanged)
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY positionChanged)
    Q_PROPERTY(int progressValue READ progressValue NOTIFY positionChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY positionChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY positionChanged)
    Q_PROPERTY(QString keyText READ keyText NOTIFY optionsChanged)
    Q_PROPERTY(QString tempoText READ tempoText NOTIFY optionsChanged)
    Q_PROPERTY(QString melodyText READ melodyText NOTIFY optionsChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY optionsChanged)
    Q_PROPERTY(int key READ key NOTIFY optionsChanged)
    Q_PROPERTY(int tempo READ tempo NOTIFY optionsChanged)
    Q_PROPERTY(int melody READ melody NOTIFY optionsChanged)
    Q_PROPERTY(PlayAction playAction READ playAction NOTIFY playActionChanged)
    Q_PROPERTY(QString playActionText READ playActionText NOTIFY playActionChanged)
    Q_PROPERTY(bool playActionPauses READ playActionPauses NOTIFY playActionChanged)
    Q_PROPERTY(bool playActionEnabled READ playActionEnabled NOTIFY playActionChanged)
    Q_PROPERTY(bool blinking READ blinking NOTIFY playerStateChanged)

public:
    // What pressing the play button does.
    enum PlayAction : int {
        PlayLast = 0,   // nothing loaded, nothing queued: the last song again
        PlayQueued = 1, // nothing loaded: the first queued song
        Pause = 2,
        Resume = 3,
    };
    Q_ENUM(PlayAction)

    explicit PlayerStatus(QObject* parent = nullptr);

    KarPlayback::PlayerState playerState() const { return m_state; }
    int songNumber() const { return m_number; }
    QString artist() const { return m_artist; }
    QString title() const { return m_title; }
    // "Title - Artist", or whichever of the two is known.
    QString titleText() const;
    int position() const { return m_position; }
    // Zero when the device names no length.
    int duration() const { return m_duration; }
    bool progressVisible() const { return m_duration > 0; }
    // The position held within the song: a report past the end fills the
    // bar, never overfills it.
    int progressValue() const;
    // "mm:ss" played and left; empty without a length.
    QString elapsedText() const;
    QString remainingText() const;
    // The option texts, or their names while no song is loaded.
    QString keyText() const;
    QString tempoText() const;
    QString melodyText() const;
    int lineCount() const { return m_lineCount; }
    // The device's values of the options the texts show; 0 with no song.
    int key() const { return m_key; }
    int tempo() const { return m_tempo; }
    int melody() const { return m_melody; }
    PlayAction playAction() const;
    // The button's hint.
    QString playActionText() const;
    bool playActionPauses() const { return playAction() == Pause; }
    // False while there is no device to send the command to.
    bool playActionEnabled() const { return m_connected; }
    bool blinking() const { return m_state == KarPlayback::Paused; }

    // "mm:ss" of a number of seconds; whole hours are dropped, as on a clock
    // face that only shows minutes and seconds.
    static QString minutesSeconds(int seconds);

public slots:
    // A number that names no state (from the scene) counts as idle.
    void setPlayerState(int state);
    void setSong(int number, const QString& artist, const QString& title);
    // In seconds.
    void setPosition(int position, int duration);
    void setOptions(const QString& keyText, const QString& tempoText, const QString& melodyText,
                    int lineCount = 0);
    void setOptionValues(int key, int tempo, int melody);
    void setQueueLength(int rows);
    void setConnected(bool connected);

signals:
    void playerStateChanged();
    void songChanged();
    void positionChanged();
    void optionsChanged();
    void playActionChanged();

private:
    void clearSong();

    KarPlayback::PlayerState m_state = KarPlayback::Idle;
    int m_number = 0;
    QString m_artist;
    QString m_title;
    int m_position = 0;
    int m_duration = 0;
    QString m_keyText;
    QString m_tempoText;
    QString m_melodyText;
    int m_lineCount = 0;
    int m_key = 0;
    int m_tempo = 0;
    int m_melody = 0;
    // False until the device reports the loaded song's options, and again
    // once no song is loaded: the fields then show their names.
    bool m_optionsKnown = false;
    int m_queueLength = 0;
    bool m_connected = true;
};

#endif // PLAYERSTATUS_H
