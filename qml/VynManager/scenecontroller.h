#ifndef SCENECONTROLLER_H
#define SCENECONTROLLER_H

class KarCtrl;
class QQmlContext;

// Publishes the controller to the scene under the names its components
// read: the root as "karctrl", the guests' session as "guests", and the
// catalogue, queue and black list models as "fullModel", "queueModel" and
// "blacklistModel".  The program and the scene's tests both call it, so a
// scene under test reaches the very objects, under the very names, that it
// reaches in the program.
void publishController(QQmlContext* context, KarCtrl& karctrl);

#endif // SCENECONTROLLER_H
