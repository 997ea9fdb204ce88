#ifndef FAVOURITESONGS_H
#define FAVOURITESONGS_H

#include <QString>

#include <vector>

// The songs of the singers' favourite lists, read from the database the
// favourites store keeps them in (the scene's local storage "favourites": an
// SQLite file named after the MD5 of that name in the "Databases" folder of
// the engine's offline storage).  Read only, and never created: the store
// owns the file and its tables.

// The file of the favourites database under an offline storage folder.
QString favouritesDatabasePath(const QString &offlineStoragePath);

// Every song number some favourite list holds (a number may come more than
// once), at most limit of them.  A missing file or one without the table
// holds none and is no failure: the store makes both on first use.  False
// with a reason in *error when the file is there but cannot be read.
bool readFavouriteSongs(const QString &path, std::vector<int> *numbers, QString *error,
                        int limit = 100000);

#endif // FAVOURITESONGS_H
