#ifndef FILEIDENTITY_H
#define FILEIDENTITY_H

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

// What tells one file under a name from another that replaced it: a rename
// brings another inode, a rewrite in place another size or time.  The device
// client replaces a catalogue by renaming a new file over it, so whoever
// read the files under their names compares these to know whether what it
// read is still what the names hold.
struct FileIdentity {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {0, 0};

    bool operator==(const FileIdentity &o) const;
    bool operator!=(const FileIdentity &o) const { return !(*this == o); }
};

// The file under path now; not present when there is none (or no path).
FileIdentity identityOf(const QByteArray &path);

#endif // FILEIDENTITY_H
