#include "scenecontroller.h"

#include "guestsession.h"
#include "karctrl.h"
#include "reservelistmodel.h"
#include "songmodel.h"

#include <QQmlContext>

void publishController(QQmlContext* context, KarCtrl& karctrl)
{
    context->setContextProperty(QStringLiteral("karctrl"), &karctrl);
    context->setContextProperty(QStringLiteral("guests"), karctrl.guests());
    context->setContextProperty(QStringLiteral("fullModel"), karctrl.songModel());
    context->setContextProperty(QStringLiteral("reservModel"), karctrl.reserveModel());
    context->setContextProperty(QStringLiteral("blacklistModel"), karctrl.blackListModel());
}
