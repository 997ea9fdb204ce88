#ifndef DATAFOLDER_H
#define DATAFOLDER_H

#include <QString>

// The writable application data folder, without a trailing separator.  The
// call does not create it.  Settings, catalogue files and the index cache
// all live here.
QString dataFolderPath();

#endif // DATAFOLDER_H
