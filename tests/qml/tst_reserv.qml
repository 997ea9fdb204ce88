import QtQuick 2.4
import QtTest 1.1
import "standins"
import "../../qml/VynManager"

// The reserve list: inserting dropped songs and moving rows as sequences of
// one-step device commands, the row buttons and the total duration.
Item {
    id: top
    width: 900
    height: 400

    RecordingKarCtrl { id: karctrl }
    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
    ListModel {
        id: reservModel
        function getItem(row, role) { return get(row)[role] }
    }
    Component { id: itemComponent; FakeSongItem {} }

    Reserv {
        id: reserv
        width: parent.width
    }

    TestCase {
        name: "Reserv"
        when: windowShown

        function fill(rows) {
            reservModel.clear()
            for (var i = 0; i < rows; ++i) {
                var item = itemComponent.createObject(top, { "num": 1000 + i })
                reservModel.append({ "num": 1000 + i, "type": 2, "title": "Song " + i,
                                     "artist": "Singer " + i, "duration": 200, "bvocal": 0,
                                     "opts": item, "singer": "" })
            }
            reserv.list.forceLayout()
            karctrl.clearCalls()
        }

        // The middle of a row, in the list's coordinates.
        function rowY(row) {
            return row * 26 + 13
        }

        function init() {
            reserv.sectionVisible = true
            reserv.selected = false
            reserv.list.currentIndex = -1
        }

        function test_singerRotationAndNextUp() {
            fill(0)
            var item = itemComponent.createObject(top, { "num": 1000 })
            reservModel.append({ "num": 1000, "type": 2, "title": "Song", "artist": "Band",
                                 "duration": 200, "bvocal": 0, "opts": item, "singer": "Ann" })
            reserv.list.forceLayout()
            var singer = findChild(reserv.list.itemAtIndex(0), "singerText")
            compare(singer.text, "Ann")
            verify(singer.visible)

            mouseClick(findChild(reserv, "rotationSwitch"))
            compare(karsettings.queueRotation, true)
            compare(settingsFile.read("queue/rotation"), true)

            karctrl.singers.nextUp = [{ "singer": "Ann", "wait": 0 },
                                      { "singer": "Bob", "wait": 600 }]
            var strip = findChild(reserv, "rotationStrip")
            var texts = []
            for (var i = 0; i < strip.children.length; ++i)
                texts.push(strip.children[i].text)
            verify(texts.indexOf("Bob in 10 min") >= 0, texts.join("|"))
            karctrl.singers.nextUp = []
            karsettings.queueRotation = false
            fill(0)
        }

        // The drop's row is the row under the pointer; the queue part
        // decides how the song gets there.
        function test_dropAt_data() {
            return [
                { tag: "third row of six", rows: 6, index: 2, calls: ["queue.insertAt(2,5555,1,-2,3,4)"] },
                { tag: "below the rows", rows: 6, index: -1, calls: ["queue.insertAt(-1,5555,1,-2,3,4)"] }
            ]
        }

        function test_dropAt(data) {
            fill(data.rows)
            reserv.dropAt(data.index, 5555, 1, -2, 3, 4)
            compare(karctrl.calls, data.calls)
        }

        // The row under the drop point goes to the queue part, and the row
        // it answers becomes current; -1 leaves the current row.
        function test_songMove_data() {
            return [
                { tag: "below the rows", rows: 3, src: 0, dst: -1, answer: 2,
                  calls: ["queue.moveRow(0,-1)"], current: 2 },
                { tag: "down three rows", rows: 6, src: 1, dst: 4, answer: 4,
                  calls: ["queue.moveRow(1,4)"], current: 4 },
                { tag: "up three rows", rows: 6, src: 4, dst: 1, answer: 1,
                  calls: ["queue.moveRow(4,1)"], current: 1 },
                { tag: "nothing to move", rows: 3, src: 1, dst: 1, answer: -1,
                  calls: ["queue.moveRow(1,1)"], current: -1 }
            ]
        }

        function test_songMove(data) {
            fill(data.rows)
            karctrl.queue.moveRowAnswer = data.answer
            var y = data.dst < 0 ? data.rows * 26 + 40 : rowY(data.dst)
            var o = reservModel.get(data.src).opts
            reserv.songMove(data.src, o.num, o.key, o.tempo, o.melody, o.lineCount, 20, y)
            compare(karctrl.calls, data.calls)
            compare(reserv.list.currentIndex, data.current)
            karctrl.queue.moveRowAnswer = -1
        }

        function selectRow(row) {
            reserv.selected = true
            reserv.list.currentIndex = row
            var item = reserv.list.currentItem
            // Wait until the row has grown and shows its buttons.
            tryCompare(item, "height", 56)
            return item
        }

        function test_upButtonOnFirstRowSendsNothing() {
            fill(3)
            var row = selectRow(0)
            mouseClick(findChild(row, "upButton"))
            compare(karctrl.calls, [])
            compare(reserv.list.currentIndex, 0)
        }

        function test_upButtonMovesAndFollows() {
            fill(3)
            var row = selectRow(2)
            mouseClick(findChild(row, "upButton"))
            compare(karctrl.calls, ["queue.reservMoveUp(2)"])
            compare(reserv.list.currentIndex, 1)
        }

        function test_downButtonOnFinalRowStaysThere() {
            fill(3)
            var row = selectRow(2)
            mouseClick(findChild(row, "downButton"))
            compare(karctrl.calls, ["queue.reservMoveDown(2)"])
            compare(reserv.list.currentIndex, 2)
        }

        function test_removeButton() {
            fill(3)
            var row = selectRow(1)
            mouseClick(findChild(row, "removeButton"))
            compare(karctrl.calls, ["queue.reservRemove(1)"])
        }

        function test_itemBarEditsTheQueuedSong() {
            fill(3)
            var row = selectRow(1)
            row.item.tempoUp()
            // The item bar reports a step; the list tells the device.
            var loader = null
            for (var i = 0; i < row.children.length; ++i) {
                if (row.children[i].hasOwnProperty("sourceComponent"))
                    loader = row.children[i]
            }
            verify(loader !== null)
            tryCompare(loader, "status", 1)
            loader.item.tempoChanged()
            loader.item.keyChanged()
            loader.item.lineCountChanged()
            compare(karctrl.calls, ["queue.modifyReserveTempo(1,1)", "queue.modifyReserveKey(1,0)",
                                    "queue.modifyReserveLineCount(1,0)"])
        }

        function test_undoAndRedo() {
            fill(2)
            var undoButton = findChild(reserv, "undoButton")
            var redoButton = findChild(reserv, "redoButton")
            verify(undoButton.visible)
            verify(!undoButton.enabled)
            mouseClick(undoButton)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(karctrl.calls, [])

            karctrl.reserveUndo.canUndo = true
            karctrl.reserveUndo.undoText = "Undo moving the song"
            compare(undoButton.hintText, "Undo moving the song (Ctrl+Z)")
            mouseClick(undoButton)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            karctrl.reserveUndo.canRedo = true
            keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier)
            mouseClick(redoButton)
            compare(karctrl.calls, ["undo()", "undo()", "redo()", "redo()"])
            // The keys are the list's now, not a text field's.
            verify(reserv.list.activeFocus)

            // Away from the buttons, whose own hints share the popup.
            mouseMove(reserv.list, 5, reserv.list.height - 5)
            karctrl.reserveUndo.skipped("Cannot undo: the list has changed since")
            compare(hintPopup.hintText, "Cannot undo: the list has changed since")
            tryVerify(function() { return hintPopup.shown })
            tryVerify(function() { return !hintPopup.shown }, 10000)
            karctrl.reserveUndo.canUndo = false
            karctrl.reserveUndo.canRedo = false
        }

        // The seconds are the queue part's; the header shows them as a
        // time of day, and nothing for an empty queue.
        function test_totalDuration_data() {
            return [
                { tag: "one song", rows: 1, seconds: 200, text: "Total duration: 00:03:20" },
                { tag: "two songs and their pauses", rows: 2, seconds: 420,
                  text: "Total duration: 00:07:00" },
                { tag: "over an hour", rows: 3, seconds: 3630, text: "Total duration: 01:00:30" }
            ]
        }

        function test_totalDuration(data) {
            fill(data.rows)
            karctrl.queue.totalWait = data.seconds
            compare(reserv.totalDurationText, data.text)
            verify(reserv.totalDurationVisible)
            karctrl.queue.totalWait = 0
            verify(!reserv.totalDurationVisible)
        }

        function test_heightFollowsTheHeader() {
            reserv.sectionVisible = false
            tryCompare(reserv, "height", 30)
            reserv.sectionVisible = true
            tryCompare(reserv, "height", 30 + reserv.sectionHeight)
        }
    }
}
