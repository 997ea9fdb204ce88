import QtQuick 2.4
import QtTest 1.1
import VynManager 1.0
import "../../qml/VynManager"

// Rows dragged between the lists of the real controller: a song dropped on
// the black list leaves the search result at once, and the queue
// follows the device's reports, which come after the drop.  Any warning
// the scene logs on the way fails the test.
Item {
    id: top
    width: 1100
    height: 700

    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
    Component { id: customComboBoxStyle; CustomComboBoxStyle {} }

    Column {
        width: parent.width
        Queue {
            id: queue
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

        // The queue's song numbers, top to bottom.
        function queued() {
            var list = []
            for (var i = 0; i < queueModel.count; ++i)
                list.push(queueModel.getItem(i, "num"))
            return list.join(",")
        }

        function waitForQueue(songs) {
            tryVerify(function() { return queued() === songs.join(",") }, 10000,
                      "the queue " + queued() + " becomes " + songs.join(","))
            queue.list.forceLayout()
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
            verify(device.reset())
            queue.sectionVisible = true
            blacklist.sectionVisible = true
            tryCompare(blacklist, "height", 230)
        }

        function cleanupTestCase() {
            verify(device.reset())
        }

        function blackListLines(lines) {
            return lines.filter(function(line) { return line.indexOf("blacklist") === 0 })
        }

        function test_searchRowDroppedOnTheBlackList() {
            karctrl.songSearch.search("", SearchFlag.All)
            var count = fullModel.count
            verify(count > 4)
            var second = fullModel.getItem(1, "num")
            var third = fullModel.getItem(2, "num")
            filter.list.forceLayout()
            // No row grown yet: row 1 is 26 below row 0.
            filter.list.currentIndex = -1
            tryVerify(function() {
                var item = filter.list.itemAtIndex(1)
                return item !== null && item.y === 26
            })
            var mark = device.mark()
            // Pressing the row makes it current; then it is dragged away.
            mousePress(filter.list, 100, 26 + 13)
            // The row's picture for the drag is taken with the next frame.
            waitForRendering(filter)
            compare(filter.list.currentIndex, 1)
            var dragged = filter.list.currentItem
            carry(dragged, blacklist, 200, 100)
            mouseRelease(filter.list, 100, 26 + 13)
            compare(fullModel.count, count - 1)
            compare(blackListLines(device.sentSince(mark)), ["blacklist-add " + second + " "])
            // The list settles on its new current row without a script
            // error.
            waitForRendering(filter)
            compare(filter.list.currentItem.item.num, third)
            // The device reports its black list.
            tryCompare(blacklistModel, "count", 1, 10000)
            compare(blacklistModel.getItem(0, "num"), second)
        }

        function test_reserveRowDraggedBelowTheRows() {
            var songs = [device.songs[50], device.songs[51], device.songs[52]]
            for (var i = 0; i < songs.length; ++i)
                karctrl.queue.add(songs[i], 0, 0, 0, 0)
            waitForQueue(songs)
            queue.selected = true
            waitForRendering(queue)
            mousePress(queue.list, 100, 13)
            waitForRendering(queue)
            compare(queue.list.currentIndex, 0)
            var mark = device.mark()
            carry(queue.list.currentItem, queue.list, 100, 3 * 26 + 40)
            mouseRelease(queue.list, 100, 13)
            // The entry walks to the last row one row at a time; undo takes
            // it back in one step.
            waitForQueue([songs[1], songs[2], songs[0]])
            compare(device.sentSince(mark), ["reserve-move 0 1", "reserve-move 1 2"])
            compare(karctrl.queueUndo.undoText, "Undo moving the song")
            compare(queue.list.currentIndex, 2)
            compare(queue.list.currentItem.item.num, songs[0])
            // The selected row going away takes its item bar with it quietly.
            tryCompare(queue.list.currentItem, "height", 56)
            karctrl.queue.remove(2)
            waitForQueue([songs[1], songs[2]])
            waitForRendering(queue)
            compare(queue.list.currentIndex, 1)
        }
    }
}
