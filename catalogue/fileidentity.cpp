/*
 * Reads a name's stat record and compares two such records field by field, nanoseconds included.
 */
#include "fileidentity.h"

bool FileIdentity::operator==(const FileIdentity &o) const
{
    return present == o.present && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
}

FileIdentity identityOf(const QByteArray &path)
{
    FileIdentity id;
    struct stat st;
    // An empty path or a failed stat gives the default, absent identity.
    if (path.isEmpty() || stat(path.constData(), &st) != 0)
        return id;
    id.present = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    return id;
}
