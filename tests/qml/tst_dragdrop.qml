import QtQuick 2.4
import QtTest 1.1
import "standins"
import "../../qml/VynManager"

// Rows dragged between the lists, with the controller answering as the
// program's does: a song dropped on the black list leaves the search
// result at once, and the reserve list follows the device's reports, which
// come after the drop.  Any warning the scene logs on the way fails the
// test.
Item {
    id: top
    width: 1100
    height: 700

    RecordingKarCtrl {
        id: karctrl

        // The queue as the device will report it after the commands sent.
        property var deviceQueue: []

        onRecorded: function(name, args) {
            if (name === "blackList.add") {
                for (var i = 0; i < fullModel.count; ++i) {
                    if (fullModel.get(i).num === args[0]) {
                        fullModel.remove(i)
                        return
                    }
                }
            } else if (name === "queue.reservRemove") {
                deviceQueue.splice(args[0], 1)
            } else if (name === "queue.reserv") {
                deviceQueue.push(args[0])
            }
        }
    }
    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
    Component { id: customComboBoxStyle; CustomComboBoxStyle {} }
    Component { id: itemComponent; FakeSongItem {} }
    ListModel { id: fullModel }
    ListModel {
        id: reservModel
        function getItem(row, role) { return get(row)[role] }
    }
    ListModel { id: blacklistModel }

    Column {
        width: parent.width
        Reserv {
            id: reserv
            width: parent.width
        }
        FilterSimple {
            id: filter
            width: parent.width
            height: 250
        }
        BlackList {
            id: blacklist
            width: parent.width
        }
    }

    // Carries a row to a drop area the way a drag does: the drop area
    // reads the row itself as the drag's source.
    Item {
        id: carrier
        width: 1
        height: 1
        Drag.keys: ["opts"]
    }

    TestCase {
        name: "DragDrop"
        when: windowShown

        function row(num) {
            return { "num": num, "type": 2, "title": "Song " + num, "artist": "Singer " + num,
                     "duration": 200, "bvocal": 0,
                     "opts": itemComponent.createObject(top, { "num": num }) }
        }

        // Applies a reported queue row by row, as the controller does:
        // changed rows are replaced, new ones appended, the rest removed.
        function applyReport(nums) {
            for (var i = 0; i < nums.length; ++i) {
                if (i >= reservModel.count)
                    reservModel.append(row(nums[i]))
                else if (reservModel.get(i).num !== nums[i])
                    reservModel.set(i, row(nums[i]))
            }
            if (reservModel.count > nums.length)
                reservModel.remove(nums.length, reservModel.count - nums.length)
            reserv.list.forceLayout()
        }

        function carry(source, target, x, y) {
            var p = target.mapToItem(top, x, y)
            carrier.Drag.source = source
            carrier.x = p.x
            carrier.y = p.y
            carrier.Drag.active = true
            carrier.Drag.drop()
            carrier.Drag.active = false
            carrier.Drag.source = null
        }

        function init() {
            karctrl.clearCalls()
            reserv.sectionVisible = true
            blacklist.sectionVisible = true
            tryCompare(blacklist, "height", 230)
        }

        function test_searchRowDroppedOnTheBlackList() {
            fullModel.clear()
            for (var i = 0; i < 4; ++i)
                fullModel.append(row(3000 + i))
            filter.list.forceLayout()
            // No row grown yet: row 1 is 26 below row 0.
            filter.list.currentIndex = -1
            tryCompare(filter.list.contentItem, "height", 4 * 26)
            // Pressing the row makes it current; then it is dragged away.
            mousePress(filter.list, 100, 26 + 13)
            // The row's picture for the drag is taken with the next frame.
            waitForRendering(filter)
            compare(filter.list.currentIndex, 1)
            var dragged = filter.list.currentItem
            carry(dragged, blacklist, 200, 100)
            mouseRelease(filter.list, 100, 26 + 13)
            compare(karctrl.calls, ["blackList.add(3001)"])
            compare(fullModel.count, 3)
            // The list settles on its new current row without a script
            // error.
            waitForRendering(filter)
            compare(filter.list.currentItem.item.num, 3002)
        }

        function test_reserveRowDraggedBelowTheRows() {
            karctrl.deviceQueue = [1000, 1001, 1002]
            applyReport(karctrl.deviceQueue)
            // The queue part's answer: the entry ends on the last row.
            karctrl.queue.moveRowAnswer = 2
            reserv.selected = true
            waitForRendering(reserv)
            mousePress(reserv.list, 100, 13)
            waitForRendering(reserv)
            compare(reserv.list.currentIndex, 0)
            carry(reserv.list.currentItem, reserv.list, 100, 3 * 26 + 40)
            mouseRelease(reserv.list, 100, 13)
            // One move: the entry keeps its singer, and undo takes it back
            // in one step.
            compare(karctrl.calls, ["queue.moveRow(0,-1)"])
            applyReport([1001, 1002, 1000])
            compare(reserv.list.currentIndex, 2)
            compare(reserv.list.currentItem.item.num, 1000)
            // The selected row going away takes its item bar with it quietly.
            tryCompare(reserv.list.currentItem, "height", 56)
            applyReport([1001, 1002])
            waitForRendering(reserv)
            compare(reserv.list.currentIndex, 1)
        }
    }
}
