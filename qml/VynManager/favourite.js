.import QtQuick.LocalStorage 2.0 as Sql

// Named singers and their favourite songs, kept on this computer.  Each
// favourite carries the option word (tempo, key, melody) chosen when it was
// added.  The previous release kept the same tables in "favourite2"; the
// program carries them over at start (FavouritesMigration), before the scene
// opens this database.

var db = null

function open() {
    console.log("open favourite database")
    db = Sql.LocalStorage.openDatabaseSync("favourites", "3.0", "Favourite Database", 1000000)
    db.transaction(function(tx) {
        tx.executeSql("CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY,username TEXT,usernote TEXT);")
        tx.executeSql("CREATE TABLE IF NOT EXISTS usersongs(id INTEGER,songnum INTEGER,songopts INTEGER);")
        tx.executeSql("CREATE UNIQUE INDEX IF NOT EXISTS user_song_index ON usersongs(id,songnum);")
    })
}

function getUsers() {
    var users = []
    db.readTransaction(function(tx) {
        var rs = tx.executeSql("SELECT id,username,usernote FROM users;")
        for (var i = 0; i < rs.rows.length; ++i) {
            var row = rs.rows.item(i)
            // An empty note may come back as null.
            users.push({ "id": row.id, "username": row.username,
                         "usernote": row.usernote === null ? "" : row.usernote })
        }
    })
    return users
}

// A song stored without an option word reads as the song's own settings.
function getUserSongs(id) {
    var songs = []
    db.readTransaction(function(tx) {
        var rs = tx.executeSql("SELECT songnum,songopts FROM usersongs WHERE id=?;", [id])
        for (var i = 0; i < rs.rows.length; ++i) {
            var row = rs.rows.item(i)
            songs.push({ "songnum": row.songnum, "songopts": row.songopts === null ? 0 : row.songopts })
        }
    })
    return songs
}

function getUserByName(name) {
    var user = null
    db.readTransaction(function(tx) {
        var rs = tx.executeSql("SELECT id FROM users WHERE username=?;", [name])
        if (rs.rows.length > 0)
            user = rs.rows.item(0)
    })
    return user
}

function addUser(name) {
    if (getUserByName(name) !== null)
        return
    db.transaction(function(tx) {
        tx.executeSql("INSERT INTO users VALUES(NULL,?,?);", [name, ""])
    })
}

// A song the user already has gets the new option word.
function addUserSong(userid, songnum, songopts) {
    var opts = songopts === undefined ? null : songopts
    db.transaction(function(tx) {
        tx.executeSql("INSERT OR REPLACE INTO usersongs VALUES(?,?,?);", [userid, songnum, opts])
    })
}

function removeUser(userid) {
    var removed = 0
    db.transaction(function(tx) {
        tx.executeSql("DELETE FROM usersongs WHERE id=?;", [userid])
        removed = tx.executeSql("DELETE FROM users WHERE id=?;", [userid]).rowsAffected
    })
    return removed
}

function removeUserSong(userid, songnum) {
    var removed = 0
    db.transaction(function(tx) {
        removed = tx.executeSql("DELETE FROM usersongs WHERE id=? AND songnum=?", [userid, songnum]).rowsAffected
    })
    return removed
}

function isUserSong(userid, songnum) {
    var found = false
    db.readTransaction(function(tx) {
        var rs = tx.executeSql("SELECT songnum FROM usersongs WHERE id=? AND songnum=?;", [userid, songnum])
        found = rs.rows.length > 0
    })
    return found
}

// Characters with a meaning in regular expressions stand for themselves.
function escapeRegExp(text) {
    return text.replace(/[.*+?^${}()|[\]\\\/]/g, "\\$&")
}
