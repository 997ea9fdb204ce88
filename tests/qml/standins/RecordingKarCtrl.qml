import QtQuick 2.4
import SceneTest 1.0

// Stands in for the controller where the real one cannot serve: the
// device chooser's test, whose picks would move the scene tests' shared
// controller to another address and whose searches would broadcast.  Every
// command the scene sends is recorded as "name(arg,arg,...)" in `calls`,
// and the reports are plain signals the tests emit themselves.
QtObject {
    id: ctrl

    property var calls: []
    property string karIp: "127.0.0.1"
    property bool capitalizeArtists: false
    property int melodyLevel: 0
    // What the two dialogs answer, and the catalogue that
    // songSearch.songMapByNum reads: song number -> { num, title, artist }.
    property var userNameAnswer: ({ "accepted": false, "text": "" })
    property bool confirmAnswer: true
    property var catalogue: ({})
    // The singers part: the singers noted for queued songs, as
    // "number:singer", and the "Next up" strip's entries.
    property QtObject singers: QtObject {
        property bool rotation: false
        property var nextUp: []
        property var noted: []
        function noteAdded(num, singer) { noted.push(num + ":" + singer) }
    }
    // The devices a search found when several answered: rows of name and
    // address; the pick and a new search are recorded as "chooseDevice(row)"
    // and "searchDevices()".
    property ListModel devices: ListModel {
        property bool searchOffered: false
        function choose(row) { ctrl.record("chooseDevice", arguments) }
        function search() { ctrl.record("searchDevices", arguments) }
    }
    // The playback part: the real player status, which the tests feed with
    // the device's reports, the player's state, and its calls recorded as
    // "playback.triggerPlayAction()", "playback.play(...)" and so on.
    property QtObject playback: QtObject {
        property PlayerStatus status: PlayerStatus {}
        property int playerState: 0
        signal playerSongChanged(int number, string artist, string title)
        function triggerPlayAction() { ctrl.record("playback.triggerPlayAction", arguments) }
        function playNow(num, key, tempo, melody, lineCount) { ctrl.record("playback.playNow", arguments) }
        function play(num, key, tempo, melody, lineCount) { ctrl.record("playback.play", arguments) }
        function playOrQueue(num, songopts, lineCount) { ctrl.record("playback.playOrQueue", arguments) }
        function playLast() { ctrl.record("playback.playLast", arguments) }
        function next() { ctrl.record("playback.next", arguments) }
        function rewind() { ctrl.record("playback.rewind", arguments) }
        function pause() { ctrl.record("playback.pause", arguments) }
        function stop() { ctrl.record("playback.stop", arguments) }
        function toneUp() { ctrl.record("playback.toneUp", arguments) }
        function toneDown() { ctrl.record("playback.toneDown", arguments) }
        function tempUp() { ctrl.record("playback.tempUp", arguments) }
        function tempDown() { ctrl.record("playback.tempDown", arguments) }
        function melodyUp() { ctrl.record("playback.melodyUp", arguments) }
        function melodyDown() { ctrl.record("playback.melodyDown", arguments) }
    }
    // The queue part: the seconds until the queue is sung through, and its
    // commands recorded as "queue.add(...)", "queue.insertAt(row,...)",
    // "queue.moveRow(from,to)" and so on; moveRow answers `moveRowAnswer`,
    // the row the entry would end on.
    property QtObject queue: QtObject {
        property int totalWait: 0
        property int moveRowAnswer: -1
        function insertAt(row, num, key, tempo, melody, lineCount) { ctrl.record("queue.insertAt", arguments) }
        function moveRow(from, to) { ctrl.record("queue.moveRow", arguments); return moveRowAnswer }
        function queue(num, key, tempo, melody, lineCount) { ctrl.record("queue.reserv", arguments) }
        function addFirst(num, key, tempo, melody, lineCount) { ctrl.record("queue.addFirst", arguments) }
        function setTempo(pos, value) { ctrl.record("queue.setTempo", arguments) }
        function setKey(pos, value) { ctrl.record("queue.setKey", arguments) }
        function setMelody(pos, value) { ctrl.record("queue.setMelody", arguments) }
        function setLineCount(pos, value) { ctrl.record("queue.setLineCount", arguments) }
        function moveUp(pos) { ctrl.record("queue.moveUp", arguments) }
        function moveDown(pos) { ctrl.record("queue.moveDown", arguments) }
        function move(from, to) { ctrl.record("queue.move", arguments) }
        function remove(pos) { ctrl.record("queue.remove", arguments) }
        function clear() { ctrl.record("queue.clear", arguments) }
    }
    // The black list part: the device's switch, which the tests set to
    // report it (or emit enabledChanged() to report it unchanged), and the
    // calls recorded as "blackList.add(num)" and so on.
    property QtObject blackList: QtObject {
        property bool enabled: false
        function add(num) { ctrl.record("blackList.add", arguments) }
        function remove(num) { ctrl.record("blackList.remove", arguments) }
        function clear() { ctrl.record("blackList.clear", arguments) }
        function addSearchResult() { ctrl.record("blackList.addSearchResult", arguments) }
        function sort(flags) { ctrl.record("blackList.sort", arguments) }
        function setEnabled(enabled) { ctrl.record("blackList.setEnabled", arguments) }
    }
    // The search part: a search recorded as "songSearch.search(text,flags)",
    // its result reported by the tests, and the songs of `catalogue`.
    property QtObject songSearch: QtObject {
        signal searchResultChanged(int available, int total)
        function search(text, flags) { ctrl.record("songSearch.search", arguments) }
        function songMapByNum(num) { return ctrl.catalogue.hasOwnProperty(num) ? ctrl.catalogue[num] : ({}) }
    }
    // The device's statistics part: the song counter, the newest song's
    // date and the top list, all reported by the tests.
    property QtObject statistics: QtObject {
        property int songCounter: 0
        property string lastSongDate: ""
        signal topSongsListChanged(var items)
    }
    // The undo steps of the queue: what the buttons show, and the
    // calls recorded as "undo()" and "redo()".
    property QtObject queueUndo: QtObject {
        property bool canUndo: false
        property bool canRedo: false
        property string undoText: ""
        property string redoText: ""
        signal skipped(string note)
        function undo() { ctrl.record("undo", arguments) }
        function redo() { ctrl.record("redo", arguments) }
    }

    signal importComments(var comments)
    // The connection part: its state (KarConnection.Online, ...), set by
    // the tests, and its errors, which the tests emit.
    property QtObject connection: QtObject {
        property int state: 0
        signal errorOccurred(string message, int icon)
    }

    // Every recorded call, for a test whose stand-in answers as the device
    // would.
    signal recorded(string name, var args)

    function record(name, args) {
        var list = Array.prototype.slice.call(args)
        calls.push(name + "(" + list.join(",") + ")")
        recorded(name, list)
    }

    function clearCalls() {
        calls = []
    }

    function callsNamed(name) {
        return calls.filter(function(c) { return c.indexOf(name + "(") === 0 })
    }

    function setKarIp(ip) { record("setKarIp", arguments) }
    function setCapitalizeArtists(value) { record("setCapitalizeArtists", arguments) }
    function setMelodyLevel(value) { record("setMelodyLevel", arguments) }
    function confirm(question) { record("confirm", arguments); return confirmAnswer }
    function askForUserName(question) { record("askForUserName", arguments); return userNameAnswer }
}
