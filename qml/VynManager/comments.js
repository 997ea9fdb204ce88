.pragma library
.import QtQuick.LocalStorage 2.0 as Sql

// Per-song comments kept on this computer.  One shared instance: the
// database is opened on first use and kept open.

var db = null

function database() {
    if (db === null) {
        db = Sql.LocalStorage.openDatabaseSync("local", "1.0", "Local Database", 1000000)
        db.transaction(function(tx) {
            tx.executeSql("CREATE TABLE IF NOT EXISTS comments(id INTEGER UNIQUE,comment TEXT);")
        })
    }
    return db
}

// The comment of a song, or an empty text when it has none.
function getComment(id) {
    var comment = ""
    database().readTransaction(function(tx) {
        var rs = tx.executeSql("SELECT comment FROM comments WHERE id=?;", [id])
        if (rs.rows.length > 0 && rs.rows.item(0).comment !== null)
            comment = String(rs.rows.item(0).comment)
    })
    return comment
}

function setComment(id, comment) {
    database().transaction(function(tx) {
        tx.executeSql("INSERT OR REPLACE INTO comments VALUES (?,?);", [id, comment])
    })
}
