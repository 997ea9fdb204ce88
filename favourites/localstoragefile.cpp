/*
 * Derives the storage's file names from the database name and writes the description file that the
 * scene's storage reads when it opens a database.
 */
#include "localstoragefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

// m_base is the path without an extension: storagePath/Databases/ followed by the name's MD5 in
// lower-case hex. Both file paths add their own suffix to it.
LocalStorageFile::LocalStorageFile(const QString& storagePath, const QString& name,
                                   const QString& version, const QString& description,
                                   int estimatedSize)
    : m_base(QDir(storagePath)
                 .filePath(
                     QStringLiteral("Databases/") +
                     QString::fromLatin1(
                         QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex())))
    , m_name(name)
    , m_version(version)
    , m_description(description)
    , m_estimatedSize(estimatedSize)
{ }

QString LocalStorageFile::databasePath() const
{
    return m_base + QStringLiteral(".sqlite");
}

QString LocalStorageFile::iniPath() const
{
    return m_base + QStringLiteral(".ini");
}

bool LocalStorageFile::exists() const
{
    return QFileInfo::exists(databasePath());
}

bool LocalStorageFile::prepare() const
{
    if (!QDir().mkpath(QFileInfo(m_base).absolutePath()))
        return false;
    // An existing description file is left as it is, so the scene's own version and description
    // are kept.
    if (QFileInfo::exists(iniPath()))
        return true;
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Name"), m_name);
    ini.setValue(QStringLiteral("Version"), m_version);
    ini.setValue(QStringLiteral("Description"), m_description);
    ini.setValue(QStringLiteral("EstimatedSize"), m_estimatedSize);
    ini.setValue(QStringLiteral("Driver"), QStringLiteral("QSQLITE"));
    // sync writes the file now, so status reports a failed write here rather than later.
    ini.sync();
    return ini.status() == QSettings::NoError;
}
