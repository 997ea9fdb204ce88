/*
 * Registers four controller classes as uncreatable types and three enumeration namespaces as
 * uncreatable meta-objects, all under "VynManager" 1.0. A QML attempt to create one fails with the
 * reason string given here. The background server's class is exposed under the QML name
 * BGAPlayerServer.
 */
#include "scenetypes.h"

#include "bgaserver.h"
#include "karconnection.h"
#include "karctrl.h"
#include "karplayback.h"
#include "sceneenums.h"

#include <QtQml>

void registerSceneTypes()
{
    const char* const uri = "VynManager";
    const QString madeByProgram =
        QStringLiteral("the program makes the one instance and publishes it");
    const QString enumsOnly = QStringLiteral("enumerations only");
    qmlRegisterUncreatableType<KarCtrl>(uri, 1, 0, "KarCtrl", madeByProgram);
    qmlRegisterUncreatableType<KarConnection>(uri, 1, 0, "KarConnection", enumsOnly);
    qmlRegisterUncreatableType<KarPlayback>(uri, 1, 0, "KarPlayback", enumsOnly);
    qmlRegisterUncreatableType<BGAServer>(uri, 1, 0, "BGAPlayerServer", madeByProgram);
    qmlRegisterUncreatableMetaObject(MediaType::staticMetaObject, uri, 1, 0, "MediaType",
                                     enumsOnly);
    qmlRegisterUncreatableMetaObject(SearchFlag::staticMetaObject, uri, 1, 0, "SearchFlag",
                                     enumsOnly);
    qmlRegisterUncreatableMetaObject(SortBy::staticMetaObject, uri, 1, 0, "SortBy", enumsOnly);
}
