/*
 * Follows the program's windows on an X display from outside, polling every 50 ms through short
 * xdotool and xprop child processes. Each poll lists the visible windows with the program's
 * instance name and sorts new ones into message boxes or the main window. It also counts each time
 * any known box goes from hidden to shown. Once the main window is found, a long-running xprop
 * -spy process streams its title changes, which readTitles splits into timed lines. start() sets
 * the clock that all times count from; stop() ends polling, drains the spy's last output and drops
 * it.
 */
#include "windowwatch.h"

#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

// The program's windows carry its executable name as their instance name.
const QString InstanceName = QStringLiteral("vynmanager");

} // namespace

WindowWatch::WindowWatch(const QString& display, QObject* parent)
    : QObject(parent)
    , m_display(display)
{
    // A box that is shown and hidden again between two polls is never seen, so it is not counted.
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &WindowWatch::poll);
}

WindowWatch::~WindowWatch()
{
    stop();
}

void WindowWatch::start()
{
    m_clock.start();
    m_timer.start();
}

void WindowWatch::stop()
{
    m_timer.stop();
    if (m_spy) {
        m_spy->kill();
        m_spy->waitForFinished(1000);
        // Read before the reset so that titles printed just before the kill are still recorded.
        readTitles();
        m_spy.reset();
    }
}

QStringList WindowWatch::titleTexts() const
{
    QStringList texts;
    for (const Title& t : m_titles)
        texts << t.text;
    return texts;
}

qint64 WindowWatch::titleSeenAt(const QString& pattern, qint64 fromMs) const
{
    // The pattern must match the whole title, so "Ready" does not match "Ready (Playing)".
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    for (const Title& t : m_titles) {
        if (t.ms >= fromMs && re.match(t.text).hasMatch())
            return t.ms;
    }
    return -1;
}

QStringList WindowWatch::run(const QStringList& args) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(env);
    process.start(args.first(), args.mid(1));
    // A tool that hangs past five seconds is killed and gives an empty list, which poll treats as
    // no visible windows this round; args must not be empty.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void WindowWatch::poll()
{
    readTitles();
    // Only mapped windows: a closed box stays in the tree, unmapped.
    const QStringList visible =
        run({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--classname"), InstanceName});
    for (const QString& window : visible) {
        // Each window is sorted once, so xprop runs only for windows not seen before.
        if (m_known.contains(window))
            continue;
        const QString props =
            run({QStringLiteral("xprop"), QStringLiteral("-id"), window,
                 QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("_NET_WM_NAME")})
                .join(QLatin1Char('\n'));
        if (props.contains(QLatin1String("_NET_WM_WINDOW_TYPE_DIALOG"))) {
            m_known.insert(window);
            m_dialogs.insert(window);
        } else if (m_main.isEmpty() &&
                   props.contains(QLatin1String("_NET_WM_NAME(UTF8_STRING) = \"VYN Manager v."))) {
            m_known.insert(window);
            watchTitle(window);
        }
        // Anything else (a popup of the scene) is looked at again later.
    }
    bool box = false;
    for (const QString& window : visible)
        box = box || m_dialogs.contains(window);
    // Only the hidden-to-shown edge counts: a box visible over three polls adds one.
    if (box && !m_boxVisible) {
        ++m_boxesShown;
        if (m_firstBoxMs < 0)
            m_firstBoxMs = m_clock.elapsed();
    }
    m_boxVisible = box;
}

void WindowWatch::watchTitle(const QString& window)
{
    m_main = window;
    m_spy = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    m_spy->setProcessEnvironment(env);
    connect(m_spy.get(), &QProcess::readyReadStandardOutput, this, &WindowWatch::readTitles);
    m_spy->start(QStringLiteral("xprop"), {QStringLiteral("-spy"), QStringLiteral("-id"), window,
                                           QStringLiteral("_NET_WM_NAME")});
}

void WindowWatch::readTitles()
{
    if (!m_spy)
        return;
    // A line cut off mid-read stays in the buffer until its newline arrives.
    m_spyBuffer += m_spy->readAllStandardOutput();
    static const QRegularExpression line(
        QStringLiteral("^_NET_WM_NAME\\(UTF8_STRING\\) = \"(.*)\"$"));
    int end;
    while ((end = m_spyBuffer.indexOf('\n')) >= 0) {
        const QString text = QString::fromUtf8(m_spyBuffer.left(end));
        m_spyBuffer.remove(0, end + 1);
        const QRegularExpressionMatch m = line.match(text);
        // A title equal to the last recorded one is dropped, so each change appears once.
        if (m.hasMatch() && m.captured(1) != title())
            m_titles.append({m_clock.elapsed(), m.captured(1)});
    }
}
