/*
 * Lets only one copy of the program run. The constructor either attaches to the key's segment,
 * which marks this copy as a later one, or creates a one-byte segment and polls it every
 * PollInterval milliseconds. A later copy writes text with sendMessage(), and the first one reads
 * it in checkForMessage(), emits messageAvailable() and resets the flag byte.
 * setActivationWindow() can tie that signal to raising the window. The same object also centres,
 * measures and sets the cursor of that window, and a centred geometry is stored in the settings
 * when settings were given.
 */
#include "singleapplication.h"

#include "instancelock.h"
#include "karsettings.h"
#include "settingskeys.h"

#include <QCursor>
#include <QDebug>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace {

const char NoMessage = '0';
const char MessageWaiting = '1';

} // namespace

SingleApplication::SingleApplication(int& argc, char** argv, const QString& key)
    : QApplication(argc, argv)
{
    m_sharedMemory.setKey(key);
    // The system names a segment after the inode number of a key file in the
    // temporary folder, so a segment left behind by a copy that crashed, or
    // by another program whose key file had the same number, can stand in
    // the way of create().  Removing it needs the key file, which the failed
    // create() leaves in place: hence another round.
    for (int round = 0; round < 3; ++round) {
        removeAbandonedSegment(key);
        if (m_sharedMemory.attach(QSharedMemory::ReadWrite)) {
            // Finding a segment under the key means another copy owns it. This object then only
            // sends messages and starts no poll timer.
            m_running = true;
            return;
        }
        // One byte is enough for the flag that this copy polls.
        if (m_sharedMemory.create(1, QSharedMemory::ReadWrite)) {
            writeSegment(QByteArray(1, NoMessage));
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, &SingleApplication::checkForMessage);
            timer->start(PollInterval);
            return;
        }
        // Only AlreadyExists, the case a leftover segment causes, is worth another round. Any
        // other failure ends the loop, and the copy runs without a segment.
        if (m_sharedMemory.error() != QSharedMemory::AlreadyExists)
            break;
    }
    qDebug() << "Unable to create single instance.";
}

void SingleApplication::removeAbandonedSegment(const QString& key)
{
    InstanceLock::removeAbandoned(key);
}

bool SingleApplication::isRunning() const
{
    return m_running;
}

void SingleApplication::writeSegment(const QByteArray& content)
{
    m_sharedMemory.lock();
    // Content longer than the segment is cut to fit. Shorter content overwrites only its own
    // bytes: the one-byte reset leaves any older text behind the flag.
    const int size = std::min(m_sharedMemory.size(), content.size());
    std::memcpy(m_sharedMemory.data(), content.constData(), size_t(size));
    m_sharedMemory.unlock();
}

bool SingleApplication::sendMessage(const QString& text)
{
    if (!m_running)
        return false;
    // The flag byte comes first, then the UTF-8 text and a terminating zero. For example, "hi"
    // becomes the four bytes '1', 'h', 'i', 0.
    QByteArray content(1, MessageWaiting);
    content += text.toUtf8();
    content += '\0';
    writeSegment(content);
    return true;
}

bool SingleApplication::checkForMessage()
{
    m_sharedMemory.lock();
    // The bytes are copied out under the lock, so the signal below is emitted with the segment
    // unlocked.
    const QByteArray content(static_cast<const char*>(m_sharedMemory.constData()),
                             m_sharedMemory.size());
    m_sharedMemory.unlock();
    if (content.isEmpty() || content.at(0) == NoMessage)
        return false;
    // The text ends at the first zero byte, or with the segment.
    const QByteArray body = content.mid(1);
    const int end = body.indexOf('\0');
    emit messageAvailable(QString::fromUtf8(end < 0 ? body : body.left(end)));
    // Resetting the flag makes later polls report nothing until a new message is written.
    writeSegment(QByteArray(1, NoMessage));
    return true;
}

void SingleApplication::setSettings(KarSettings* settings)
{
    m_settings = settings;
}

void SingleApplication::setActivationWindow(QWindow* window, bool activateOnMessage)
{
    m_window = window;
    if (activateOnMessage)
        connect(this, &SingleApplication::messageAvailable, this,
                &SingleApplication::activateWindow, Qt::UniqueConnection);
    else
        disconnect(this, &SingleApplication::messageAvailable, this,
                   &SingleApplication::activateWindow);
}

QWindow* SingleApplication::activationWindow() const
{
    return m_window;
}

void SingleApplication::activateWindow()
{
    if (!m_window)
        return;
    // Only the minimised bit is cleared, so a maximised or full-screen window comes back in that
    // state.
    m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->requestActivate();
}

bool SingleApplication::isMaximized()
{
    if (!m_window)
        return false;
    // The window counts as maximised only when its geometry equals the primary screen's available
    // area exactly.
    return m_window->geometry() == QGuiApplication::primaryScreen()->availableGeometry();
}

void SingleApplication::centerWindow()
{
    if (!m_window)
        return;
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Sets a 1000 by 560 window around the area's centre. For example, a centre of (960, 520)
    // gives a top-left corner of (460, 240).
    m_window->setGeometry(centre.x() - 500, centre.y() - 280, 1000, 560);
    if (m_settings)
        m_settings->setValue(QString::fromLatin1(SettingsKey::Geometry), m_window->geometry());
}

void SingleApplication::setCursorShape(int shape)
{
    // The int is cast straight to Qt::CursorShape, so callers pass the enum's numeric value.
    if (m_window)
        m_window->setCursor(QCursor(static_cast<Qt::CursorShape>(shape)));
}
