/*
 * Sets five context properties on the given context: the controller itself, and four objects read
 * from it once, at call time. The controller is published by address, so it must outlive the
 * scene's use of it.
 */
#include "scenecontroller.h"

#include "guestsession.h"
#include "karctrl.h"
#include "queuemodel.h"
#include "songmodel.h"

#include <QQmlContext>

void publishController(QQmlContext* context, KarCtrl& karctrl)
{
    context->setContextProperty(QStringLiteral("karctrl"), &karctrl);
    context->setContextProperty(QStringLiteral("guests"), karctrl.guests());
    context->setContextProperty(QStringLiteral("fullModel"), karctrl.songModel());
    context->setContextProperty(QStringLiteral("queueModel"), karctrl.queueModel());
    context->setContextProperty(QStringLiteral("blacklistModel"), karctrl.blackListModel());
}
