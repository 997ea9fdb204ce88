#include "instancelock.h"

#include "datafolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSharedMemory>

namespace {

// A folder as one path, whichever way it was written: links resolved where
// the folder exists.
QString samePath(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QString InstanceLock::key()
{
    return QStringLiteral("the only vynmanager instance");
}

void InstanceLock::removeAbandoned(const QString& key)
{
    // Attaching and detaching once removes a segment nobody is attached to
    // (the last one to detach removes it) and leaves a live instance's alone.
    QSharedMemory stale(key);
    stale.attach();
}

bool InstanceLock::isHeld(const QString& key)
{
    removeAbandoned(key);
    // What is left is attached to by a running copy; the probe lets go of it
    // when it goes.
    QSharedMemory probe(key);
    return probe.attach(QSharedMemory::ReadOnly);
}

bool InstanceLock::holdsFolder(const QString& folder, const QString& key)
{
    return samePath(folder) == samePath(programDataFolderPath()) && isHeld(key);
}
