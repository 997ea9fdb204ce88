import QtQuick 2.4
import "favourite.js" as Favourites
import "comments.js" as Comments
import "playlist.js" as Playlist

// The scene of the releases that kept favourites, comments and the
// background audio playlist in script files (favourite.js, comments.js and
// playlist.js beside this file are those scripts as they were), calling
// them the way the scene did: it writes the data folder an upgrade starts
// from, and reads back what the program's stores write.
Item {
    ListModel { id: playlistModel }

    // The user's number, after adding the user as the section did.
    function addUser(name) {
        Favourites.open()
        Favourites.addUser(name)
        return Favourites.getUserByName(name).id
    }

    function addUserSong(user, num, opts) {
        Favourites.open()
        Favourites.addUserSong(user, num, opts)
    }

    // As a song dragged from the favourites or the top songs came.
    function addUserSongWithoutOptions(user, num) {
        Favourites.open()
        Favourites.addUserSong(user, num)
    }

    // "id:name:note" for each user.
    function users() {
        Favourites.open()
        return Favourites.getUsers().map(function(u) { return u.id + ":" + u.username + ":" + u.usernote })
    }

    // "num:opts" for each song of the user.
    function userSongs(user) {
        Favourites.open()
        return Favourites.getUserSongs(user).map(function(s) { return s.songnum + ":" + s.songopts })
    }

    function setComment(num, text) { Comments.setComment(num, text) }
    function comment(num) { return Comments.getComment(num) }

    // Entries as {"filepath", "artist", "title"}, stored as the section did
    // when it went.
    function savePlaylist(entries) {
        playlistModel.clear()
        for (var i = 0; i < entries.length; ++i)
            playlistModel.append(entries[i])
        Playlist.save(playlistModel)
    }

    // "filepath|artist|title" for each stored entry, as the section read them.
    function playlist() {
        Playlist.load(playlistModel)
        var rows = []
        for (var i = 0; i < playlistModel.count; ++i) {
            var row = playlistModel.get(i)
            rows.push(row.filepath + "|" + row.artist + "|" + row.title)
        }
        return rows
    }
}
