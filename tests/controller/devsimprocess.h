#ifndef DEVSIMPROCESS_H
#define DEVSIMPROCESS_H

#include <QProcess>
#include <QString>
#include <QStringList>

// The simulated device as a child process, bound to one loopback address,
// with its received lines logged to a file the test can read.
class DevSimProcess
{
public:
    DevSimProcess() = default;
    ~DevSimProcess();
    DevSimProcess(const DevSimProcess&) = delete;
    DevSimProcess& operator=(const DevSimProcess&) = delete;

    // Starts vyn-devsim on address (127.0.0.x) serving the catalogue of
    // dataDir and waits until it listens.
    bool start(const QString& address, const QString& dataDir, const QString& logPath,
               const QStringList& extra = {});
    // A control command on the device's standard input ("drop", "send ...").
    void command(const QByteArray& line);
    void stop();

    // Every line the device received so far, without time stamps.
    QStringList receivedLines() const;
    // Lines received from the index `from` on.
    QStringList receivedLinesFrom(int from) const;
    // Waits until a received line (from index `from` on) starts with prefix.
    bool waitForLine(const QString& prefix, int from = 0, int timeout = 10000) const;

    QString stdoutText() const;

private:
    QProcess m_process;
    QString m_logPath;
};

// Writes the catalogue of `songs` songs into dir, once; true on success.
bool generateCatalogue(const QString& dir, int songs, int seed);

#endif // DEVSIMPROCESS_H
