import QtQuick 2.4
import QtTest 1.1
import VynManager 1.0
import "../../qml/VynManager"

// A new search result replaces every row of the list: the same row
// position stays current, and the section keeps its selected state.
Item {
    id: top
    width: 1100
    height: 500

    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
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

        // A search of the real catalogue; the list follows the search
        // part's report.
        function search(text) {
            karctrl.songSearch.search(text, SearchFlag.All)
            filter.list.forceLayout()
            return fullModel.count
        }

        // A word of the catalogue's titles that finds fewer songs than the
        // whole catalogue, at least `least`, with another song at `row`
        // than the whole list has there.
        function narrowerSearch(least, row) {
            search("")
            var whole = fullModel.getItem(row, "num")
            var titles = []
            for (var i = 0; i < 40; ++i)
                titles.push(String(fullModel.getItem(i, "title")))
            for (var t = 0; t < titles.length; ++t) {
                var words = titles[t].split(" ")
                for (var w = 0; w < words.length; ++w) {
                    if (words[w].length < 4)
                        continue
                    var count = search(words[w])
                    if (count >= least && count < device.songs.length
                            && fullModel.getItem(row, "num") !== whole)
                        return words[w]
                }
            }
            fail("no word of the titles narrows the search")
        }

        function test_rowPositionSurvivesANewResult_data() {
            return [
                { tag: "selected", selected: true },
                { tag: "not selected", selected: false }
            ]
        }

        function test_rowPositionSurvivesANewResult(data) {
            var word = narrowerSearch(5, 4)
            search("")
            filter.list.currentIndex = 4
            filter.selected = data.selected
            search(word)
            compare(filter.list.currentIndex, 4)
            compare(filter.list.currentItem.item.num, fullModel.getItem(4, "num"))
            compare(filter.selected, data.selected)
            compare(filter.list.currentItem.selected, data.selected)
            search("")
        }

        function test_shorterResultKeepsTheLastRow() {
            var word = narrowerSearch(1, 0)
            search("")
            filter.list.currentIndex = device.songs.length - 1
            var count = search(word)
            verify(filter.list.currentIndex <= count - 1)
            verify(filter.list.currentIndex >= 0)
            search("")
        }
    }
}
