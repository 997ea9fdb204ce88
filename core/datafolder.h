#ifndef DATAFOLDER_H
#define DATAFOLDER_H

#include <QString>

// The writable application data folder, without a trailing separator.  The
// call does not create it.  Settings, catalogue files and the index cache
// all live here.  It follows the application name: the program's is
// programName(), vynctl keeps a folder of its own.
QString dataFolderPath();

// The application name of the program, "VYN Manager".
QString programName();

// The program's data folder, whatever the calling process is named: the
// folder that dataFolderPath() gives the program.
QString programDataFolderPath();

#endif // DATAFOLDER_H
