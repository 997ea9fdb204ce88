#ifndef VYN_TESTS_DEVSIMCLIENT_H
#define VYN_TESTS_DEVSIMCLIENT_H

// A plain line client for talking to the simulated device in tests.  It
// never blocks the event loop, so a device running in the same process is
// served while the test waits.

#include <QHostAddress>
#include <QTcpSocket>
#include <QtTest>

class LineClient : public QObject
{
public:
    LineClient()
    {
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
            m_buffer += m_socket.readAll();
            ++m_reads;
            if (!m_buffer.endsWith("\r\n"))
                ++m_partialReads;
        });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] { m_disconnected = true; });
    }

    bool connectTo(const QHostAddress &address, quint16 port = 2202)
    {
        m_socket.connectToHost(address, port);
        return waitUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; },
                         5000);
    }

    // Runs the event loop until the condition holds, waking on every
    // socket event rather than polling.
    template<typename Condition>
    bool waitUntil(Condition condition, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0)
                return false;
            QEventLoop loop;
            QTimer::singleShot(int(left), &loop, &QEventLoop::quit);
            connect(&m_socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
            connect(&m_socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
            connect(&m_socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }

    void send(const QByteArray &line) { m_socket.write(line + "\r\n"); }

    // The next line without its CR LF; false when none arrives in time.
    bool nextLine(QByteArray *line, int timeoutMs = 5000)
    {
        if (!waitUntil([this] { return m_buffer.contains("\r\n"); }, timeoutMs))
            return false;
        const int end = m_buffer.indexOf("\r\n");
        *line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        return true;
    }

    // The next line starting with prefix; lines before it are skipped.
    QByteArray waitFor(const QByteArray &prefix, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        QByteArray line;
        while (nextLine(&line, int(std::max<qint64>(1, timeoutMs - timer.elapsed())))) {
            if (line.startsWith(prefix))
                return line;
        }
        return QByteArray();
    }

    // The command's answer: sends it, then waits for a line with prefix.
    QByteArray ask(const QByteArray &command, const QByteArray &prefix)
    {
        send(command);
        return waitFor(prefix);
    }

    // Exactly n raw bytes (or fewer when the connection ends first).
    QByteArray readRaw(qint64 n, int timeoutMs = 10000)
    {
        waitUntil([this, n] { return m_buffer.size() >= n || m_disconnected; }, timeoutMs);
        const QByteArray out = m_buffer.left(int(n));
        m_buffer.remove(0, out.size());
        return out;
    }

    // Waits a little and tells whether anything more arrived.
    bool quietFor(int ms)
    {
        const int before = m_buffer.size();
        QTest::qWait(ms);
        return m_buffer.size() == before;
    }

    bool waitForDisconnected(int timeoutMs = 5000)
    {
        return waitUntil([this] { return m_disconnected; }, timeoutMs);
    }

    QByteArray &buffer() { return m_buffer; }
    int reads() const { return m_reads; }
    // Reads that ended inside a line.
    int partialReads() const { return m_partialReads; }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
    int m_reads = 0;
    int m_partialReads = 0;
    bool m_disconnected = false;
};

#endif
