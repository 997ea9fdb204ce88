#ifndef VYN_DEVSIM_SIMDEVICE_H
#define VYN_DEVSIM_SIMDEVICE_H

#include "simbgaplayer.h"
#include "simplayer.h"
#include "simsongparams.h"
#include "simsound.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <functional>

class SimCatalogue;
struct SimOptions;

// The karaoke machine behind the control connection: player, reserve list,
// black list, song counter, top list and sound settings.  It answers one
// command line at a time; what a command changes is announced through
// notify() to every subscribed connection, what it asks for is returned
// to the sender only.
class SimDevice : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxReserve = 99;
    static constexpr int kTopListLength = 20;

    SimDevice(const SimCatalogue &catalogue, const SimOptions &options, QObject *parent = nullptr);

    // The lines for the sender (without line ends).  sender is the peer
    // of the connection the line came on.
    QList<QByteArray> handle(const QByteArray &line, const QHostAddress &sender = QHostAddress());
    void setKaraokeMode(bool on) { m_karaoke = on; }
    void setSwapLongMoves(bool on) { m_swapLongMoves = on; }

    SimPlayer &player() { return m_player; }
    SimBgaPlayer &bga() { return m_bga; }
    QByteArray reserveListLine() const;
    QByteArray topListLine() const;
    QByteArray blackListLine() const;
    QByteArray blackListStateLine() const;
    QByteArray counterLine() const;

signals:
    void notify(const QByteArray &line);

private:
    using Words = QList<QByteArray>;
    using Replies = QList<QByteArray>;
    using Handler = std::function<Replies(const Words &)>;

    void addCommands();
    void addPlayerCommands();
    void addReserveCommands();
    void addBlackListCommands();
    void addSoundCommands();
    void addBgaCommands();
    void add(const char *word, bool karaokeOnly, Handler handler);

    Replies playerPlay(const Words &words);
    Replies playerModify(const Words &words);
    Replies reserveAdd(const Words &words, bool priority);
    Replies reserveModify(const Words &words);
    Replies reserveMove(const Words &words);
    Replies reserveDelete(const Words &words);
    Replies blackListChange(const Words &words, bool add);
    Replies soundValue(const Words &words, bool (SimSound::*setter)(int), const QByteArray &line);
    Replies soundStep(void (SimSound::*step)(int), int direction, bool volume);

    void playNextReserved();
    void seedTopList();
    void onSongFinished(int num);
    bool reservePosition(const QByteArray &word, int *position) const;

    const SimCatalogue &m_catalogue;
    bool m_karaoke;
    // A move across several rows swaps the two rows instead.
    bool m_swapLongMoves;
    SimPlayer m_player;
    SimSound m_sound;
    SimBgaPlayer m_bga;
    // The peer of the command being handled.
    QHostAddress m_sender;
    QVector<SimSongParams> m_reserve;
    QVector<int> m_blackList;
    bool m_blackListEnabled = false;
    QHash<int, int> m_playCounts;
    int m_counter = 0;
    QTimer m_stateTimer;
    QHash<QByteArray, Handler> m_handlers;
    QSet<QByteArray> m_karaokeOnly;
};

#endif
