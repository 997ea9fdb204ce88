import QtQuick 2.4
import QtTest 1.1
import "../../qml/VynManager"

// The queue on the real queue: inserting dropped songs and moving
// rows as sequences of one-step device commands, the row buttons, undo and
// the total duration, each checked on the device's lines and on the list
// the device reported back.
Item {
    id: top
    width: 900
    height: 400

    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }

    Queue {
        id: queue
        width: parent.width
    }

    TestCase {
        name: "Queue"
        when: windowShown

        // The queue's song numbers, top to bottom.
        function queued() {
            var list = []
            for (var i = 0; i < queueModel.count; ++i)
                list.push(queueModel.getItem(i, "num"))
            return list
        }

        // A queue of `rows` songs of the catalogue, as the device reports
        // it, with no undo steps; answers their numbers.
        function fill(rows) {
            verify(device.reset())
            var songs = []
            for (var i = 0; i < rows; ++i) {
                songs.push(device.songs[10 + i])
                karctrl.queue.add(songs[i], 0, 0, 0, 0)
            }
            waitForQueue(songs)
            karctrl.queueUndo.reset()
            queue.list.forceLayout()
            return songs
        }

        // The list after the device reported a change.
        function waitForQueue(songs) {
            tryVerify(function() { return queued().join(",") === songs.join(",") }, 10000,
                      "the queue " + queued().join(",") + " becomes " + songs.join(","))
            queue.list.forceLayout()
        }

        // songs with the entry at from moved to to.
        function moved(songs, from, to) {
            var list = songs.slice()
            var entry = list.splice(from, 1)[0]
            list.splice(to, 0, entry)
            return list
        }

        // The middle of a row, in the list's coordinates.
        function rowY(row) {
            return row * 26 + 13
        }

        function init() {
            queue.sectionVisible = true
            queue.selected = false
            queue.list.currentIndex = -1
        }

        function cleanupTestCase() {
            verify(device.reset())
        }

        function test_singerRotationAndNextUp() {
            verify(device.reset())
            var ann = device.songs[10]
            var bob = device.songs[11]
            // The singers are noted as the window notes them, before the
            // device reports the songs.
            karctrl.singers.noteAdded(ann, "Ann")
            karctrl.queue.add(ann, 0, 0, 0, 0)
            karctrl.singers.noteAdded(bob, "Bob")
            karctrl.queue.add(bob, 0, 0, 0, 0)
            waitForQueue([ann, bob])
            var singer = findChild(queue.list.itemAtIndex(0), "singerText")
            compare(singer.text, "Ann")
            verify(singer.visible)

            mouseClick(findChild(queue, "rotationSwitch"))
            compare(karsettings.queueRotation, true)
            compare(settingsFile.read("queue/rotation"), true)

            // Bob waits for Ann's song and its pause.
            var wait = karctrl.queue.waitBefore(1)
            verify(wait > queueModel.getItem(0, "duration"), wait)
            var strip = findChild(queue, "rotationStrip")
            var texts = []
            for (var i = 0; i < strip.children.length; ++i)
                texts.push(strip.children[i].text)
            verify(texts.indexOf("Ann in 0 min") >= 0, texts.join("|"))
            verify(texts.indexOf("Bob in " + Math.round(wait / 60) + " min") >= 0, texts.join("|"))
            karsettings.queueRotation = false
            verify(device.reset())
        }

        // The drop's row is the row under the pointer; the queue part
        // walks the song there one row at a time.
        function test_dropAt_data() {
            return [
                { tag: "third row of six", rows: 6, index: 2, row: 2,
                  moves: ["reserve-move 6 5", "reserve-move 5 4", "reserve-move 4 3",
                          "reserve-move 3 2"] },
                { tag: "below the rows", rows: 6, index: -1, row: 6, moves: [] }
            ]
        }

        function test_dropAt(data) {
            var songs = fill(data.rows)
            var num = device.songs[30]
            var mark = device.mark()
            queue.dropAt(data.index, num, 1, -2, 3, 4)
            songs.splice(data.row, 0, num)
            waitForQueue(songs)
            compare(device.sentSince(mark),
                    ["reserve-add " + num + " 1 -2 3 lines:4 "].concat(data.moves))
            compare(queueModel.getItem(data.row, "opts").key, 1)
            compare(queueModel.getItem(data.row, "opts").tempo, -2)
        }

        // The row under the drop point goes to the queue part, and the row
        // the entry ends on becomes current; nothing moved leaves the
        // current row.
        function test_songMove_data() {
            return [
                { tag: "below the rows", rows: 3, src: 0, dst: -1, current: 2,
                  moves: ["reserve-move 0 1", "reserve-move 1 2"] },
                { tag: "down three rows", rows: 6, src: 1, dst: 4, current: 4,
                  moves: ["reserve-move 1 2", "reserve-move 2 3", "reserve-move 3 4"] },
                { tag: "up three rows", rows: 6, src: 4, dst: 1, current: 1,
                  moves: ["reserve-move 4 3", "reserve-move 3 2", "reserve-move 2 1"] },
                { tag: "nothing to move", rows: 3, src: 1, dst: 1, current: -1, moves: [] }
            ]
        }

        function test_songMove(data) {
            var songs = fill(data.rows)
            var y = data.dst < 0 ? data.rows * 26 + 40 : rowY(data.dst)
            var mark = device.mark()
            queue.songMove(data.src, songs[data.src], 0, 0, 0, 0, 20, y)
            compare(queue.list.currentIndex, data.current)
            if (data.current >= 0)
                waitForQueue(moved(songs, data.src, data.current))
            compare(device.sentSince(mark), data.moves)
            compare(queued(), data.current >= 0 ? moved(songs, data.src, data.current) : songs)
        }

        function selectRow(row) {
            queue.selected = true
            queue.list.currentIndex = row
            var item = queue.list.currentItem
            // Wait until the row has grown and shows its buttons.
            tryCompare(item, "height", 56)
            return item
        }

        function test_upButtonOnFirstRowSendsNothing() {
            var songs = fill(3)
            var row = selectRow(0)
            var mark = device.mark()
            mouseClick(findChild(row, "upButton"))
            compare(device.sentSince(mark), [])
            compare(queue.list.currentIndex, 0)
            compare(queued(), songs)
        }

        function test_upButtonMovesAndFollows() {
            var songs = fill(3)
            var row = selectRow(2)
            var mark = device.mark()
            mouseClick(findChild(row, "upButton"))
            compare(queue.list.currentIndex, 1)
            waitForQueue(moved(songs, 2, 1))
            compare(device.sentSince(mark), ["reserve-move 2 1"])
        }

        function test_downButtonOnFinalRowStaysThere() {
            var songs = fill(3)
            var row = selectRow(2)
            var mark = device.mark()
            mouseClick(findChild(row, "downButton"))
            compare(device.sentSince(mark), [])
            compare(queue.list.currentIndex, 2)
            compare(queued(), songs)
        }

        function test_removeButton() {
            var songs = fill(3)
            var row = selectRow(1)
            var mark = device.mark()
            mouseClick(findChild(row, "removeButton"))
            waitForQueue([songs[0], songs[2]])
            compare(device.sentSince(mark), ["reserve-delete 1"])
        }

        function test_itemBarEditsTheQueuedSong() {
            fill(3)
            var row = selectRow(1)
            // The item bar reports a step; the list tells the device.
            var loader = null
            for (var i = 0; i < row.children.length; ++i) {
                if (row.children[i].hasOwnProperty("sourceComponent"))
                    loader = row.children[i]
            }
            verify(loader !== null)
            tryCompare(loader, "status", 1)
            var mark = device.mark()
            row.item.tempoUp()
            loader.item.tempoChanged()
            loader.item.keyChanged()
            loader.item.lineCountChanged()
            compare(device.sentSince(mark), ["reserve-modify 1 tempo 1", "reserve-modify 1 key 0",
                                             "reserve-modify 1 lines _"])
            tryVerify(function() { return queueModel.getItem(1, "opts").tempo === 1 }, 10000,
                      "the device reports the new tempo")
        }

        function test_undoAndRedo() {
            var songs = fill(3)
            var undoButton = findChild(queue, "undoButton")
            var redoButton = findChild(queue, "redoButton")
            verify(undoButton.visible)
            verify(!undoButton.enabled)
            var mark = device.mark()
            mouseClick(undoButton)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(device.sentSince(mark), [])

            // Two moves, both undone (button, then keys) and both redone
            // (keys, then button).
            karctrl.queue.moveUp(2)
            waitForQueue(moved(songs, 2, 1))
            karctrl.queue.moveUp(1)
            var edited = moved(moved(songs, 2, 1), 1, 0)
            waitForQueue(edited)
            tryCompare(undoButton, "enabled", true)
            compare(undoButton.hintText, "Undo moving the song (Ctrl+Z)")
            mouseClick(undoButton)
            waitForQueue(moved(songs, 2, 1))
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            waitForQueue(songs)
            tryCompare(redoButton, "enabled", true)
            keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier)
            waitForQueue(moved(songs, 2, 1))
            mouseClick(redoButton)
            waitForQueue(edited)
            // The keys are the list's now, not a text field's.
            verify(queue.list.activeFocus)

            // Another remote changed the list meanwhile: the undo is not
            // sent, and the hint says why.
            mark = device.mark()
            verify(device.send("reserve-list\t" + edited[1] + " 0 0 0 _\t" + edited[0] + " 0 0 0 _\t"
                               + edited[2] + " 0 0 0 _"))
            waitForQueue([edited[1], edited[0], edited[2]])
            // Away from the buttons, whose own hints share the popup.
            mouseMove(queue.list, 5, queue.list.height - 5)
            karctrl.queueUndo.undo()
            compare(hintPopup.hintText, "Cannot undo: the list has changed since")
            tryVerify(function() { return hintPopup.shown })
            tryVerify(function() { return !hintPopup.shown }, 10000)
            compare(device.sentSince(mark), [])
        }

        // The seconds are the queue part's: every song's length, and a
        // pause of 10 s for each when more than one is queued.  The header
        // shows them as a time of day, and nothing for an empty queue.
        function test_totalDuration_data() {
            return [
                { tag: "one song", rows: 1 },
                { tag: "two songs and their pauses", rows: 2 },
                { tag: "over an hour", hour: true }
            ]
        }

        function clock(seconds) {
            function two(n) { return (n < 10 ? "0" : "") + n }
            return two(Math.floor(seconds / 3600)) + ":" + two(Math.floor(seconds / 60) % 60) + ":"
                    + two(seconds % 60)
        }

        function test_totalDuration(data) {
            verify(device.reset())
            var seconds = 0
            var songs = []
            for (var i = 0; data.hour ? seconds < 3600 : i < data.rows; ++i) {
                songs.push(device.songs[40 + i])
                karctrl.queue.add(songs[i], 0, 0, 0, 0)
                waitForQueue(songs)
                seconds = 0
                for (var r = 0; r < songs.length; ++r)
                    seconds += queueModel.getItem(r, "duration") + (songs.length > 1 ? 10 : 0)
            }
            tryCompare(karctrl.queue, "totalWait", seconds, 10000)
            compare(queue.totalDurationText, "Total duration: " + clock(seconds))
            verify(queue.totalDurationVisible)
            verify(device.reset())
            verify(!queue.totalDurationVisible)
        }

        function test_heightFollowsTheHeader() {
            queue.sectionVisible = false
            tryCompare(queue, "height", 30)
            queue.sectionVisible = true
            tryCompare(queue, "height", 30 + queue.sectionHeight)
        }
    }
}
