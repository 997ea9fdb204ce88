import QtQuick 2.4
import QtTest 1.1
import QtQuick.Window 2.2
import VynManager 1.0
import "standins"
import "../../qml/VynManager"

// The window as a whole, on the real controller: layout of the right
// panel, splitters, the song counter, the theme chosen at start, section
// selection and the wiring of the controller and the settings dialog.
Item {
    id: top
    width: 1300
    height: 800

    // Reloading is on for these tests; the reloader records its requests.
    property bool hotReloadEnabled: true
    QtObject {
        id: reloader
        property var delays: []
        function scheduleReload(ms) { delays.push(ms) }
    }

    RecordingBgaServer { id: bgaServer }
    QtObject {
        id: mainwindow
        signal closing(var close)
    }

    Component {
        id: mainComponent
        Main {
            anchors.fill: parent
        }
    }

    TestCase {
        id: testCase
        name: "Main"
        when: windowShown

        function createMain(store) {
            settingsFile.reset(store || {})
            var scene = createTemporaryObject(mainComponent, top)
            verify(scene !== null)
            return scene
        }

        function test_smoke() {
            var scene = createMain()
            verify(findChild(scene, "rpanel") !== null)
        }

        function panel(scene) {
            var rpanel = findChild(scene, "rpanel")
            // Let the start-up layout settle before measuring.
            tryVerify(function() { return rpanel.height > 0 })
            return rpanel
        }

        function settle(rpanel) {
            wait(150) // height animations
        }

        function test_rebuildLayout_data() {
            return [
                { tag: "all open", open: [true, true, true], sender: "", result: [true, true, true] },
                { tag: "one collapsed", open: [true, false, true], sender: "favourite",
                  result: [true, false, true] },
                { tag: "only background audio", open: [false, false, true], sender: "topsongs",
                  result: [false, false, true] },
                { tag: "last one closed: favourites gives way to background audio",
                  open: [false, false, false], sender: "favourite", result: [false, false, true] },
                { tag: "last one closed: top songs gives way to background audio",
                  open: [false, false, false], sender: "topsongs", result: [false, false, true] },
                { tag: "last one closed: background audio gives way to favourites",
                  open: [false, false, false], sender: "bgaplayer", result: [false, true, false] }
            ]
        }

        function test_rebuildLayout(data) {
            var scene = createMain()
            var rpanel = panel(scene)
            var sections = [rpanel.topsongs, rpanel.favourite, rpanel.bgaplayer]
            var names = ["topsongs", "favourite", "bgaplayer"]
            // Collapse in an order that never closes the last open section
            // before the one the case is about.
            for (var i = 0; i < 3; ++i) {
                if (data.open[i])
                    sections[i].sectionVisible = true
            }
            for (var j = 0; j < 3; ++j) {
                if (!data.open[j] && names[j] !== data.sender)
                    sections[j].sectionVisible = false
            }
            if (data.sender !== "" && !data.open[names.indexOf(data.sender)])
                sections[names.indexOf(data.sender)].sectionVisible = false
            settle(rpanel)

            // The guests' requests, below the three, keep to their header
            // unless opened.
            var requests = rpanel.requests
            verify(requests.available)
            verify(!requests.sectionVisible)
            var open = 0
            var rest = rpanel.height - requests.minimumHeight
            for (var k = 0; k < 3; ++k) {
                compare(sections[k].sectionVisible, data.result[k], names[k])
                if (data.result[k])
                    ++open
                else
                    rest -= sections[k].minimumHeight
            }
            for (var m = 0; m < 3; ++m) {
                var expected = data.result[m] ? rest / open : sections[m].minimumHeight
                tryCompare(sections[m], "height", expected, 1000, names[m])
            }
            // The three and the requests' header fill the panel exactly.
            compare(sections[2].y + sections[2].height, requests.y)
            tryCompare(requests, "height", requests.minimumHeight)
            compare(requests.y + requests.height, rpanel.height)
        }

        function test_collapsedBackgroundAudioKeepsItsBar() {
            var scene = createMain()
            var rpanel = panel(scene)
            rpanel.bgaplayer.sectionVisible = false
            tryCompare(rpanel.bgaplayer, "height", 30 + 35, 1000)
        }

        function test_reserveSplitterLimits_data() {
            return [
                { tag: "far up", dy: -1000, height: 100 },
                { tag: "far down", dy: 1000, height: 480 },
                { tag: "a little down", dy: 50, height: 30 + 164 + 50 },
                { tag: "a little up", dy: -40, height: 30 + 164 - 40 }
            ]
        }

        function test_reserveSplitterLimits(data) {
            var scene = createMain({ "reserv/sectionVisible": true })
            var queue = findChild(scene, "queue")
            var splitter = findChild(scene, "queueSplitter")
            tryCompare(queue, "height", 30 + 164)
            mousePress(splitter, 100, 2)
            mouseMove(splitter, 100, 2 + data.dy)
            mouseRelease(splitter, 100, 2 + data.dy)
            compare(queue.height, data.height)
        }

        function test_reserveSplitterOnlyWhileExpanded() {
            var scene = createMain({ "reserv/sectionVisible": false })
            var splitter = findChild(scene, "queueSplitter")
            verify(!splitter.enabled)
        }

        function test_panelSplitterLimits_data() {
            return [
                { tag: "far left", dx: -500, width: 390 },
                { tag: "far right", dx: 500, width: 290 },
                { tag: "a little left", dx: -30, width: 320 }
            ]
        }

        function test_panelSplitterLimits(data) {
            var scene = createMain()
            var rpanel = panel(scene)
            compare(rpanel.width, 290)
            mousePress(rpanel.splitter, 2, 100)
            mouseMove(rpanel.splitter, 2 + data.dx, 100)
            mouseRelease(rpanel.splitter, 2 + data.dx, 100)
            compare(rpanel.width, data.width)
        }

        function test_panelWidthIsRestoredAndStored_data() {
            return [
                { tag: "stored", stored: 350, width: 350 },
                { tag: "too wide", stored: 1000, width: 390 },
                { tag: "not a number", stored: "wide", width: 290 },
                { tag: "missing", stored: undefined, width: 290 }
            ]
        }

        function test_panelWidthIsRestoredAndStored(data) {
            var store = {}
            if (data.stored !== undefined)
                store["rpanel/width"] = data.stored
            var scene = createMain(store)
            var rpanel = panel(scene)
            compare(rpanel.width, data.width)
            rpanel.width = 333
            scene.destroy()
            wait(0)
            compare(settingsFile.read("rpanel/width"), 333)
        }

        function test_songCounterNeedsAWideWindow_data() {
            return [
                { tag: "1210", width: 1210, visible: false },
                { tag: "1211", width: 1211, visible: true }
            ]
        }

        function test_songCounterNeedsAWideWindow(data) {
            top.width = data.width
            var scene = createMain()
            verify(device.send("counter 4321"))
            var counter = findChild(scene, "songCounter")
            tryCompare(counter, "text", "Song counter: 4321", 10000)
            compare(counter.visible, data.visible)
            top.width = 1300
        }

        function test_themeFollowsTheStoreAtOnce() {
            var scene = createMain({ "main/theme": "black", "main/language": 31 })
            var theme = findChild(scene, "colorTheme")
            compare(theme.currentThemeName, "black")
            verify(theme.dark)
            // The dialog's choice reaches the store's property; the window
            // changes with it, no restart.
            karsettings.theme = "white"
            compare(theme.currentThemeName, "white")
            verify(!theme.dark)
            compare(scene.color, theme.item.bgColor)
            karsettings.theme = "black"
            compare(theme.currentThemeName, "black")
            compare(scene.color, theme.item.bgColor)
        }

        function test_unknownStoredThemeStartsWhite() {
            ignoreWarning(new RegExp("unknown theme passed:"))
            var scene = createMain({ "main/theme": "dark" })
            compare(findChild(scene, "colorTheme").currentThemeName, "white")
        }

        function test_dialogChoicesAreNotRelayed() {
            // The dialog writes the settings store itself, and the
            // controller follows the store: the scene passes nothing on.
            createMain({ "search/popularity": "false" })
            var language = settingsFile.read("main/language")
            var theme = settingsFile.read("main/theme")
            var volume = karctrl.melodyLevel
            var capitalize = karctrl.capitalizeArtists
            var mark = device.mark()
            settings.ipAddressChanged("127.0.0.199")
            settings.melodyLevelChanged(volume + 1)
            settings.capitalizeArtistNamesChanged(!capitalize)
            settings.rankByPopularityChanged(true)
            settings.languageChanged(31)
            settings.themeChanged("black")
            compare(device.sentSince(mark), [])
            compare(karctrl.connection.karIp, device.address)
            compare(karctrl.connection.state, KarConnection.Ok)
            compare(karctrl.melodyLevel, volume)
            compare(karctrl.capitalizeArtists, capitalize)
            compare(settingsFile.read("search/popularity"), false)
            compare(settingsFile.read("main/language"), language)
            compare(settingsFile.read("main/theme"), theme)
        }

        function test_selectionRule() {
            var scene = createMain()
            var queue = findChild(scene, "queue")
            var filter = findChild(scene, "filter")
            var blacklist = findChild(scene, "blacklist")
            var rpanel = panel(scene)
            verify(filter.selected)
            verify(!queue.selected)

            queue.rowPressed()
            verify(queue.selected)
            verify(!filter.selected)

            rpanel.bgaplayer.rowPressed()
            verify(rpanel.bgaplayer.selected)
            verify(!queue.selected)

            rpanel.topsongs.rowPressed()
            verify(rpanel.topsongs.selected)
            // Only the background audio section itself clears its flag.
            verify(rpanel.bgaplayer.selected)

            blacklist.rowPressed()
            verify(blacklist.selected)
            verify(!rpanel.topsongs.selected)
        }

        function test_closingTheWindowClosesTheDialog() {
            createMain()
            settings.open()
            verify(settings.visible)
            mainwindow.closing(null)
            verify(!settings.visible)
        }

        function test_playerFollowsTheController() {
            verify(device.reset())
            var scene = createMain()
            var player = findChild(scene, "player")
            var status = karctrl.playback.status
            var first = device.songs[100]
            for (var i = 0; i < 3; ++i)
                karctrl.queue.add(device.songs[100 + i], 0, 0, 0, 0)
            tryCompare(player, "playHint", "Play reserved", 10000)
            // Space outside a text field presses the play button: the
            // device plays the first queued song.
            var mark = device.mark()
            verify(scene.windowKey({ "key": Qt.Key_Space, "modifiers": Qt.NoModifier, "text": " " }))
            verify(device.waitForLine("player-play", mark))
            tryCompare(status, "songNumber", first, 10000)
            var song = karctrl.songSearch.songMapByNum(first)
            tryCompare(player, "titleText", song.title + " - " + song.artist, 10000)
            tryCompare(player, "playHint", "Pause", 10000)
            verify(player.progressVisible)
            compare(player.elapsedText, status.elapsedText)
            mark = device.mark()
            verify(scene.windowKey({ "key": Qt.Key_Space, "modifiers": Qt.NoModifier, "text": " " }))
            compare(device.sentSince(mark), ["player-pause"])
            tryCompare(player, "playHint", "Continue", 10000)
            verify(device.reset())
        }

        function test_importedCommentsReplaceStoredOnes() {
            createMain()
            commentsStore.setComment(12345, "old text")
            commentsStore.setComment(23456, "kept")
            karctrl.importComments({ "12345": "imported", "777": "new" })
            compare(commentsStore.comment(12345), "imported")
            compare(commentsStore.comment(777), "new")
            compare(commentsStore.comment(23456), "kept")
            compare(commentsStore.comment(424242), "")
        }

        // The item bar of a search row toggles the song in the favourites
        // of the user shown in song mode.
        function test_favouriteButtonOfTheSearchRow() {
            var scene = createMain()
            var rpanel = panel(scene)
            var favourite = rpanel.favourite
            var filter = findChild(scene, "filter")
            karctrl.songSearch.search("", SearchFlag.All)
            var num = fullModel.getItem(0, "num")
            filter.list.forceLayout()
            filter.list.currentIndex = 0
            var row = filter.list.currentItem
            tryVerify(function() { return findChild(row, "favouriteButton") !== null })
            var button = findChild(row, "favouriteButton")
            // Only while a user's songs are shown.
            verify(!button.visible)
            favourite.newUser("Main scene singer")
            favourite.openUser(favourite.userList.currentIndex)
            tryVerify(function() { return button.visible })
            compare(String(button.source), "images/favadd")
            // Selecting the row reset its item: the key is chosen now.
            row.item.toneUp()
            row.item.toneUp()
            waitForRendering(scene)
            mouseClick(button)
            verify(favourite.isFavourite(num))
            compare(favourite.songList.model.get(0).songopts, row.item.value)
            compare((row.item.value >> 8) & 0xFF, 2)
            compare(String(button.source), "images/favremove")
            mouseClick(button)
            verify(!favourite.isFavourite(num))
            compare(String(button.source), "images/favadd")
            filter.list.currentIndex = -1
        }

        function test_f5AsksForAReload() {
            var scene = createMain()
            reloader.delays = []
            // Earlier tests show the dialog, which takes the activation.
            settings.close()
            top.Window.window.requestActivate()
            tryCompare(top.Window.window, "active", true)
            findChild(scene, "filter").forceActiveFocus()
            keyClick(Qt.Key_F5)
            compare(reloader.delays, [20])
        }

        function test_sectionStatesAreStored() {
            var scene = createMain({ "blacklist/sectionVisible": "true", "reserv/sectionVisible": false })
            var queue = findChild(scene, "queue")
            var blacklist = findChild(scene, "blacklist")
            verify(!queue.sectionVisible)
            verify(blacklist.sectionVisible)
            queue.sectionVisible = true
            scene.destroy()
            wait(0)
            compare(settingsFile.read("reserv/sectionVisible"), true)
            compare(settingsFile.read("blacklist/sectionVisible"), true)
            compare(settingsFile.read("top100/sectionVisible"), true)
        }
    }
}
