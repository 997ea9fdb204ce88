#ifndef DEVSIMPROCESS_H
#define DEVSIMPROCESS_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The simulated device run as a child process for a test: started on a
// loopback address, steered through its standard input, stopped with the
// object.
class DevSimProcess
{
public:
    DevSimProcess() = default;
    ~DevSimProcess();
    DevSimProcess(const DevSimProcess &) = delete;
    DevSimProcess &operator=(const DevSimProcess &) = delete;

    // Starts the device on bind with its catalogue in dataDir and waits
    // until it listens.  extra are further command-line options.
    bool start(const QString &program, const QString &bind, const QString &dataDir,
               const QStringList &extra, QString *error);
    // One control command ("send LINE", "drop", ...); true when it says ok.
    bool control(const QByteArray &command);
    void stop();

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
};

#endif // DEVSIMPROCESS_H
