#ifndef FAVOURITESSTORE_H
#define FAVOURITESSTORE_H

#include "localstorageconnection.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class FavouriteSongsModel;
class FavouriteUsersModel;

struct FavouriteUser {
    int id = -1;
    QString name;
    QString note; // empty when stored as null
};

struct FavouriteSong {
    int number = 0;
    // The option word (tempo, key, melody) chosen when the song was added;
    // 0, the song's own settings, when stored without one.
    qint64 options = 0;
};

// Named singers and their favourite songs, kept on this computer in the
// database the scene's local storage keeps as "favourites" (version "3.0"):
// the tables "users" (id, username, usernote) and "usersongs" (id, songnum,
// songopts) with one row per user and song.  Earlier releases wrote them
// from the scene; this store reads and writes the same file and rows, so
// nothing is lost on an upgrade and an older program still reads them.
//
// Every change is one statement, so a failure changes nothing; it is
// reported by errorOccurred and the call returns its failure value.  The
// models of the section (users, songs of the shown user) follow the changes.
class FavouritesStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(FavouriteUsersModel* users READ users CONSTANT)
    Q_PROPERTY(FavouriteSongsModel* songs READ songs CONSTANT)
    Q_PROPERTY(QString error READ error NOTIFY errorOccurred)
public:
    // storagePath: the scene engine's offline storage path.
    explicit FavouritesStore(const QString& storagePath, QObject* parent = nullptr);
    ~FavouritesStore() override;

    FavouriteUsersModel* users() const { return m_users; }
    FavouriteSongsModel* songs() const { return m_songs; }
    QString error() const { return m_error; }

    // Opens the database and makes its tables where missing, as the scene
    // did each time the section was made.  The other calls open on demand.
    Q_INVOKABLE bool open();

    // Every user, by number (the order they were added in).
    QVector<FavouriteUser> userList();
    // The user's songs by number.
    QVector<FavouriteSong> songList(int userId);

    // Adds a user under the name without its surrounding blanks, unless a
    // user of that name is there already.  The user's number, or -1 for a
    // blank name or a failure.
    Q_INVOKABLE int addUser(const QString& name);
    // Removes the user and the user's songs; false when there was no such
    // user or it failed.
    Q_INVOKABLE bool removeUser(int userId);
    // Adds the song, or gives a song the user has already the new option
    // word.  options: an option word, or null/undefined for none.
    Q_INVOKABLE bool addSong(int userId, int number, const QVariant& options);
    Q_INVOKABLE bool removeSong(int userId, int number);
    Q_INVOKABLE bool isFavourite(int userId, int number);

signals:
    void usersChanged();
    void songsChanged(int userId);
    // A read or write failed (a locked or damaged file); what is stored is
    // left as it was.
    void errorOccurred(const QString& message);

private:
    bool ready();
    // What failed, with SQLite's words, reported; false.
    bool fail(const QString& what);
    bool report();

    LocalStorageConnection m_db;
    FavouriteUsersModel* m_users;
    FavouriteSongsModel* m_songs;
    QString m_error;
};

#endif // FAVOURITESSTORE_H
