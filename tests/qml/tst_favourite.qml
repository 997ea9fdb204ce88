import QtQuick 2.4
import QtTest 1.1
import QtQuick.LocalStorage 2.0 as Sql
import "standins"
import "../../qml/VynManager"

// The favourites section over its local database: users added and removed,
// songs dropped, sorted and played.
Item {
    id: top
    width: 400
    height: 400

    RecordingKarCtrl { id: karctrl }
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

        function init() {
            dropTables(newDb())
            dropTables(oldDb())
            settingsFile.reset({})
            karctrl.clearCalls()
            karctrl.confirmAnswer = true
            karctrl.userNameAnswer = { "accepted": false, "text": "" }
            karctrl.catalogue = {
                "100": { "num": 100, "title": "Cherry", "artist": "Zemfira" },
                "200": { "num": 200, "title": "Apple", "artist": "Mumiy Troll" },
                "300": { "num": 300, "title": "Banana", "artist": "Alla" }
            }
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
            karctrl.userNameAnswer = { "accepted": true, "text": data.answer }
            clickButton(section, "addButton")
            compare(karctrl.callsNamed("askForUserName"), ["askForUserName(Enter user name:)"])
            compare(listedUsers(section), data.users)
            compare(section.userList.currentIndex, data.current)
        }

        function test_cancelledNameAddsNobody() {
            var section = create()
            karctrl.userNameAnswer = { "accepted": false, "text": "Anna" }
            clickButton(section, "addButton")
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
            verify(section.dropOnSongs({ "num": 100, "key": 2, "tempo": 0, "melody": 0, "value": 0x0200 }))
            verify(section.dropOnSongs({ "num": 100, "key": -1, "tempo": 0, "melody": 0, "value": 0xFF00 }))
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
            verify(section.dropOnUsers(10, 24 + 12, { "num": 200, "value": 7 }))
            // Below the rows: no user there.
            verify(!section.dropOnUsers(10, 24 * 5, { "num": 300, "value": 7 }))
            var rows = run(newDb(), "SELECT users.username AS name,songnum FROM usersongs JOIN users USING(id);")
            compare(rows.length, 1)
            compare(rows[0].name, "Boris")
            compare(rows[0].songnum, 200)
        }

        function test_songWithoutOptionWord() {
            var section = create()
            section.newUser("Anna")
            section.openUser(0)
            // As the favourites and top songs drag it: no option word.
            section.dropOnSongs({ "num": 300, "key": 0, "tempo": 0, "melody": 0 })
            compare(run(newDb(), "SELECT songopts IS NULL AS missing FROM usersongs;")[0].missing, 1)
            compare(section.songList.model.get(0).songopts, 0)
            section.songList.forceLayout()
            mouseDoubleClickSequence(section.songList, 100, 12)
            compare(karctrl.callsNamed("playback.playOrReserv"), ["playback.playOrReserv(300,0,0)"])
        }

        function test_deletingAUserDeletesItsSongs() {
            var section = create()
            section.newUser("Anna")
            section.newUser("Boris")
            section.addFavourite(section.userList.model.get(0).userid, 100, 0)
            section.addFavourite(section.userList.model.get(1).userid, 200, 0)
            section.addFavourite(section.userList.model.get(1).userid, 300, 0)
            // The final user is current after the rebuild.
            clickButton(section, "deleteButton")
            compare(karctrl.callsNamed("confirm"), ["confirm(Remove Boris?)"])
            compare(listedUsers(section), ["Anna"])
            compare(run(newDb(), "SELECT songnum FROM usersongs;").map(function(r) { return r.songnum }), [100])
            compare(section.userList.currentIndex, 0)
        }

        function test_declinedDeletionKeepsTheUser() {
            var section = create()
            section.newUser("Anna")
            karctrl.confirmAnswer = false
            clickButton(section, "deleteButton")
            compare(listedUsers(section), ["Anna"])
        }

        function test_isFavouriteOnlyInSongMode() {
            var section = create()
            section.newUser("Anna")
            section.addFavourite(section.userId, 100, 0)
            verify(!section.isFavourite(100))
            section.openUser(0)
            verify(section.isFavourite(100))
            verify(!section.isFavourite(200))
            section.toggle(100, 0)
            verify(!section.isFavourite(100))
            section.toggle(200, 0x0300)
            compare(run(newDb(), "SELECT songnum,songopts FROM usersongs;")[0].songopts, 0x0300)
        }

        function test_sorting_data() {
            return [
                { tag: "by number", index: 0, nums: [100, 200, 300] },
                { tag: "by singer", index: 1, nums: [300, 200, 100] },
                { tag: "by title", index: 2, nums: [200, 300, 100] }
            ]
        }

        function test_sorting(data) {
            var section = create()
            section.newUser("Anna")
            // Stored in another order; 400 is gone from the catalogue.
            section.addFavourite(section.userId, 300, 0)
            section.addFavourite(section.userId, 400, 0)
            section.addFavourite(section.userId, 100, 0)
            section.addFavourite(section.userId, 200, 0)
            section.openUser(0)
            section.sortIndex = data.index
            compare(listedSongs(section), data.nums)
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
