#ifndef FAVOURITESMIGRATION_H
#define FAVOURITESMIGRATION_H

#include <QString>

struct sqlite3;

// Carries the previous release's favourites ("favourite2": users and their
// songs) over into the current database ("favourites"), once, at start,
// before the favourites store reads the tables.
//
// The copy is one transaction: every user and song, and a row in the
// "migrations" table that says the copy is done.  A crash or a failing
// statement part-way leaves the new database as it was, and the next start
// copies again; a finished copy is never repeated, whatever the users do to
// their lists afterwards.  The old database is read, never changed.
//
// An earlier release copied row by row, each row in its own transaction, and
// took a non-empty new table for a finished copy, so a new database may hold
// part of the old one already, and users added since.  The copy merges: a
// user already there under the same number and name, or under the same name,
// is the same user; a number taken by another name gives the old user a new
// number; a song the user has already keeps its option word.  Old option
// words are not carried over: a migrated song starts with the song's own
// key, tempo and melody (option word 0).
class FavouritesMigration
{
public:
    enum class Outcome {
        NothingToCopy, // no old database
        AlreadyDone,   // copied on an earlier start
        Copied,
        Failed, // nothing changed; error() says why
    };

    // storagePath: the scene engine's offline storage path.
    explicit FavouritesMigration(const QString& storagePath);

    Outcome run();
    QString error() const { return m_error; }

    // The name of the old database in the "migrations" table once copied.
    static const char* const Marker;

private:
    Outcome attachAndCopy(sqlite3* db, const QString& oldPath);
    Outcome copy(sqlite3* db);
    Outcome fail(const QString& what, sqlite3* db);

    QString m_storagePath;
    QString m_error;
};

#endif // FAVOURITESMIGRATION_H
