/*
 * Returns Qt's writable per-application data location as the platform reports it.
 */
#include "datafolder.h"

#include <QStandardPaths>

QString dataFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
