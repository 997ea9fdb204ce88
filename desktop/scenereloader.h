#ifndef SCENERELOADER_H
#define SCENERELOADER_H

#include <QObject>

class QQuickView;

// Development aid: reloads the scene of a view from its source, so that
// edited QML files show without restarting the program.  The program does
// not publish one; a build that wants hot reloading publishes it as
// "reloader" together with "hotReloadEnabled" true.
class SceneReloader : public QObject
{
    Q_OBJECT
public:
    explicit SceneReloader(QQuickView& view);

    Q_INVOKABLE void scheduleReload(int interval);

public slots:
    void reload();

private:
    QQuickView& m_view;
};

#endif // SCENERELOADER_H
