import QtQuick 2.4
import QtTest 1.1
import "standins"
import "../../qml/zarovodere"

// The pieces of a song row: the parameter line, the type icon and the item
// bar with the fields each kind of song offers.
Item {
    id: top
    width: 1200
    height: 200

    RecordingKarCtrl { id: karctrl }
    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
    Component { id: itemComponent; FakeSongItem {} }
    Component { id: rowComponent; SongParametersRow { width: 1100 } }
    Component { id: barComponent; FilterItemBar {} }
    Component { id: typeComponent; SongTypeImage {} }

    TestCase {
        name: "SongRow"
        when: windowShown

        function test_titlesStayAlignedWithoutVocalMark() {
            var withMark = createTemporaryObject(rowComponent, top, { "backVocal": true, "songNumber": 1 })
            var without = createTemporaryObject(rowComponent, top, { "backVocal": false, "songNumber": 2 })
            compare(findChild(without, "titleText").x, findChild(withMark, "titleText").x)
        }

        function test_typeIcon_data() {
            return [
                { tag: "live", type: 1, source: "images/icon_mp3.png" },
                { tag: "midi", type: 2, source: "images/icon_midi.png" },
                { tag: "lossless live", type: 5, source: "images/icon_wav.png" },
                { tag: "lossless alone", type: 4, source: "" },
                { tag: "midi and live", type: 3, source: "" },
                { tag: "none", type: 0, source: "" }
            ]
        }

        function test_typeIcon(data) {
            var image = createTemporaryObject(typeComponent, top, { "songType": data.type })
            var shown = String(image.source).replace(/^.*\/zarovodere\//, "")
            compare(shown, data.source || "")
        }

        function test_itemBarFields_data() {
            return [
                { tag: "midi song", num: 12345, type: 2, melody: true, lineCount: true },
                { tag: "live song", num: 12345, type: 1, melody: false, lineCount: true },
                { tag: "lossless live", num: 12345, type: 5, melody: false, lineCount: true },
                { tag: "user song", num: 11000, type: 2, melody: true, lineCount: false },
                { tag: "last user song", num: 11699, type: 2, melody: true, lineCount: false },
                { tag: "after the user songs", num: 11700, type: 2, melody: true, lineCount: true },
                { tag: "high numbers", num: 78000, type: 2, melody: true, lineCount: false },
                { tag: "highest", num: 99999, type: 1, melody: false, lineCount: false },
                { tag: "beyond", num: 100000, type: 2, melody: true, lineCount: true }
            ]
        }

        function test_itemBarFields(data) {
            var item = itemComponent.createObject(top, { "num": data.num })
            var bar = createTemporaryObject(barComponent, top, { "opts": item, "songType": data.type })
            compare(findChild(bar, "melodyField").visible, data.melody)
            compare(findChild(bar, "lineCountField").visible, data.lineCount)
            verify(findChild(bar, "tempoField").visible)
            verify(findChild(bar, "keyField").visible)
            // No favourites section here: no favourite button.
            verify(!findChild(bar, "favouriteButton").visible)
            item.destroy()
        }

        function test_itemBarStepsTheItemOnly() {
            var item = itemComponent.createObject(top, { "num": 10001 })
            var bar = createTemporaryObject(barComponent, top, { "opts": item, "songType": 2 })
            var steps = 0
            bar.keyChanged.connect(function() { ++steps })
            karctrl.clearCalls()
            var key = findChild(bar, "keyField")
            key.valueUp()
            key.valueUp()
            compare(item.key, 2)
            compare(key.value, "key 2")
            compare(steps, 2)
            var lines = findChild(bar, "lineCountField")
            lines.valueUp()
            compare(lines.value, "2 lines")
            compare(karctrl.calls, [])
            item.destroy()
        }

        function test_addButtonQueuesWithTheChosenValues() {
            var item = itemComponent.createObject(top, { "num": 10002 })
            var bar = createTemporaryObject(barComponent, top, { "opts": item, "songType": 2 })
            item.toneDown()
            item.tempoUp()
            item.melodyUp()
            item.nextLineCountValue()
            item.nextLineCountValue()
            karctrl.clearCalls()
            var added = 0
            bar.addClicked.connect(function() { ++added })
            mouseClick(findChild(bar, "addButton"))
            compare(karctrl.calls, ["reserv(10002,-1,1,1,4)"])
            compare(added, 1)
            item.destroy()
        }
    }
}
