import QtQuick 2.4
import QtTest 1.1
import QtQuick.LocalStorage 2.0 as Sql
import "../../qml/VynManager"

// The favourites section over its local database: users added and removed
// (the controller's questions answered by the test's dialogs), songs of the
// device's catalogue dropped, sorted and played on the device.
Item {
    id: top
    width: 400
    height: 400

    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
    Component { id: customComboBoxStyle; CustomComboBoxStyle {} }
    Component { id: sectionComponent; Favourite { width: 400; height: 330 } }

    TestCase {
        name: "Favourite"
        when: windowShown

        function newDb() {
            return Sql.LocalStorage.openDatabaseSync("favourites", "3.0", "Favourite Database", 1000000)
        }

        function oldDb() {
            return Sql.LocalStorage.openDatabaseSync("favourite2", "2.0", "Favourite Database", 1000000)
        }

        function run(db, statement, args) {
            var rows = []
            db.transaction(function(tx) {
                var rs = tx.executeSql(statement, args || [])
                for (var i = 0; i < rs.rows.length; ++i)
                    rows.push(rs.rows.item(i))
            })
            return rows
        }

        function dropTables(db) {
            run(db, "DROP TABLE IF EXISTS users;")
            run(db, "DROP TABLE IF EXISTS usersongs;")
        }

        // The previous release's tables, filled.
        function makeOld(users, songs) {
            run(oldDb(), "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY,username TEXT,usernote TEXT);")
            run(oldDb(), "CREATE TABLE IF NOT EXISTS usersongs(id INTEGER,songnum INTEGER,songopts INTEGER);")
            for (var i = 0; i < users.length; ++i)
                run(oldDb(), "INSERT INTO users VALUES(?,?,?);", users[i])
            for (var j = 0; j < songs.length; ++j)
                run(oldDb(), "INSERT INTO usersongs VALUES(?,?,?);", songs[j])
        }

        function listedUsers(section) {
            var names = []
            for (var i = 0; i < section.userList.count; ++i)
                names.push(section.userList.model.get(i).username)
            return names
        }

        function listedSongs(section) {
            var nums = []
            for (var i = 0; i < section.songList.count; ++i)
                nums.push(section.songList.model.get(i).songnum)
            return nums
        }

        // The header's buttons move when "Delete" appears: click where
        // they are drawn.
        function clickButton(section, name) {
            waitForRendering(section)
            mouseClick(findChild(section, name))
        }

        function create() {
            var section = createTemporaryObject(sectionComponent, top)
            verify(section !== null)
            return section
        }

        // Three songs of the catalogue with Latin titles and artists that
        // all begin with different letters, ascending by number, whose
        // orders by number, title and artist all differ; and a number the
        // catalogue does not hold.
        property var songs: []
        readonly property int missing: 9999

        function initTestCase() {
            var candidates = []
            for (var i = 0; i < device.songs.length && candidates.length < 40; ++i) {
                var song = karctrl.songSearch.songMapByNum(device.songs[i])
                if (/^[A-Z ]+$/.test(String(song.title)) && /^[A-Z ]+$/.test(String(song.artist)))
                    candidates.push(song)
            }
            for (var a = 0; a < candidates.length; ++a) {
                for (var b = a + 1; b < candidates.length; ++b) {
                    for (var c = b + 1; c < candidates.length; ++c) {
                        songs = [candidates[a], candidates[b], candidates[c]]
                        if (distinct("title") && distinct("artist")) {
                            var byNum = orderBy("num").join()
                            var byTitle = orderBy("title").join()
                            var byArtist = orderBy("artist").join()
                            if (byNum !== byTitle && byNum !== byArtist && byTitle !== byArtist) {
                                verify(device.songs.indexOf(missing) < 0)
                                return
                            }
                        }
                    }
                }
            }
            fail("no three songs sort three ways")
        }

        function distinct(field) {
            var first = songs.map(function(song) { return String(song[field]).charAt(0) })
            return first[0] !== first[1] && first[0] !== first[2] && first[1] !== first[2]
        }

        function num(i) {
            return songs[i].num
        }

        // The three songs' numbers in the order of a field.
        function orderBy(field) {
            return songs.slice().sort(function(a, b) {
                return a[field] < b[field] ? -1 : a[field] > b[field] ? 1 : 0
            }).map(function(song) { return song.num })
        }

        function init() {
            dropTables(newDb())
            dropTables(oldDb())
            settingsFile.reset({})
            dialogs.reset()
        }

        function test_firstStartWithoutOldDatabase() {
            var section = create()
            compare(section.userList.count, 0)
            compare(section.userId, -1)
            verify(!findChild(section, "deleteButton").visible)
            verify(findChild(section, "addButton").visible)
            compare(run(newDb(), "SELECT * FROM users;").length, 0)
        }

        // The previous release's database is carried over by the program
        // before the scene starts (tests/favourites); the section itself
        // neither reads nor changes it.
        function test_oldDatabaseIsLeftToTheProgram() {
            makeOld([[3, "Anna", "alto"]], [[3, 100, 0x0201]])
            var section = create()
            compare(section.userList.count, 0)
            compare(run(oldDb(), "SELECT * FROM users;").length, 1)
            compare(run(oldDb(), "SELECT * FROM usersongs;").length, 1)
        }

        function test_newUser_data() {
            return [
                { tag: "blanks around the name", existing: [], answer: "  Anna  ",
                  users: ["Anna"], current: 0 },
                { tag: "a name already there", existing: ["Anna", "Boris"], answer: "Anna",
                  users: ["Anna", "Boris"], current: 0 },
                { tag: "only blanks", existing: ["Anna"], answer: "   ", users: ["Anna"], current: -1 },
                // Read as a pattern, "a+b" would find "Abba" and not itself.
                { tag: "plus sign", existing: ["Abba"], answer: "A+B", users: ["Abba", "A+B"], current: 1 },
                { tag: "parenthesis", existing: ["Zoe"], answer: "Anna (alto", users: ["Zoe", "Anna (alto"],
                  current: 1 },
                { tag: "dot and star", existing: ["Mr.*", "Mr. X"], answer: "Mr.*", users: ["Mr.*", "Mr. X"],
                  current: 0 }
            ]
        }

        function test_newUser(data) {
            var section = create()
            for (var i = 0; i < data.existing.length; ++i)
                section.newUser(data.existing[i])
            section.userList.currentIndex = -1
            dialogs.userNameAnswer = { "accepted": true, "text": data.answer }
            clickButton(section, "addButton")
            compare(dialogs.asked, ["askForUserName: Enter user name:"])
            compare(listedUsers(section), data.users)
            compare(section.userList.currentIndex, data.current)
        }

        function test_cancelledNameAddsNobody() {
            var section = create()
            dialogs.userNameAnswer = { "accepted": false, "text": "Anna" }
            clickButton(section, "addButton")
            compare(dialogs.asked, ["askForUserName: Enter user name:"])
            compare(section.userList.count, 0)
        }

        function test_rebuildMakesTheFinalUserCurrent() {
            var section = create()
            section.newUser("Anna")
            section.newUser("Boris")
            compare(section.userName, "Boris")
            verify(findChild(section, "deleteButton").visible)
        }

        function test_secondDropReplacesTheOptionWord() {
            var section = create()
            section.newUser("Anna")
            section.openUser(0)
            var changes = 0
            section.favouriteChanged.connect(function() { ++changes })
            verify(section.dropOnSongs({ "num": num(0), "key": 2, "tempo": 0, "melody": 0, "value": 0x0200 }))
            verify(section.dropOnSongs({ "num": num(0), "key": -1, "tempo": 0, "melody": 0, "value": 0xFF00 }))
            var rows = run(newDb(), "SELECT songnum,songopts FROM usersongs;")
            compare(rows.length, 1)
            compare(rows[0].songopts, 0xFF00)
            compare(section.songList.model.get(0).songopts, 0xFF00)
            compare(changes, 2)
        }

        function test_dropOnTheUserUnderThePoint() {
            var section = create()
            section.newUser("Anna")
            section.newUser("Boris")
            verify(section.dropOnUsers(10, 24 + 12, { "num": num(1), "value": 7 }))
            // Below the rows: no user there.
            verify(!section.dropOnUsers(10, 24 * 5, { "num": num(2), "value": 7 }))
            var rows = run(newDb(), "SELECT users.username AS name,songnum FROM usersongs JOIN users USING(id);")
            compare(rows.length, 1)
            compare(rows[0].name, "Boris")
            compare(rows[0].songnum, num(1))
        }

        function test_songWithoutOptionWord() {
            var section = create()
            section.newUser("Anna")
            section.openUser(0)
            // As the favourites and top songs drag it: no option word.
            section.dropOnSongs({ "num": num(2), "key": 0, "tempo": 0, "melody": 0 })
            compare(run(newDb(), "SELECT songopts IS NULL AS missing FROM usersongs;")[0].missing, 1)
            compare(section.songList.model.get(0).songopts, 0)
            section.songList.forceLayout()
            verify(device.reset())
            var mark = device.mark()
            mouseDoubleClickSequence(section.songList, 100, 12)
            compare(device.sentSince(mark), ["player-play " + num(2) + " 0 0 0 _ "])
            tryCompare(karctrl.playback.status, "songNumber", num(2), 10000)
            verify(device.reset())
        }

        function test_deletingAUserDeletesItsSongs() {
            var section = create()
            section.newUser("Anna")
            section.newUser("Boris")
            section.addFavourite(section.userList.model.get(0).userid, num(0), 0)
            section.addFavourite(section.userList.model.get(1).userid, num(1), 0)
            section.addFavourite(section.userList.model.get(1).userid, num(2), 0)
            // The final user is current after the rebuild.
            clickButton(section, "deleteButton")
            compare(dialogs.asked, ["confirm: Remove Boris?"])
            compare(listedUsers(section), ["Anna"])
            compare(run(newDb(), "SELECT songnum FROM usersongs;").map(function(r) { return r.songnum }), [num(0)])
            compare(section.userList.currentIndex, 0)
        }

        function test_declinedDeletionKeepsTheUser() {
            var section = create()
            section.newUser("Anna")
            dialogs.confirmAnswer = false
            clickButton(section, "deleteButton")
            compare(dialogs.asked, ["confirm: Remove Anna?"])
            compare(listedUsers(section), ["Anna"])
        }

        function test_isFavouriteOnlyInSongMode() {
            var section = create()
            section.newUser("Anna")
            section.addFavourite(section.userId, num(0), 0)
            verify(!section.isFavourite(num(0)))
            section.openUser(0)
            verify(section.isFavourite(num(0)))
            verify(!section.isFavourite(num(1)))
            section.toggle(num(0), 0)
            verify(!section.isFavourite(num(0)))
            section.toggle(num(1), 0x0300)
            compare(run(newDb(), "SELECT songnum,songopts FROM usersongs;")[0].songopts, 0x0300)
        }

        function test_sorting_data() {
            return [
                { tag: "by number", index: 0, field: "num" },
                { tag: "by singer", index: 1, field: "artist" },
                { tag: "by title", index: 2, field: "title" }
            ]
        }

        function test_sorting(data) {
            var section = create()
            section.newUser("Anna")
            // Stored in another order; one is gone from the catalogue.
            section.addFavourite(section.userId, num(2), 0)
            section.addFavourite(section.userId, missing, 0)
            section.addFavourite(section.userId, num(0), 0)
            section.addFavourite(section.userId, num(1), 0)
            section.openUser(0)
            section.sortIndex = data.index
            compare(listedSongs(section), orderBy(data.field))
            compare(run(newDb(), "SELECT * FROM usersongs;").length, 4)
        }

        function test_sortChoiceIsStored() {
            settingsFile.reset({ "songview/sortBy": 2 })
            var section = create()
            compare(section.sortIndex, 2)
            section.sortIndex = 1
            section.destroy()
            wait(0)
            compare(settingsFile.read("songview/sortBy"), 1)
        }

        function test_backReturnsToTheUsers() {
            var section = create()
            section.newUser("Anna")
            section.openUser(0)
            verify(section.detailsMode)
            verify(findChild(section, "userNameText").visible)
            compare(findChild(section, "userNameText").text, "Anna")
            clickButton(section, "backButton")
            verify(!section.detailsMode)
        }
    }
}
