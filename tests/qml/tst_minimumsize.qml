import QtQuick 2.4
import QtTest 1.1
import "standins"
import "../../qml/VynManager"

// The window at its minimum size, 1000 x 560, in English and in Russian,
// with long song titles and names everywhere: in the right-hand panel, with
// the history and songbook bar at its foot, no text is wider than its box,
// no box reaches past the area that shows it, and no text or control lies
// over another.
Item {
    id: top
    width: 1000
    height: 560

    property bool hotReloadEnabled: false

    RecordingBgaServer { id: bgaServer }
    QtObject {
        id: mainwindow
        signal closing(var close)
    }
    // With them the panel keeps a bar at its foot for the history and the
    // songbook.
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
        name: "MinimumSize"
        when: windowShown

        readonly property string longTitle: "Ой, то не вечер, то не вечер, мне малым-мало спалось"
        readonly property string longArtist: "Государственный академический русский народный хор имени Пятницкого"

        function cleanup() {
            sceneLanguage.use("en")
        }

        function isControl(item) {
            return item.normalSource !== undefined || item.currentText !== undefined
                    || item.checked !== undefined
        }

        function isText(item) {
            return item.elide !== undefined && item.text !== undefined && item.font !== undefined
                    && String(item.text).length > 0
        }

        function shown(item) {
            return item.visible && item.opacity > 0
        }

        // The item's box in the panel, and the part of it that its
        // clipping ancestors let through.
        function boxes(item, panel) {
            var p = item.mapToItem(panel, 0, 0)
            var box = { x: p.x, y: p.y, w: item.width, h: item.height }
            var seen = { x: 0, y: 0, w: panel.width, h: panel.height }
            for (var a = item.parent; a && a !== panel; a = a.parent) {
                if (!a.clip)
                    continue
                var q = a.mapToItem(panel, 0, 0)
                var left = Math.max(seen.x, q.x)
                var upper = Math.max(seen.y, q.y)
                seen = { x: left, y: upper,
                         w: Math.min(seen.x + seen.w, q.x + a.width) - left,
                         h: Math.min(seen.y + seen.h, q.y + a.height) - upper }
            }
            return { box: box, seen: seen }
        }

        function describe(item) {
            return (item.objectName || "") + " '" + (item.text !== undefined ? item.text : "")
                    + "'"
        }

        function collect(item, list) {
            if (!shown(item))
                return
            if ((isText(item) || isControl(item)) && item.width > 0 && item.height > 0)
                list.push(item)
            for (var i = 0; i < item.children.length; ++i)
                collect(item.children[i], list)
        }

        function within(inner, outer) {
            return inner.x >= outer.x - 0.5 && inner.x + inner.w <= outer.x + outer.w + 0.5
        }

        function overlap(a, b) {
            return Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x) > 0.5
                    && Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y) > 0.5
        }

        function contains(ancestor, item) {
            for (var a = item.parent; a; a = a.parent) {
                if (a === ancestor)
                    return true
            }
            return false
        }

        function panelFaults(panel) {
            var items = []
            collect(panel, items)
            var placed = []
            var faults = []
            for (var i = 0; i < items.length; ++i) {
                var item = items[i]
                var b = boxes(item, panel)
                // Scrolled out of its list: not on screen.
                if (b.seen.w <= 0 || b.seen.h <= 0 || !overlap(b.box, b.seen))
                    continue
                if (isText(item) && item.elide === Text.ElideNone
                        && item.implicitWidth > item.width + 0.5)
                    faults.push("wider than its box, not elided: " + describe(item) + " "
                                + item.implicitWidth + " > " + item.width)
                if (!within(b.box, b.seen))
                    faults.push("runs past the edge: " + describe(item) + " at " + b.box.x + ".."
                                + (b.box.x + b.box.w) + ", shown " + b.seen.x + ".."
                                + (b.seen.x + b.seen.w))
                // What the eye sees of it is what may not lie over another.
                var left = Math.max(b.box.x, b.seen.x)
                var upper = Math.max(b.box.y, b.seen.y)
                placed.push({ item: item, box: {
                    x: left, y: upper,
                    w: Math.min(b.box.x + b.box.w, b.seen.x + b.seen.w) - left,
                    h: Math.min(b.box.y + b.box.h, b.seen.y + b.seen.h) - upper } })
            }
            for (var m = 0; m < placed.length; ++m) {
                for (var n = m + 1; n < placed.length; ++n) {
                    var one = placed[m].item
                    var other = placed[n].item
                    if (contains(one, other) || contains(other, one))
                        continue
                    if (overlap(placed[m].box, placed[n].box))
                        faults.push(describe(one) + " lies over " + describe(other))
                }
            }
            return faults
        }

        function checkPanel(panel, what) {
            var items = []
            collect(panel, items)
            verify(items.length > 10, what + ": the panel shows its contents")
            // Section heights are animated, and a busy machine lays lists
            // out over several frames: a fault counts once it has stayed
            // for 5 s.
            var faults = panelFaults(panel)
            for (var tries = 0; faults.length > 0 && tries < 50; ++tries) {
                wait(100)
                faults = panelFaults(panel)
            }
            // The test log cuts long messages: each fault gets a line.
            for (var f = 0; f < faults.length; ++f)
                console.log(what + ": " + faults[f])
            verify(faults.length === 0, what + ": " + faults.length + " faults, the first: " + faults[0])
        }

        function fillPanel(rpanel, singer) {
            // The device reports its top list: the catalogue's songs with
            // the long title and artist.
            var songs = device.longSongs
            verify(device.send("top-list " + songs.join(" ")))
            tryCompare(rpanel.topsongs.list, "count", 12, 10000)
            compare(rpanel.topsongs.model.get(0).title, longTitle)
            rpanel.topsongs.list.currentIndex = 1
            rpanel.topsongs.selected = true

            rpanel.favourite.newUser(singer)
            rpanel.favourite.addFavourite(rpanel.favourite.userId, songs[0], 0)
            rpanel.favourite.addFavourite(rpanel.favourite.userId, songs[1], 0)

            for (var j = 0; j < 4; ++j)
                rpanel.bgaplayer.playlist.append({ "filepath": "/music/" + j + ".mp3",
                                                   "artist": longArtist, "title": longTitle })
            rpanel.bgaplayer.list.currentIndex = 0
            rpanel.bgaplayer.selected = true
        }

        function test_rightPanelFits_data() {
            return [
                { tag: "English", language: "en" },
                { tag: "Russian", language: "ru" }
            ]
        }

        function test_rightPanelFits(data) {
            verify(sceneLanguage.use(data.language))
            settingsFile.reset({})
            var scene = createTemporaryObject(mainComponent, top)
            verify(scene !== null)
            var rpanel = findChild(scene, "rpanel")
            tryVerify(function() { return rpanel.height > 0 })
            compare(rpanel.width, rpanel.minimumWidth)
            fillPanel(rpanel, "Анастасия Александровна Константинопольская, " + data.tag)
            wait(150) // section heights are animated
            waitForRendering(scene)
            checkPanel(rpanel, data.tag + ", the list of singers")

            rpanel.favourite.openUser(rpanel.favourite.userList.currentIndex)
            rpanel.favourite.songList.currentIndex = 0
            rpanel.favourite.selected = true
            waitForRendering(scene)
            checkPanel(rpanel, data.tag + ", a singer's songs")
        }
    }
}
