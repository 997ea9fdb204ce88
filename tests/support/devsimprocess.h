#ifndef DEVSIMPROCESS_H
#define DEVSIMPROCESS_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The simulated device run as a child process for a test: started on a
// loopback address, steered through its standard input, stopped with the
// object.  With a log file set, the lines it received can be read back.
class DevSimProcess
{
public:
    DevSimProcess() = default;
    ~DevSimProcess();
    DevSimProcess(const DevSimProcess &) = delete;
    DevSimProcess &operator=(const DevSimProcess &) = delete;

    // The device records every line it receives in path ("--log"); call
    // before start.  An old file there is removed at start.
    void setLogPath(const QString &path);

    // Starts the device on bind with its catalogue in dataDir and waits
    // until it listens.  extra are further command-line options; error, when
    // given, says why it did not start.
    bool start(const QString &program, const QString &bind, const QString &dataDir,
               const QStringList &extra = {}, QString *error = nullptr);
    // One control command ("send LINE", "drop", ...); true when it says ok.
    bool control(const QByteArray &command);
    void stop();

    // Every line the device received so far, without time stamps.
    QStringList receivedLines() const;
    // Lines received from the index from on.
    QStringList receivedLinesFrom(int from) const;
    // Waits, serving events, until a received line (from index from on)
    // starts with prefix.
    bool waitForLine(const QString &prefix, int from = 0, int timeoutMs = 10000) const;

private:
    // Dies with the test: a test that aborts must not leave a device
    // listening, nor hold the test runner's output open.
    class ChildProcess : public QProcess
    {
    protected:
        void setupChildProcess() override;
    };

    bool readLine(QByteArray *line, int timeoutMs);

    ChildProcess process;
    QString logPath;
};

// Has program (vyn-devsim) write a catalogue of songs songs into dir;
// true on success.
bool generateCatalogue(const QString &program, const QString &dir, int songs, int seed);

#endif // DEVSIMPROCESS_H
