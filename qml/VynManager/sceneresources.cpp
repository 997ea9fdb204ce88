// Q_INIT_RESOURCE must be used outside any namespace.
#include "sceneresources.h"

#include <QtGlobal>

void initSceneResources()
{
    Q_INIT_RESOURCE(VynManager);
    Q_INIT_RESOURCE(lang_ru);
}
