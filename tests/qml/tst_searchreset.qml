import QtQuick 2.4
import QtTest 1.1
import SceneTest 1.0
import "standins"
import "../../qml/VynManager"

// A new search result replaces every row of the list: the same row
// position stays current, and the section keeps its selected state.
Item {
    id: top
    width: 1100
    height: 500

    RecordingKarCtrl { id: karctrl }
    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
    ResettingModel { id: fullModel }
    Component { id: itemComponent; FakeSongItem {} }
    Component {
        id: customComboBoxStyle
        CustomComboBoxStyle {}
    }

    FilterSimple {
        id: filter
        anchors.fill: parent
    }

    TestCase {
        name: "SearchReset"
        when: windowShown

        function rows(count, first) {
            var list = []
            for (var i = 0; i < count; ++i) {
                list.push({ "num": first + i, "type": 2, "title": "Song " + i, "artist": "Singer",
                            "duration": 200, "bvocal": 0,
                            "opts": itemComponent.createObject(top, { "num": first + i }) })
            }
            return list
        }

        function search(count, first) {
            fullModel.replaceRows(rows(count, first))
            karctrl.songSearch.searchResultChanged(count, 20000)
            filter.list.forceLayout()
        }

        function test_rowPositionSurvivesANewResult_data() {
            return [
                { tag: "selected", selected: true },
                { tag: "not selected", selected: false }
            ]
        }

        function test_rowPositionSurvivesANewResult(data) {
            search(10, 1000)
            filter.list.currentIndex = 4
            filter.selected = data.selected
            search(8, 5000)
            compare(filter.list.currentIndex, 4)
            compare(filter.list.currentItem.item.num, 5004)
            compare(filter.selected, data.selected)
            compare(filter.list.currentItem.selected, data.selected)
        }

        function test_shorterResultKeepsTheLastRow() {
            search(10, 1000)
            filter.list.currentIndex = 7
            search(3, 2000)
            verify(filter.list.currentIndex <= 2)
            verify(filter.list.currentIndex >= 0)
        }
    }
}
