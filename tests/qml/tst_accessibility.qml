import QtQuick 2.4
import QtTest 1.1
import QtQuick.Window 2.2
import VynManager 1.0
import "standins"
import "../../qml/VynManager"

// The window as a screen reader and a keyboard reach it.  Every shown
// control a person can act on has a role and a name in the language of the
// window, in both languages and both themes, with every section open and a
// row selected in each list; the keys of the shortcut table move the focus
// and send what the buttons send, checked on the device's lines.  The
// lists are the real controller's, filled through the device.
Item {
    id: top
    width: 1300
    height: 800

    property bool hotReloadEnabled: false

    RecordingBgaServer { id: bgaServer }
    QtObject {
        id: mainwindow
        signal closing(var close)
    }
    ListModel {
        id: historyModel
        property int selectedEvening: -1
        property ListModel songs: ListModel {}
        function lastParameters(singer, number) { return ({}) }
    }
    QtObject {
        id: songbook
        property bool running: false
        property real progress: 0
        signal finished(string path, string error)
    }

    Component {
        id: mainComponent
        Main {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "Accessibility"
        when: windowShown

        property string singerName: ""

        // Five songs queued, the second sung by Anna, five black-listed,
        // and the whole catalogue found; as the device reports them.
        function init() {
            verify(device.reset())
            for (var i = 0; i < 5; ++i) {
                if (i === 1)
                    karctrl.singers.noteAdded(device.songs[111], "Anna")
                karctrl.queue.add(device.songs[110 + i], 0, 0, 0, 0)
                karctrl.blackList.add(device.songs[120 + i])
            }
            tryCompare(queueModel, "count", 5, 10000)
            tryCompare(blacklistModel, "count", 5, 10000)
            karctrl.songSearch.search("", SearchFlag.All)
        }

        function cleanupTestCase() {
            verify(device.reset())
        }

        function cleanup() {
            sceneLanguage.use("en")
        }

        // Opens every section and selects a row in each list, so that the
        // controls shown only on a selected row are walked too.
        function createOpenScene(store) {
            settingsFile.reset(store)
            var scene = createTemporaryObject(mainComponent, top)
            verify(scene !== null)
            var queue = findChild(scene, "queue")
            var filter = findChild(scene, "filter")
            var blacklist = findChild(scene, "blacklist")
            var rpanel = findChild(scene, "rpanel")
            queue.sectionVisible = true
            blacklist.sectionVisible = true
            verify(device.send("top-list " + device.songs[130]))
            tryCompare(rpanel.topsongs.list, "count", 1, 10000)
            // Singers are kept in a database that outlives the scene.
            singerName = "Anna " + Date.now()
            rpanel.favourite.newUser(singerName)
            rpanel.favourite.addFavourite(rpanel.favourite.userId, device.songs[131], 0)
            rpanel.bgaplayer.playlist.clear()
            rpanel.bgaplayer.playlist.append({ "filepath": "/music/a.mp3", "artist": "Band",
                                               "title": "Tune" })
            filter.list.currentIndex = 1
            filter.selected = true
            queue.list.currentIndex = 1
            queue.selected = true
            blacklist.list.currentIndex = 0
            blacklist.selected = true
            wait(200) // rows grow, item bars load
            return scene
        }

        function walk(what) {
            var problems = accessibilityWalk.problems(top)
            for (var i = 0; i < problems.length; ++i)
                console.log(what + ": " + problems[i])
            compare(problems.length, 0, what + ": " + problems[0])
        }

        function test_everyControlHasRoleAndName_data() {
            return [
                { tag: "English, white", language: "en", theme: "white" },
                { tag: "Russian, white", language: "ru", theme: "white" },
                { tag: "English, black", language: "en", theme: "black" },
                { tag: "Russian, black", language: "ru", theme: "black" }
            ]
        }

        function test_everyControlHasRoleAndName(data) {
            verify(sceneLanguage.use(data.language))
            var scene = createOpenScene({ "main/theme": data.theme })
            walk(data.tag)
            // A singer's favourite songs, a row selected.
            var favourite = findChild(scene, "rpanel").favourite
            favourite.openUser(favourite.userList.currentIndex)
            favourite.songList.currentIndex = 0
            favourite.selected = true
            wait(100)
            verify(favourite.songList.count > 0)
            walk(data.tag + ", favourite songs")
            // The history of the evenings and the songbook dialog.
            scene.openHistory()
            wait(100)
            walk(data.tag + ", history")
            scene.closeHistory()
            findChild(scene, "songbookDialog").open()
            wait(100)
            walk(data.tag + ", songbook")
            findChild(scene, "songbookDialog").close()
            // The help overlay, open, is read as well.
            keyClick(Qt.Key_F1)
            tryVerify(function() { return findChild(scene, "keysOverlay").visible })
            walk(data.tag + ", keys shown")
        }

        // The names are in the window's language: no button reads the same
        // in Russian as in English.
        function test_buttonNamesFollowTheLanguage() {
            var scene = createOpenScene({})
            var english = accessibilityWalk.names(scene, "Button")
            verify(english.indexOf("Stop") >= 0, english.join(" | "))
            verify(english.indexOf("Settings") >= 0, english.join(" | "))
            scene.destroy()
            wait(0)
            verify(sceneLanguage.use("ru"))
            var russian = accessibilityWalk.names(createOpenScene({}), "Button")
            verify(russian.indexOf("Стоп") >= 0, russian.join(" | "))
            // Not one name left in English.
            for (var i = 0; i < english.length; ++i)
                verify(english[i].length === 0 || russian.indexOf(english[i]) < 0
                       || english[i].indexOf("Ctrl+") >= 0 || english[i].indexOf("Anna ") === 0,
                       english[i])
        }

        function test_rowsReadNumberTitleArtistPositionSinger() {
            var names = accessibilityWalk.names(createOpenScene({ "view/capitalizeArtists": false }),
                                                "ListItem")
            var found = fullModel.getItem(1, "num") + ", " + fullModel.getItem(1, "title") + ", "
                    + fullModel.getItem(1, "artist")
            verify(names.indexOf(found) >= 0, found + " in " + names.join(" | "))
            var song = karctrl.songSearch.songMapByNum(device.songs[111])
            var queued = "2. " + song.num + ", " + song.title + ", " + song.artist + ", sung by Anna"
            verify(names.indexOf(queued) >= 0, queued + " in " + names.join(" | "))
        }

        function test_stateChangesAreAnnounced() {
            var scene = createOpenScene({})
            var announcer = findChild(scene, "announcer")
            var heard = []
            announcer.textChanged.connect(function() { heard.push(announcer.text) })
            karctrl.queue.add(device.songs[115], 0, 0, 0, 0)
            tryCompare(announcer, "text", "A song queued, 6 in the queue", 10000)
            karctrl.playback.play(device.songs[116], 0, 0, 0, 0)
            tryVerify(function() { return announcer.text.indexOf("Playing") === 0 }, 10000,
                      announcer.text)
            // The device refuses a command: the controller's message is
            // told.
            var errors = []
            var onError = function(message) { errors.push(message) }
            karctrl.connection.errorOccurred.connect(onError)
            verify(device.send("error command-denied-in-non-karaoke-mode"))
            tryVerify(function() { return errors.length > 0 }, 10000)
            karctrl.connection.errorOccurred.disconnect(onError)
            // Told, though the player's next report may already follow it.
            tryVerify(function() { return heard.indexOf(errors[0]) >= 0 }, 10000,
                      heard.join(" | "))
            // The device drops the connection: the lost connection is
            // told, and the connection that comes back.
            heard = []
            verify(device.control("drop"))
            tryVerify(function() { return heard.indexOf("Connected to the device") >= 0 }, 30000,
                      heard.join(" | "))
            var lost = heard.indexOf("Not connected to the device")
            verify(lost >= 0, heard.join(" | "))
            verify(heard.indexOf("Connected to the device") > lost, heard.join(" | "))
            tryCompare(karctrl.connection, "state", KarConnection.Ok, 30000)
        }

        // The keyboard's evening in the scene: search, into the results,
        // queue with options, play at once; in the queue move, remove,
        // play; Space pauses.
        function test_keyboardReachesEverything() {
            var scene = createOpenScene({})
            var filter = findChild(scene, "filter")
            var queue = findChild(scene, "queue")
            filter.list.currentIndex = -1
            filter.focusSearch()
            keyClick(Qt.Key_Down)
            compare(filter.list.currentIndex, 0)
            verify(filter.list.activeFocus)
            keyClick(Qt.Key_End)
            compare(filter.list.currentIndex, fullModel.count - 1)
            keyClick(Qt.Key_Home)
            keyClick(Qt.Key_Down)
            compare(filter.list.currentIndex, 1)
            // The item bar loads.
            tryVerify(function() { return findChild(filter.list.currentItem, "keyField") !== null })
            // Tab reaches the row's option fields; Right steps the key.
            var key = findChild(filter.list.currentItem, "keyField")
            for (var i = 0; i < 8 && !key.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(key.activeFocus, "Tab reaches the key field")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Escape) // nothing to close: stays
            filter.list.forceActiveFocus()
            var sent = fullModel.getItem(1, "num") + " 1 0 0 _ "
            var mark = device.mark()
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(device.sentSince(mark), ["player-play " + sent])
            tryCompare(karctrl.playback, "playerState", KarPlayback.Playing, 10000)
            mark = device.mark()
            keyClick(Qt.Key_Return)
            compare(device.sentSince(mark), ["reserve-add " + sent])
            tryCompare(queueModel, "count", 6, 10000)

            // Alt+2 and Alt+1 jump between the lists.
            keyClick(Qt.Key_1, Qt.AltModifier)
            verify(queue.list.activeFocus)
            queue.list.currentIndex = 2
            mark = device.mark()
            keyClick(Qt.Key_Up, Qt.AltModifier)
            keyClick(Qt.Key_Down, Qt.AltModifier)
            keyClick(Qt.Key_Delete)
            compare(device.sentSince(mark), ["reserve-move 2 1", "reserve-move 1 2", "reserve-delete 2"])
            tryCompare(queueModel, "count", 5, 10000)

            // Space pauses the song playing; then the next, and stop.
            mark = device.mark()
            keyClick(Qt.Key_Space)
            compare(device.sentSince(mark), ["player-pause"])
            mark = device.mark()
            keyClick(Qt.Key_N, Qt.ControlModifier)
            keyClick(Qt.Key_Period, Qt.ControlModifier)
            compare(device.sentSince(mark), ["player-stop", "player-play", "player-stop"])
        }

        // Keys a text field takes never act on the window from it.
        function test_noShortcutFromATextField_data() {
            return [
                { tag: "Space", key: Qt.Key_Space, text: " " },
                { tag: "slash", key: Qt.Key_Slash, text: "/" },
                { tag: "question mark", key: Qt.Key_Question, text: "?" },
                { tag: "Delete", key: Qt.Key_Delete, text: "" }
            ]
        }

        function test_noShortcutFromATextField(data) {
            var scene = createOpenScene({})
            var filter = findChild(scene, "filter")
            filter.focusSearch()
            var mark = device.mark()
            keyClick(data.key)
            compare(device.sentSince(mark), [])
            verify(!findChild(scene, "keysOverlay").visible)
            if (data.text.length > 0)
                compare(filter.searchText, data.text)
        }

        // Whether the item with the focus shows it: a focus frame of its own,
        // its list's current row framed, or (text fields and combo boxes)
        // the focus border their style draws.
        function focusShown(item) {
            // The control may be a focus scope around the item that has
            // the focus: any of them may show it.
            for (var a = item; a && a.activeFocus; a = a.parent) {
                if (a.style !== undefined)
                    return true
                var holders = [a]
                if (a.currentItem)
                    holders.push(a.currentItem)
                for (var h = 0; h < holders.length; ++h) {
                    for (var i = 0; i < holders[h].children.length; ++i) {
                        var c = holders[h].children[i]
                        if (c.shown !== undefined && c.border !== undefined && c.visible)
                            return true
                    }
                }
            }
            return false
        }

        function named(item) {
            for (var a = item; a; a = a.parent) {
                if (a.objectName)
                    return a.objectName
            }
            return String(item)
        }

        // Tab from the window's first control around to it again: every
        // stop is shown and shows the focus, and the sections come in
        // reading order, the player first and the right panel last.  A
        // list without rows has nothing to show the focus on and is passed.
        function test_tabVisitsEveryControlInReadingOrder_data() {
            return [
                { tag: "lists with rows", empty: false },
                { tag: "queue and black list empty", empty: true }
            ]
        }

        function test_tabVisitsEveryControlInReadingOrder(data) {
            var scene = createOpenScene({})
            if (data.empty) {
                verify(device.reset())
                tryCompare(findChild(scene, "queueList"), "count", 0)
                tryCompare(findChild(scene, "blackListView"), "count", 0)
            }
            var first = findChild(scene, "stopButton")
            first.forceActiveFocus()
            var order = []
            // Every object name above each stop: its section, its list.
            var places = []
            var item = first
            for (var step = 0; step < 300; ++step) {
                verify(item.visible, named(item) + " has the focus but is hidden")
                verify(focusShown(item), named(item) + " has the focus but does not show it")
                order.push(named(item))
                var names = []
                for (var a = item; a; a = a.parent) {
                    if (a.objectName)
                        names.push(a.objectName)
                }
                places.push(names)
                keyClick(Qt.Key_Tab)
                item = top.Window.activeFocusItem
                verify(item !== null)
                if (item === first)
                    break
            }
            verify(item === first, "Tab comes round to the first control: " + order.join(" "))
            function firstStopIn(name) {
                for (var p = 0; p < places.length; ++p) {
                    if (places[p].indexOf(name) >= 0)
                        return p
                }
                return -1
            }
            var sections = ["player", "queue", "filter", "blacklist", "rpanel"]
            var last = -1
            for (var s = 0; s < sections.length; ++s) {
                var at = firstStopIn(sections[s])
                verify(at > last, sections[s] + " after the one before it: " + order.join(" "))
                last = at
            }
            // Every list with rows is a stop, and only those.
            var lists = ["queueList", "resultsList", "blackListView", "topList", "userList"]
            for (var n = 0; n < lists.length; ++n) {
                var rows = findChild(scene, lists[n]).count
                compare(firstStopIn(lists[n]) >= 0, rows > 0,
                        lists[n] + " with " + rows + " rows: " + order.join(" "))
            }
        }

        function test_helpListsTheTableAndCloses() {
            var scene = createOpenScene({})
            var overlay = findChild(scene, "keysOverlay")
            var filter = findChild(scene, "filter")
            filter.list.forceActiveFocus()
            keyClick(Qt.Key_Question, Qt.ShiftModifier)
            verify(overlay.visible)
            compare(findChild(overlay, "keysList").count, keyBindings.rowCount())
            keyClick(Qt.Key_Escape)
            verify(!overlay.visible)
            keyClick(Qt.Key_F1)
            verify(overlay.visible)
            keyClick(Qt.Key_F1)
            verify(!overlay.visible)
        }
    }
}
