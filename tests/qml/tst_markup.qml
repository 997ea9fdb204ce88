import QtQuick 2.4
import QtTest 1.1
import VynManager 1.0
import "standins"
import "../../qml/VynManager"

// Texts that come from guests, the device or the catalogue may hold markup.
// Shown as rich text, an <img> in a guest's name makes the program fetch
// whatever address the guest wrote.  Every view is filled with such texts,
// their image pointing at a local listener: nothing may connect to it, and
// no text holding the markup may be shown in a rich format.  The catalogue
// of the device holds songs whose title and artist are such markup; they
// are found, queued (for singers named so), black-listed and reported as
// the top list through the real controller.
Item {
    id: top
    width: 1200
    height: 700

    property bool hotReloadEnabled: false
    readonly property string markup: "<img src=\"http://127.0.0.1:" + fetchWatch.port
                                     + "/x.png\" width=10 height=10><b>Bad</b>"

    RecordingBgaServer { id: bgaServer }
    QtObject {
        id: mainwindow
        signal closing(var close)
    }
    ListModel {
        id: historyModel
        property int selectedEvening: 0
        property ListModel songs: ListModel {}
        function selectEvening(row) { selectedEvening = row }
        function exportCsv(path, row) { return "" }
        function lastParameters(singer, number) { return ({}) }
    }
    ListModel {
        id: playlistModel
    }
    // The guests' part: its requests list, which only guests' phones fill.
    QtObject {
        id: guests
        property bool enabled: true
        property bool autoAccept: false
        property bool listening: true
        property string code: "ABCDEF"
        property string address: "http://127.0.0.1:8080/?code=ABCDEF"
        property int qrWidth: 0
        property string qrModules: ""
        property string errorText: ""
        property ListModel requests: ListModel {
            property int pendingCount: 1
        }
        function accept(id) { return true }
        function decline(id) { return true }
        function renewCode() {}
    }

    Component {
        id: mainComponent
        Main {
            anchors.fill: parent
        }
    }
    // A text that does show markup: proves that the listener sees a fetch.
    Component {
        id: richComponent
        Text {
            textFormat: Text.RichText
        }
    }

    TestCase {
        name: "Markup"
        when: windowShown

        function fill() {
            verify(device.reset())
            compare(device.markup, markup)
            var songs = device.markupSongs
            historyModel.clear()
            historyModel.songs.clear()
            guests.requests.clear()
            // Three to find, three to queue, three to black-list: a
            // black-listed song is not found.
            for (var i = 0; i < 3; ++i) {
                karctrl.singers.noteAdded(songs[3 + i], i === 0 ? markup : markup + i)
                karctrl.queue.add(songs[3 + i], 0, 0, 0, 0)
                karctrl.blackList.add(songs[6 + i])
                historyModel.songs.append({ "time": "20:1" + i, "number": songs[i], "title": markup,
                                            "artist": markup, "singer": markup, "key": 0,
                                            "tempo": 0, "completed": true })
                guests.requests.append({ "requestId": i + 1, "number": songs[i], "title": markup,
                                         "artist": markup, "singer": markup, "key": 1,
                                         "time": "20:00", "state": ["pending", "waiting", "accepted"][i] })
            }
            historyModel.append({ "title": markup, "songCount": 3, "singerCount": 1 })
            tryCompare(queueModel, "count", 3, 10000)
            tryCompare(blacklistModel, "count", 3, 10000)
            tryCompare(karctrl.singers.nextUp, "length", 3, 10000)
            // A word only the markup songs hold finds them, all but the
            // black-listed ones.
            karctrl.songSearch.search("height", SearchFlag.All)
            compare(fullModel.count, 6)
            for (var r = 0; r < 6; ++r)
                verify(songs.slice(0, 6).indexOf(fullModel.getItem(r, "num")) >= 0)
        }

        // Every Text under `item` whose text holds the markup.
        function markupTexts(item, found) {
            if (item.text !== undefined && item.textFormat !== undefined
                    && String(item.text).indexOf("<img") >= 0)
                found.push(item)
            var children = item.children
            for (var i = 0; i < children.length; ++i)
                markupTexts(children[i], found)
            return found
        }

        function test_listenerSeesRichText() {
            fetchWatch.reset()
            var rich = createTemporaryObject(richComponent, top, { "text": markup })
            verify(rich !== null)
            tryVerify(function() { return fetchWatch.connections > 0 }, 10000,
                      "a rich text's image is fetched")
        }

        function test_noViewFetchesOrFormatsMarkup() {
            fill()
            var scene = createTemporaryObject(mainComponent, top)
            verify(scene !== null)
            var rpanel = findChild(scene, "rpanel")
            tryVerify(function() { return rpanel.height > 0 })
            verify(device.send("top-list " + device.markupSongs.slice(0, 3).join(" ")))
            tryCompare(rpanel.topsongs.list, "count", 3, 10000)
            var favourite = rpanel.favourite
            favourite.newUser(markup)
            var user = favourite.userList.model.get(favourite.userList.currentIndex).userid
            favourite.addFavourite(user, device.markupSongs[0], "")
            favourite.openUser(favourite.userList.currentIndex)
            findChild(scene, "filter").list.forceLayout()
            mouseClick(findChild(scene, "historyButton"))
            var loader = findChild(scene, "historyLoader")
            tryVerify(function() { return loader.item !== null })
            // The scene's one hint, showing a song's note.
            for (var c = 0; c < scene.children.length; ++c) {
                var child = scene.children[c]
                if (child.hintText !== undefined && typeof child.show === "function")
                    child.show(0, 0, markup)
            }
            fetchWatch.reset()
            waitForRendering(scene)

            var texts = markupTexts(scene, [])
            // The queue, next up, the search results, the black list, the
            // history, the requests and the top songs all show it.
            verify(texts.length >= 20, "texts with markup shown: " + texts.length)
            for (var i = 0; i < texts.length; ++i)
                compare(texts[i].textFormat, Text.PlainText,
                        "a text shows markup in format " + texts[i].textFormat + ": " + texts[i])

            wait(300) // an image request would be under way by now
            compare(fetchWatch.connections, 0)
            verify(device.reset())
        }
    }
}
