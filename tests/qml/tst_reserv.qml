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

        function test_dropAt_data() {
            var song = "5555,1,-2,3,4"
            return [
                { tag: "third row of six", rows: 6, index: 2,
                  calls: ["reserv(" + song + ")", "reservMove(6,2)"] },
                { tag: "fifth row of six", rows: 6, index: 4,
                  calls: ["reserv(" + song + ")", "reservMove(6,4)"] },
                { tag: "first row", rows: 6, index: 0, calls: ["priorityReserv(" + song + ")"] },
                { tag: "last row", rows: 6, index: 5,
                  calls: ["reserv(" + song + ")", "reservMove(6,5)"] },
                { tag: "odd count, the middle", rows: 5, index: 2,
                  calls: ["reserv(" + song + ")", "reservMove(5,2)"] },
                { tag: "below the rows", rows: 6, index: -1, calls: ["reserv(" + song + ")"] },
                { tag: "empty list", rows: 0, index: -1, calls: ["reserv(" + song + ")"] },
                { tag: "empty list, row 0", rows: 0, index: 0, calls: ["reserv(" + song + ")"] }
            ]
        }

        function test_dropAt(data) {
            fill(data.rows)
            reserv.dropAt(data.index, 5555, 1, -2, 3, 4)
            compare(karctrl.calls, data.calls)
        }

        function test_songMove_data() {
            return [
                { tag: "row 0 of three below the rows", rows: 3, src: 0, dst: -1,
                  calls: ["reservMove(0,2)"], current: 2 },
                { tag: "last row below the rows", rows: 3, src: 2, dst: -1,
                  calls: [], current: 2 },
                { tag: "down three rows", rows: 6, src: 1, dst: 4,
                  calls: ["reservMoveDown(1)", "reservMoveDown(2)", "reservMoveDown(3)"], current: 4 },
                { tag: "up three rows", rows: 6, src: 4, dst: 1,
                  calls: ["reservMoveUp(4)", "reservMoveUp(3)", "reservMoveUp(2)"], current: 1 },
                { tag: "to the neighbour", rows: 2, src: 0, dst: 1,
                  calls: ["reservMoveDown(0)"], current: 1 },
                { tag: "onto itself", rows: 3, src: 1, dst: 1, calls: [], current: -1 },
                { tag: "one row", rows: 1, src: 0, dst: -1, calls: [], current: -1 }
            ]
        }

        function test_songMove(data) {
            fill(data.rows)
            var y = data.dst < 0 ? data.rows * 26 + 40 : rowY(data.dst)
            var o = reservModel.get(data.src).opts
            reserv.songMove(data.src, o.num, o.key, o.tempo, o.melody, o.lineCount, 20, y)
            compare(karctrl.calls, data.calls)
            compare(reserv.list.currentIndex, data.current)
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
            compare(karctrl.calls, ["reservMoveUp(2)"])
            compare(reserv.list.currentIndex, 1)
        }

        function test_downButtonOnFinalRowStaysThere() {
            fill(3)
            var row = selectRow(2)
            mouseClick(findChild(row, "downButton"))
            compare(karctrl.calls, ["reservMoveDown(2)"])
            compare(reserv.list.currentIndex, 2)
        }

        function test_removeButton() {
            fill(3)
            var row = selectRow(1)
            mouseClick(findChild(row, "removeButton"))
            compare(karctrl.calls, ["reservRemove(1)"])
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
            compare(karctrl.calls, ["modifyReserveTempo(1,1)", "modifyReserveKey(1,0)",
                                    "modifyReserveLineCount(1,0)"])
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

        function test_totalDuration_data() {
            return [
                { tag: "one song", rows: 1, seconds: 200, text: "Total duration: 00:03:20" },
                { tag: "two songs and two pauses", rows: 2, seconds: 400,
                  text: "Total duration: 00:07:00" },
                { tag: "over an hour", rows: 3, seconds: 3600, text: "Total duration: 01:00:30" }
            ]
        }

        function test_totalDuration(data) {
            fill(data.rows)
            karctrl.totalReserveListDuration = data.seconds
            compare(reserv.totalDurationText, data.text)
            verify(reserv.totalDurationVisible)
            karctrl.totalReserveListDuration = 0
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
