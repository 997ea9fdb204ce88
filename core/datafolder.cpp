#include "datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString dataFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString programName()
{
    return QStringLiteral("VYN Manager");
}

// The application data location is the generic one, then the organisation,
// then the application name; only the last differs between the program and
// another process of this project.
QString programDataFolderPath()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString organisation = QCoreApplication::organizationName();
    if (!organisation.isEmpty())
        path += QLatin1Char('/') + organisation;
    return path + QLatin1Char('/') + programName();
}
