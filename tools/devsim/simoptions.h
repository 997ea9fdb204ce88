#ifndef VYN_DEVSIM_SIMOPTIONS_H
#define VYN_DEVSIM_SIMOPTIONS_H

#include "catgen/catgen.h"

#include <QHostAddress>
#include <QString>

// Everything the command line can change about the simulated device.
struct SimOptions {
    QHostAddress bind{QStringLiteral("127.0.0.1")};
    quint16 discoveryPort = 2201;
    quint16 controlConnectionPort = 2202;
    QString dataDir = QStringLiteral("devsim-data");
    int songs = 30000;
    quint32 seed = 1;
    // How a generated catalogue declares its lyrics table.
    catgen::LyricsTable lyricsTable = catgen::LyricsTable::Plain;

    quint32 protocolVersion = 0x00030005;
    QString model = QStringLiteral("VYN-SIM");
    QString firmwareName = QStringLiteral("devsim");
    int firmwareMajor = 3;
    int firmwareMinor = 4;
    int firmwarePatch = 0;

    double timeScale = 1.0;
    int stateIntervalMs = 1000;
    bool notKaraoke = false;

    QString logFile;
    quint16 controlPort = 0;

    // Faults.  The byte-count faults apply to the next catalogue transfer
    // only (the control interface can arm them again).
    qint64 dropAfterBytes = -1;
    qint64 overrun = 0;
    // Stop sending after this many bytes of the next catalogue transfer and
    // keep the connection open, silent.
    qint64 stallSyncAfter = -1;
    // Accept control connections and never answer anything on them.
    bool muteHandshake = false;
    // Send catalogue transfers in 4 KiB pieces this many ms apart (0: as
    // fast as the socket takes them).
    int syncPaceMs = 0;
    int silentAfterSec = -1;
    bool malformed = false;
    // With malformed: one line this long, once per run (0 for none).
    int hugeLineBytes = 4 * 1024 * 1024;
    bool splitRandom = false;
    quint32 splitSeed = 0;
    int replyDelayMs = 0;
    // Read a "reserve-move" between rows that are not neighbours as a swap
    // of the two rows: the worst reading a device could give it.
    bool swapLongMoves = false;
};

#endif
