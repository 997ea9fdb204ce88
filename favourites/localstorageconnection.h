#ifndef LOCALSTORAGECONNECTION_H
#define LOCALSTORAGECONNECTION_H

#include "localstoragefile.h"

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// An SQLite connection of our own to a database of the scene's local
// storage, so that C++ reads and writes the very tables the scene kept.
// The scene's storage may hold the same file open (the tests do, and an
// older scene did): a locked file is waited for a short while, then the
// statement fails with SQLite's "database is locked" and changes nothing.
class LocalStorageConnection
{
public:
    explicit LocalStorageConnection(const LocalStorageFile& file);
    ~LocalStorageConnection();
    LocalStorageConnection(const LocalStorageConnection&) = delete;
    LocalStorageConnection& operator=(const LocalStorageConnection&) = delete;

    // Opens the file, making it and its description when missing, and runs
    // schema (the scene's own "CREATE ... IF NOT EXISTS" statements, so a
    // missing table is made as the scene made it and nothing else is
    // touched); again when already open, as the scene did on each use.  Then
    // prepares probe, a statement that names every column the store uses:
    // a table of another shape (a column renamed or gone) is not the
    // scene's, and is left alone.  False with error() set; the next call
    // tries again (a lock may have gone).
    bool open(const char* schema, const char* probe);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }
    QString error() const { return m_error; }

    // Runs statements without results (transactions' begin and end).
    bool exec(const char* sql);
    // Records SQLite's message for what failed; always false.
    bool fail(const QString& what);

    // How long a statement waits for a lock another connection holds.
    static constexpr int busyTimeoutMs = 1500;

    // A prepared statement, finalized on the way out of the scope.
    struct Statement {
        sqlite3_stmt* s = nullptr;
        Statement(sqlite3* db, const char* sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        explicit operator bool() const { return s != nullptr; }
        void bindText(int index, const QString& text);
        QString columnText(int column) const;
    };

private:
    bool openFile();

    LocalStorageFile m_file;
    sqlite3* m_db = nullptr;
    QString m_error;
};

#endif // LOCALSTORAGECONNECTION_H
