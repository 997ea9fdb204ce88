import QtQuick 2.4
import QtTest 1.1
import VynManager 1.0
import "../../qml/VynManager"

// The search area over the real catalogue: the throttled search, the
// filter flags, what the rows send to the device when a song is played,
// and the room a row makes for the offer of a singer's key and tempo of
// last time.
Item {
    id: top
    width: 1100
    height: 500

    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
    // The history as the item bar asks it: "singer/number" -> {key, tempo}.
    QtObject {
        id: historyModel
        property var known: ({})
        signal modelReset()
        function lastParameters(singer, number) {
            var found = known[singer + "/" + number]
            return found ? found : ({})
        }
    }
    // Each search the search part ran, as its report of the result.
    SignalSpy {
        id: searches
        target: karctrl.songSearch
        signalName: "searchResultChanged"
    }
    Component {
        id: customComboBoxStyle
        CustomComboBoxStyle {}
    }

    FilterSimple {
        id: filter
        anchors.fill: parent
    }

    TestCase {
        id: testCase
        name: "FilterSimple"
        when: windowShown

        readonly property int allFields: SearchFlag.Artist | SearchFlag.Title | SearchFlag.Text
                                         | SearchFlag.Movie
        readonly property int bothTypes: SearchFlag.Midi | SearchFlag.Live

        // The whole catalogue in the list; at least `rows` rows.
        function fill(rows) {
            karctrl.songSearch.search("", filter.searchFlags())
            verify(fullModel.count >= rows)
            filter.list.forceLayout()
        }

        // The number of songs a search of text finds, asked directly.
        function found(text) {
            karctrl.songSearch.search(text, filter.searchFlags())
            return fullModel.count
        }

        function init() {
            filter.fieldCombo.currentIndex = 0
            filter.typeCombo.currentIndex = 0
            filter.genreCombo.currentIndex = 0
            if (filter.searchText !== "") {
                filter.searchText = ""
                wait(filter.throttleInterval + 50)
            }
            filter.selected = true
            filter.list.currentIndex = -1
            karctrl.setMelodyLevel(0)
            verify(device.reset())
            searches.clear()
            filter.forceActiveFocus()
        }

        function cleanupTestCase() {
            verify(device.reset())
        }

        function cleanup() {
            filter.throttleInterval = 250
        }

        // A word of `length` Latin letters from the catalogue's titles, in
        // lower case.
        function titleWord(length) {
            karctrl.songSearch.search("", filter.searchFlags())
            for (var i = 0; i < fullModel.count; ++i) {
                var words = String(fullModel.getItem(i, "title")).split(" ")
                for (var w = 0; w < words.length; ++w) {
                    if (words[w].length === length && /^[A-Z]+$/.test(words[w]))
                        return words[w].toLowerCase()
                }
            }
            fail("no title word of " + length + " letters")
        }

        function test_fiveKeystrokesGiveOneSearchOfTheFinalText() {
            var word = titleWord(5)
            var first = found(word.charAt(0))
            var whole = found(word)
            verify(whole !== first, "the word finds other songs than its first letter")
            filter.forceActiveFocus()
            searches.clear()
            // Five keystrokes within one throttle interval.  The interval is
            // long here so that a busy machine, where the keystrokes
            // themselves take time, still types them all within it.
            filter.throttleInterval = 1500
            for (var i = 0; i < word.length; ++i) {
                keyClick(word.charAt(i))
                wait(35)
            }
            compare(searches.count, 0)
            tryVerify(function() { return searches.count > 0 }, 5000)
            compare(filter.searchFlags(), allFields | bothTypes | SearchFlag.AllGenres)
            // The final text was searched.
            compare(fullModel.count, whole)
            // Nothing more while the user has stopped typing.
            wait(filter.throttleInterval + 100)
            compare(searches.count, 1)

            // The next keystroke starts the next search.
            keyClick(Qt.Key_F)
            tryVerify(function() { return searches.count > 1 }, 5000)
            compare(filter.searchText, word + "f")
            var shown = fullModel.count
            compare(shown, found(word + "f"))
        }

        function test_throttleKeepsTypingFromSearchingAtEveryKey() {
            var text = titleWord(7)
            var first = found(text.charAt(0))
            var whole = found(text)
            verify(whole !== first, "the word finds other songs than its first letter")
            searches.clear()
            var started = Date.now()
            for (var i = 0; i < text.length; ++i) {
                filter.searchText = text.substring(0, i + 1)
                wait(60)
            }
            var typing = Date.now() - started
            wait(filter.throttleInterval + 50)
            // 7 keys over ~420 ms: one search per interval begun while
            // typing (two, or a few more on a busy machine, never one per
            // key), the final text last.
            var most = Math.ceil(typing / filter.throttleInterval) + 1
            verify(searches.count >= 1 && searches.count <= most, searches.count)
            compare(fullModel.count, whole)
        }

        function test_flags_data() {
            return [
                { tag: "defaults", field: 0, type: 0, genre: 0,
                  flags: allFields | bothTypes | SearchFlag.AllGenres },
                { tag: "singer, live only, rock", field: 3, type: 2, genre: 8,
                  flags: SearchFlag.Artist | SearchFlag.Live | 256 },
                { tag: "title and singer, midi only, children", field: 1, type: 1, genre: 1,
                  flags: SearchFlag.Artist | SearchFlag.Title | SearchFlag.Movie | SearchFlag.Midi | 2 },
                { tag: "title, retro", field: 2, type: 0, genre: 10,
                  flags: SearchFlag.Title | SearchFlag.Movie | bothTypes | 1024 },
                { tag: "text, ost", field: 4, type: 0, genre: 6,
                  flags: SearchFlag.Text | bothTypes | 64 }
            ]
        }

        function test_flags(data) {
            filter.searchText = "Moscow"
            filter.fieldCombo.currentIndex = data.field
            filter.typeCombo.currentIndex = data.type
            filter.genreCombo.currentIndex = data.genre
            compare(filter.searchFlags(), data.flags)
            // A combo box change searches at once, with the text as typed:
            // the list shows what that search finds.
            if (data.field + data.type + data.genre > 0) {
                verify(searches.count > 0)
                var shown = fullModel.count
                compare(shown, found("Moscow"))
            }
        }

        // Return queues the row with the options chosen on it, Ctrl+Return
        // plays it with them at once, a double click plays or queues it:
        // all three send the same song with the same options.
        function test_returnQueuesCtrlReturnPlaysDoubleClickSendsTheSameSong() {
            fill(3)
            filter.list.currentIndex = 0
            var row = filter.list.currentItem
            row.item.toneUp()
            row.item.toneUp()
            row.item.tempoDown()
            row.item.nextLineCountValue()
            var value = row.item.value
            var num = row.item.num
            var sent = num + " 2 -1 0 lines:2 "
            filter.forceActiveFocus()
            var mark = device.mark()
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(device.sentSince(mark), ["player-play " + sent])
            tryCompare(karctrl.playback, "playerState", KarPlayback.Playing, 10000)
            // While a song plays, the double click queues it next.
            mark = device.mark()
            mouseDoubleClickSequence(row, 200, 10)
            compare(device.sentSince(mark), ["reserve-priority " + sent])
            filter.forceActiveFocus()
            mark = device.mark()
            keyClick(Qt.Key_Return)
            compare(device.sentSince(mark), ["reserve-add " + sent])
            verify(value !== 0)
            tryCompare(queueModel, "count", 2, 10000)
        }

        // Down leaves the search field for the results at the current row;
        // Up from the first row goes back to the field.
        function test_downEntersTheResultsAndUpLeavesThem() {
            fill(3)
            filter.list.currentIndex = 0
            filter.forceActiveFocus()
            keyClick(Qt.Key_Down)
            verify(filter.list.activeFocus)
            compare(filter.list.currentIndex, 0)
            keyClick(Qt.Key_Down)
            compare(filter.list.currentIndex, 1)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Up)
            compare(filter.list.currentIndex, 1)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            verify(!filter.list.activeFocus)
            keyClick(Qt.Key_A)
            compare(filter.searchText, "a")
        }

        // A letter typed in the results starts a new search with it.
        function test_typingInTheResultsSearchesAgain() {
            fill(3)
            filter.searchText = "moscow"
            filter.list.currentIndex = 1
            filter.list.forceActiveFocus()
            keyClick(Qt.Key_L)
            keyClick(Qt.Key_O)
            compare(filter.searchText, "lo")
            verify(!filter.list.activeFocus)
        }

        function test_escapeClearsTheSearch() {
            filter.forceActiveFocus()
            keyClick(Qt.Key_M)
            compare(filter.searchText, "m")
            keyClick(Qt.Key_Escape)
            compare(filter.searchText, "")
        }

        function test_movingOnResetsTheRowLeft() {
            fill(3)
            karctrl.setMelodyLevel(2)
            filter.list.currentIndex = 0
            var first = filter.list.currentItem.item
            first.toneUp()
            first.tempoUp()
            first.nextLineCountValue()
            mousePress(filter.list.itemAtIndex(1), 300, 5)
            mouseRelease(filter.list.itemAtIndex(1), 300, 5)
            compare(filter.list.currentIndex, 1)
            compare(first.key, 0)
            compare(first.tempo, 0)
            compare(first.lineCount, 0)
            var second = filter.list.currentItem.item
            compare(second.melody, 2)
            compare(second.lineCount, 0)
        }

        function test_pressSelectsTheSection() {
            fill(2)
            var pressed = 0
            filter.selected = false
            filter.rowPressed.connect(function() { ++pressed })
            mouseClick(filter.list.itemAtIndex(0), 300, 5)
            compare(pressed, 1)
        }

        // The selected row grows by the offer line while it is shown; the
        // fields stay level with the play button.
        function test_rowMakesRoomForTheOffer() {
            fill(3)
            var known = {}
            known["Анна/" + fullModel.getItem(1, "num")] = { "key": 3, "tempo": 1 }
            historyModel.known = known
            filter.list.currentIndex = 1
            var row = filter.list.currentItem
            tryVerify(function() { return findChild(row, "singerField") !== null })
            var plain = 56 // a selected row, once its height has grown
            tryCompare(row, "height", plain)
            var singer = findChild(row, "singerField")
            var keyField = findChild(row, "keyField")
            // The fields' level once the row has been laid out: on a busy
            // machine the row's height is set frames before its fields move.
            var settled = function() {
                var last = null
                tryVerify(function() {
                    var now = keyField.mapToItem(row, 0, 0).y + keyField.height / 2
                    var same = now === last
                    last = now
                    return same
                }, 5000, "the fields settle")
                return last
            }
            var level = settled()
            singer.text = "Анна"
            var line = findChild(row, "offerLine")
            verify(line.visible)
            tryCompare(row, "height", plain + line.height)
            compare(settled(), level)
            // The offer lies inside the row, below the fields.
            var lineTop = line.mapToItem(row, 0, 0).y
            verify(lineTop >= keyField.mapToItem(row, 0, 0).y + keyField.height)
            verify(lineTop + line.height <= row.height)
            mouseClick(findChild(row, "useLastButton"))
            compare([row.item.key, row.item.tempo], [3, 1])
            tryCompare(row, "height", plain)
            historyModel.known = {}
        }

        function test_volumeReachesTheCurrentRow() {
            fill(2)
            filter.list.currentIndex = 1
            karctrl.setMelodyLevel(3)
            compare(settingsFile.read("kar/volume"), 3)
            compare(filter.list.currentItem.item.melody, 3)
        }
    }
}
