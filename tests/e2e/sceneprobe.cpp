// Loaded into the program by the end-to-end tests through LD_PRELOAD, never
// linked into it: answers questions about the scene's named items on a
// local socket, so that a test can point, click and drag where a user
// would, with real pointer events through the X server.
//
// One question a line, one answer a line:
//   find NAME N          "X Y W H": the N-th shown item named NAME, in
//                        screen coordinates; "none"
//   count NAME           how many items named NAME are shown
//   prop NAME N PROPERTY the item's property as text; "none".  The property
//                        may be a path through objects: "item.num"
// A name may be a path, "queue/keyField": an item named keyField inside an
// item named reserv.  Items of one name are numbered top to bottom, then
// left to right.  An
// item is shown when it is visible and its centre lies inside the window
// and inside every clipping item above it (rows scrolled out of a list are
// not shown).
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <algorithm>

namespace {

bool shown(const QQuickItem* item, const QQuickWindow* window)
{
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(0, 0, window->width(), window->height()).contains(centre))
        return false;
    for (const QQuickItem* above = item->parentItem(); above; above = above->parentItem()) {
        if (!above->clip())
            continue;
        const QRectF area = above->mapRectToScene(QRectF(0, 0, above->width(), above->height()));
        if (!area.contains(centre))
            return false;
    }
    return true;
}

void collect(QQuickItem* item, const QString& name, const QQuickWindow* window,
             QList<QQuickItem*>* found)
{
    if (item->objectName() == name && shown(item, window))
        found->append(item);
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        collect(child, name, window, found);
}

// Whether the item sits inside items of the path's names, outermost first.
bool insidePath(const QQuickItem* item, QStringList path)
{
    for (const QQuickItem* above = item->parentItem(); above && !path.isEmpty();
         above = above->parentItem()) {
        if (above->objectName() == path.last())
            path.removeLast();
    }
    return path.isEmpty();
}

QList<QQuickItem*> itemsNamed(const QString& name)
{
    QStringList path = name.split(QLatin1Char('/'));
    const QString last = path.takeLast();
    QList<QQuickItem*> found;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->isVisible())
            collect(quick->contentItem(), last, quick, &found);
    }
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&path](QQuickItem* item) { return !insidePath(item, path); }),
                found.end());
    std::stable_sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        const QPointF pa = a->mapToGlobal(QPointF(0, 0));
        const QPointF pb = b->mapToGlobal(QPointF(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

QVariant propertyPath(const QObject* object, const QByteArray& path)
{
    QVariant value;
    const QList<QByteArray> names = path.split('.');
    for (const QByteArray& name : names) {
        if (!object)
            return QVariant();
        value = object->property(name.constData());
        object = value.value<QObject*>();
    }
    return value;
}

QByteArray answer(const QList<QByteArray>& words)
{
    const QByteArray verb = words.value(0);
    const QString name = QString::fromUtf8(words.value(1));
    const QList<QQuickItem*> items = itemsNamed(name);
    if (verb == "count")
        return QByteArray::number(items.size());
    QQuickItem* item = items.value(words.value(2).toInt());
    if (!item)
        return "none";
    if (verb == "find") {
        const QPointF at = item->mapToGlobal(QPointF(0, 0));
        return QByteArray::number(qRound(at.x())) + ' ' + QByteArray::number(qRound(at.y())) + ' ' +
               QByteArray::number(qRound(item->width())) + ' ' +
               QByteArray::number(qRound(item->height()));
    }
    if (verb == "prop") {
        const QVariant value = propertyPath(item, words.value(3));
        return value.isValid() ? value.toString().toUtf8().replace('\n', ' ') : QByteArray("none");
    }
    return "none";
}

void serve(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        const QList<QByteArray> words = socket->readLine().trimmed().split(' ');
        socket->write(answer(words) + '\n');
    }
}

void startProbe()
{
    // Whatever the program starts (the sanitizers' symbolizer above all)
    // runs without the probe.
    qunsetenv("LD_PRELOAD");
    const QString path = qEnvironmentVariable("VYN_SCENE_PROBE");
    if (path.isEmpty())
        return;
    auto* server = new QLocalServer(QCoreApplication::instance());
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        qWarning("scene probe: cannot listen on %s", qPrintable(path));
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { serve(socket); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
