#ifndef PLAYLIST_H
#define PLAYLIST_H

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Playlist entries are QVariantMaps with the keys "filepath", "artist" and
// "title", ready for the scene's playlist model.

// Name filters of the files a folder scan takes; QDir ignores their case.
QStringList audioTypes();

// Appends an entry for the regular file at path, whatever its extension,
// with artist and title from its tag when it has one, else an empty artist
// and the file name as title.  Anything but an existing file is skipped.
void addAudioFile(QList<QVariant> &list, const QString &path);

// Appends the audio files of dir and, one level down, of its subfolders.
// Called with depth 1 for a folder the user picked; deeper folders are left
// alone so that picking a large tree does not stall the window.
void openFolderRec(QList<QVariant> &list, const QDir &dir, int depth);

#endif // PLAYLIST_H
