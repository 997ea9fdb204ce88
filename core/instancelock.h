#ifndef INSTANCELOCK_H
#define INSTANCELOCK_H

#include <QString>

// The lock that lets one copy of the program run at a time: a small shared
// memory segment under one key, created by the first copy and held while it
// runs (SingleApplication).  Other processes ask here whether a program is
// running, and so whether its data folder is in use, before they write into
// it.
class InstanceLock
{
public:
    // The key of the program's segment.
    static QString key();

    // Removes a segment under key that no process is attached to any more,
    // left by a copy that crashed; a live copy's segment stays.
    static void removeAbandoned(const QString& key);

    // Whether a running program holds the lock under key.
    static bool isHeld(const QString& key = InstanceLock::key());

    // Whether folder is the data folder of a running program, which has its
    // files open and rewrites them.
    static bool holdsFolder(const QString& folder, const QString& key = InstanceLock::key());
};

#endif // INSTANCELOCK_H
