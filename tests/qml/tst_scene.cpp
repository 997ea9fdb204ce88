#include "sceneresources.h"
#include "scenetestsetup.h"

#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

// The settings dialog is a widget, so the tests run under QApplication.
// The scene is drawn in software: test machines often have no OpenGL.
int main(int argc, char **argv)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    initSceneResources();
    SceneTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "scene", QUICK_TEST_SOURCE_DIR, &setup);
}
