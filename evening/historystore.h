#ifndef HISTORYSTORE_H
#define HISTORYSTORE_H

#include "historyentry.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// The evening's history on disk: "history.db", an SQLite file in the data
// folder.  The schema carries its version in PRAGMA user_version so a later
// program can migrate it.  Every write is one transaction through a
// prepared statement, so a crash loses at most the row being written.
//
// A file SQLite cannot read as a database is not thrown away: it is renamed
// aside ("history.db.damaged-<time>"), a line goes to the log, and a fresh
// file is made, so the evening goes on being recorded and the old rows can
// still be rescued by hand.
class HistoryStore
{
public:
    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    // Opens (creating when missing) the file for recording.  False with
    // error() set when no usable file could be had even after moving a
    // damaged one aside.
    bool open(const QString &path);
    // Opens an existing file for reading only; never creates, repairs or
    // renames anything (for tools reading another program's data).
    bool openReadOnly(const QString &path);
    void close();
    bool isOpen() const { return db != nullptr; }
    QString error() const { return lastError; }
    // Where a damaged file was moved by the last open, empty if none was.
    QString movedAside() const { return movedAsidePath; }

    // Appends a play; its row id, or 0 on failure.
    qint64 addPlay(const HistoryEntry &entry);
    // Records how a play ended and the key and tempo it ended with.
    bool finishPlay(qint64 id, int key, int tempo, bool completed);
    // Names a play whose song the catalogue lacked, once the device has.
    bool setTitle(qint64 id, const QString &title, const QString &artist);

    // Plays started at or after since (every play when invalid), oldest first.
    QVector<HistoryEntry> entries(const QDateTime &since = QDateTime()) const;
    // Key and tempo of the singer's latest play of number, if any.
    std::optional<std::pair<int, int>> lastParameters(const QString &singer, int number) const;

    static constexpr int schemaVersion = 1;

private:
    bool openFile(const QString &path, bool readOnly);
    bool prepareSchema();
    bool exec(const char *sql);
    bool fail(const QString &what);

    sqlite3 *db = nullptr;
    sqlite3_stmt *insertStatement = nullptr;
    sqlite3_stmt *finishStatement = nullptr;
    sqlite3_stmt *titleStatement = nullptr;
    QString lastError;
    QString movedAsidePath;
};

#endif // HISTORYSTORE_H
