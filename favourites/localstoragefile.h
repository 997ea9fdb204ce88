#ifndef LOCALSTORAGEFILE_H
#define LOCALSTORAGEFILE_H

#include <QString>

// A database of the scene's local storage (QtQuick.LocalStorage) as files:
// the scene opens it by name, version, description and estimated size, and
// the storage keeps it as "Databases/<MD5 of the name>.sqlite" under the
// engine's offline storage path, with an ".ini" beside it that records the
// other three.  C++ code that reads or writes the same tables opens the
// same file, and one that creates the file writes the ".ini" the scene's
// open expects (without it the storage takes the version for a mismatch).
class LocalStorageFile
{
public:
    LocalStorageFile(const QString& storagePath, const QString& name, const QString& version,
                     const QString& description, int estimatedSize);

    // The SQLite file.
    QString databasePath() const;
    // The description file beside it.
    QString iniPath() const;
    bool exists() const;
    // Makes the folder and, when missing, the description file, so that a
    // database created here opens in the scene as its own.  False when the
    // folder cannot be made or the file not written.
    bool prepare() const;

private:
    QString m_base;
    QString m_name;
    QString m_version;
    QString m_description;
    int m_estimatedSize;
};

#endif // LOCALSTORAGEFILE_H
