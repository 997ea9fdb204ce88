import QtQuick 2.4
import QtTest 1.1
import QtQuick.LocalStorage 2.0 as Sql
import "standins"
import "../../qml/VynManager"

// The background audio section: its playlist kept between runs, the row
// that follows a finished file, the server's reports, the volume and the
// cover that keeps the section inactive.
Item {
    id: top
    width: 400
    height: 400

    RecordingBgaServer { id: bgaServer }
    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
    Component { id: sectionComponent; BGAPlayer { width: 400; height: 365 } }

    TestCase {
        name: "BGAPlayer"
        when: windowShown

        function db() {
            return Sql.LocalStorage.openDatabaseSync("playlist", "1.0", "Playlist Database", 1000000)
        }

        function stored() {
            var rows = []
            db().transaction(function(tx) {
                tx.executeSql("CREATE TABLE IF NOT EXISTS playlist(id INTEGER PRIMARY KEY,filepath TEXT,artist TEXT,title TEXT);")
                var rs = tx.executeSql("SELECT filepath,artist,title FROM playlist;")
                for (var i = 0; i < rs.rows.length; ++i)
                    rows.push(rs.rows.item(i).filepath + "|" + rs.rows.item(i).artist + "|" + rs.rows.item(i).title)
            })
            return rows
        }

        function entry(name) {
            return { "filepath": "/music/" + name + ".mp3", "artist": "Artist " + name, "title": "Title " + name }
        }

        function create(store) {
            settingsFile.reset(store || {})
            var section = createTemporaryObject(sectionComponent, top)
            verify(section !== null)
            bgaServer.clearCalls()
            return section
        }

        function createWith(names, store) {
            var section = create(store)
            bgaServer.entries = names.map(entry)
            section.appendFiles(["file:///music"])
            bgaServer.clearCalls()
            return section
        }

        function init() {
            stored()
            db().transaction(function(tx) { tx.executeSql("DELETE FROM playlist;") })
            bgaServer.entries = []
        }

        function test_playlistKeptBetweenRuns() {
            var section = create()
            compare(section.playlist.count, 0)
            bgaServer.entries = [entry("b"), entry("a")]
            section.appendFiles(["file:///music"])
            compare(section.playlist.count, 2)
            section.destroy()
            wait(0)
            compare(stored(), ["/music/b.mp3|Artist b|Title b", "/music/a.mp3|Artist a|Title a"])
            var again = create()
            compare(again.playlist.count, 2)
            compare(again.playlist.get(0).filepath, "/music/b.mp3")
            compare(again.playlist.get(1).title, "Title a")
            // Written whole: no record is doubled by a second save.
            again.destroy()
            wait(0)
            compare(stored().length, 2)
        }

        function test_nextRow_data() {
            return [
                { tag: "empty playlist", current: 0, count: 0, shuffle: false, next: -1 },
                { tag: "after the final row the first", current: 2, count: 3, shuffle: false, next: 0 },
                { tag: "the following row", current: 0, count: 3, shuffle: false, next: 1 },
                { tag: "after a stop the first", current: -1, count: 3, shuffle: false, next: 0 },
                { tag: "a removed playing row counts from its index", current: 2, count: 2, shuffle: false,
                  next: 1 },
                { tag: "shuffle with one row repeats it", current: 0, count: 1, shuffle: true, next: 0 }
            ]
        }

        function test_nextRow(data) {
            var names = []
            for (var i = 0; i < data.count; ++i)
                names.push(String(i))
            var section = createWith(names)
            compare(section.playlist.count, data.count)
            compare(section.playlist.nextRow(data.current, data.shuffle), data.next)
        }

        function test_shuffleStaysInsideThePlaylist() {
            var section = createWith(["a", "b", "c"])
            var seen = {}
            for (var i = 0; i < 200; ++i) {
                var row = section.playlist.nextRow(1, true)
                verify(row >= 0 && row < 3, "row " + row)
                seen[row] = true
            }
            // At random, not always the same row: every row comes up.
            compare(Object.keys(seen).length, 3)
        }

        function test_finishedStartsTheFollowingRow() {
            var section = createWith(["a", "b", "c"], { "multicast/volume": 30 })
            section.playerStart(2)
            compare(bgaServer.calls, ["setVolume(30)", "start(/music/c.mp3)"])
            bgaServer.clearCalls()
            bgaServer.progress(10, 100)
            verify(section.progressBar.visible)
            bgaServer.finished()
            compare(bgaServer.calls, ["setVolume(30)", "start(/music/a.mp3)"])
            compare(section.currentPlayingIndex, 0)
            verify(!section.progressBar.visible)
        }

        function test_shuffleWithOneRowRepeatsIt() {
            var section = createWith(["a"], { "multicast/random": true })
            verify(section.random)
            section.playerStart(0)
            bgaServer.clearCalls()
            bgaServer.finished()
            compare(bgaServer.calls.filter(function(c) { return c.indexOf("start(") === 0 }),
                    ["start(/music/a.mp3)"])
        }

        function test_finishedWithAnEmptyPlaylistStops() {
            var section = createWith(["a"])
            section.playerStart(0)
            section.clearPlaylist()
            bgaServer.clearCalls()
            bgaServer.finished()
            compare(bgaServer.calls, ["resume()", "stop()"])
        }

        function test_removingThePlayingRowKeepsTheIndex() {
            var section = createWith(["a", "b", "c"])
            section.playerStart(1)
            section.playlist.remove(1)
            compare(section.currentPlayingIndex, 1)
            bgaServer.clearCalls()
            bgaServer.finished()
            compare(bgaServer.calls.filter(function(c) { return c.indexOf("start(") === 0 }),
                    ["start(/music/a.mp3)"])
        }

        function test_errorStopsAndClearsThePlayingMark() {
            var section = createWith(["a", "b"])
            section.playerStart(1)
            section.playerPause()
            verify(section.paused)
            bgaServer.clearCalls()
            bgaServer.progress(5, 10)
            bgaServer.error("device gone")
            compare(bgaServer.calls, ["resume()", "stop()"])
            compare(section.currentPlayingIndex, -1)
            verify(!section.paused)
            verify(!section.progressBar.visible)
        }

        function test_volume() {
            // Restoring the stored volume sends nothing.
            var section = createWith(["a"], { "multicast/volume": 70 })
            compare(section.volume, 70)
            section.volume = 40
            compare(bgaServer.calls, [])
            section.playerStart(0)
            bgaServer.clearCalls()
            section.volume = 20
            compare(bgaServer.calls, ["setVolume(20)"])
            section.destroy()
            wait(0)
            compare(settingsFile.read("multicast/volume"), 20)
        }

        function test_coverTakesEveryPress() {
            var section = createWith(["a", "b"])
            waitForRendering(section)
            var cover = findChild(section, "cover")
            verify(cover.visible)
            compare(cover.opacity, 0.9)
            // A double click on the second row would start it.
            mouseDoubleClickSequence(section, 100, 30 + 40 + 25 + 12)
            mouseClick(section, 200, 30 + 20)
            compare(bgaServer.calls, [])
            compare(section.list.currentIndex, 0)
            // The header still expands and collapses.
            mouseClick(section, 20, 15)
            verify(!section.sectionVisible)
        }
    }
}
