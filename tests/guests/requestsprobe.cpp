// Loaded into the program by the browser test through LD_PRELOAD, never
// linked into it: lets the test read and press the host's Requests section
// while the program runs without a display (QT_QPA_PLATFORM=offscreen),
// where no pointer can click.  One question a line on a local socket at
// $VYN_GUESTS_PROBE, one answer a line:
//   count NAME            how many visible items are named NAME
//   prop NAME N PROPERTY  that property of the N-th of them; "none"
//   click NAME N          emits the N-th one's clicked(): "ok"; "none"
//   grab NAME PATH        saves a picture of the first one: "ok"; "none"
//   grab window PATH      saves a picture of the whole window
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>* found)
{
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        found->append(item);
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        collect(child, name, found);
}

QList<QQuickItem*> itemsNamed(const QString& name, QQuickWindow** window)
{
    QList<QQuickItem*> found;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* w : windows) {
        auto* quick = qobject_cast<QQuickWindow*>(w);
        if (!quick)
            continue;
        *window = quick;
        collect(quick->contentItem(), name, &found);
    }
    return found;
}

QByteArray answer(const QStringList& words)
{
    if (words.size() < 2)
        return "none";
    QQuickWindow* window = nullptr;
    const QList<QQuickItem*> items = itemsNamed(words.at(1), &window);
    if (words.at(0) == QLatin1String("grab") && words.at(1) == QLatin1String("window") &&
        words.size() > 2 && window)
        return window->grabWindow().save(words.at(2)) ? "ok" : "none: not saved";
    const int n = words.size() > 2 ? words.at(2).toInt() : 0;
    const QString& verb = words.at(0);
    if (verb == QLatin1String("count"))
        return QByteArray::number(items.size());
    if (verb == QLatin1String("grab") && !items.isEmpty() && window) {
        QQuickItem* item = items.first();
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QImage whole = window->grabWindow();
        const QImage shot = whole.copy(area.toAlignedRect());
        if (shot.isNull())
            return QStringLiteral("none: nothing drawn in %1x%2 at %3,%4 %5x%6")
                .arg(whole.width())
                .arg(whole.height())
                .arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height())
                .toUtf8();
        return shot.save(words.at(2)) ? "ok" : "none: not saved";
    }
    if (n < 0 || n >= items.size())
        return "none";
    if (verb == QLatin1String("prop") && words.size() > 3)
        return items.at(n)->property(words.at(3).toUtf8().constData()).toString().toUtf8();
    if (verb == QLatin1String("click"))
        return QMetaObject::invokeMethod(items.at(n), "clicked") ? "ok" : "none";
    return "none";
}

void startProbe()
{
    const QString path = qEnvironmentVariable("VYN_GUESTS_PROBE");
    if (path.isEmpty())
        return;
    auto* server = new QLocalServer(QCoreApplication::instance());
    QLocalServer::removeServer(path);
    if (!server->listen(path))
        return;
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        QLocalSocket* socket = server->nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            while (socket->canReadLine()) {
                const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                QByteArray reply = answer(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
                reply.replace('\n', ' ');
                socket->write(reply + '\n');
            }
        });
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
