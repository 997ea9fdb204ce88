.import QtQuick.LocalStorage 2.0 as Sql

// The background audio playlist between runs: read whole when the section
// is created, written back whole when it is destroyed.

var db = Sql.LocalStorage.openDatabaseSync("playlist", "1.0", "Playlist Database", 1000000)
db.transaction(function(tx) {
    tx.executeSql("CREATE TABLE IF NOT EXISTS playlist(id INTEGER PRIMARY KEY,filepath TEXT,artist TEXT,title TEXT);")
})

function load(model) {
    console.log("playlist loading...")
    model.clear()
    db.readTransaction(function(tx) {
        var rs = tx.executeSql("SELECT id,filepath,artist,title FROM playlist;")
        for (var i = 0; i < rs.rows.length; ++i) {
            var row = rs.rows.item(i)
            model.append({ "id": row.id, "filepath": row.filepath, "artist": row.artist,
                           "title": row.title })
        }
    })
    console.log("playlist loaded")
}

function save(model) {
    console.log("playlist saving...")
    removeAll()
    for (var i = 0; i < model.count; ++i) {
        var row = model.get(i)
        addMedia(row.filepath, row.artist, row.title)
    }
    console.log("playlist saved")
}

function removeAll() {
    var removed = 0
    db.transaction(function(tx) {
        removed = tx.executeSql("DELETE FROM playlist;").rowsAffected
    })
    return removed
}

function addMedia(file, artist, title) {
    var id = 0
    db.transaction(function(tx) {
        id = Number(tx.executeSql("INSERT INTO playlist VALUES (NULL,?,?,?);",
                                  [file, artist, title]).insertId)
    })
    return id
}
