#include "scenereloader.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

SceneReloader::SceneReloader(QQuickView& view)
    : QObject(nullptr)
    , m_view(view)
{ }

void SceneReloader::scheduleReload(int interval)
{
    qDebug() << "scheduleReload: " << interval;
    QTimer::singleShot(interval, this, &SceneReloader::reload);
}

void SceneReloader::reload()
{
    qDebug() << "Scene reload started";
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QElapsedTimer timer;
    timer.start();
    // Without this the engine would hand back the components it compiled
    // before, and edited files would not show.
    m_view.engine()->clearComponentCache();
    m_view.setSource(m_view.source());
    qDebug() << "Scene reload finished."
             << "Took:" << timer.elapsed() / 1000.0 << "sec";
    QGuiApplication::restoreOverrideCursor();
}
