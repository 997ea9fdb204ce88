// Building playlist entries from files and folders the user picked.

#include "playlist.h"

#include "tagtext.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <taglib/fileref.h>
#include <taglib/tag.h>

namespace {

// A picked folder is scanned at depth 1; files at depth 3 and below are
// not listed.
const int maxDepth = 3;

} // namespace

QStringList audioTypes()
{
    return {QStringLiteral("*.mp3"), QStringLiteral("*.mp2"), QStringLiteral("*.ogg"),
            QStringLiteral("*.wav")};
}

void addAudioFile(QList<QVariant> &list, const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return;

    QVariantMap entry;
    entry.insert(QStringLiteral("filepath"), path);
    entry.insert(QStringLiteral("artist"), QString());
    entry.insert(QStringLiteral("title"), info.fileName());

    // Audio properties would mean decoding headers of every file; only the
    // tag is needed here.
    const QByteArray fileName = QFile::encodeName(path);
    const TagLib::FileRef ref(fileName.constData(), false);
    if (!ref.isNull() && ref.tag() && !ref.tag()->isEmpty()) {
        entry.insert(QStringLiteral("artist"), toQString(ref.tag()->artist()));
        entry.insert(QStringLiteral("title"), toQString(ref.tag()->title()));
    }

    list.append(entry);
}

void openFolderRec(QList<QVariant> &list, const QDir &dir, int depth)
{
    if (depth >= maxDepth)
        return;

    const QStringList files = dir.entryList(audioTypes(), QDir::Files, QDir::NoSort);
    for (const QString &name : files)
        addAudioFile(list, dir.absoluteFilePath(name));

    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : folders)
        openFolderRec(list, QDir(dir.absoluteFilePath(name)), depth + 1);
}
