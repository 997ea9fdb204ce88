import QtQuick 2.4
import QtTest 1.1
import VynManager 1.0
import "standins"
import "../../qml/VynManager"

// The search area: the throttled search, the filter flags, what the rows
// send when a song is played, and the room a row makes for the offer of a
// singer's key and tempo of last time.
Item {
    id: top
    width: 1100
    height: 500

    RecordingKarCtrl { id: karctrl }
    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
    ListModel { id: fullModel }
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
        id: testCase
        name: "FilterSimple"
        when: windowShown

        readonly property int allFields: SearchFlag.Artist | SearchFlag.Title | SearchFlag.Text
                                         | SearchFlag.Movie
        readonly property int bothTypes: SearchFlag.Midi | SearchFlag.Live

        function fill(rows) {
            fullModel.clear()
            for (var i = 0; i < rows; ++i) {
                var num = 2000 + i
                fullModel.append({ "num": num, "type": i === 1 ? 1 : 2, "title": "Song " + i,
                                   "artist": "Singer " + i, "duration": 180, "bvocal": i % 2,
                                   "opts": itemComponent.createObject(top, { "num": num }) })
            }
            filter.list.forceLayout()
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
            karctrl.volume = 0
            karctrl.clearCalls()
            filter.forceActiveFocus()
        }

        function cleanup() {
            filter.throttleInterval = 250
        }

        function test_fiveKeystrokesGiveOneSearchOfTheFinalText() {
            // Five keystrokes within one throttle interval.  The interval is
            // long here so that a busy machine, where the keystrokes
            // themselves take time, still types them all within it.
            filter.throttleInterval = 1500
            var keys = [Qt.Key_A, Qt.Key_B, Qt.Key_C, Qt.Key_D, Qt.Key_E]
            for (var i = 0; i < keys.length; ++i) {
                keyClick(keys[i])
                wait(35)
            }
            compare(karctrl.callsNamed("songSearch.search").length, 0)
            tryVerify(function() { return karctrl.callsNamed("songSearch.search").length > 0 }, 5000)
            compare(karctrl.calls, ["songSearch.search(abcde," + (allFields | bothTypes | SearchFlag.AllGenres) + ")"])
            // Nothing more while the user has stopped typing.
            wait(filter.throttleInterval + 100)
            compare(karctrl.callsNamed("songSearch.search").length, 1)

            // The next keystroke starts the next search.
            keyClick(Qt.Key_F)
            tryVerify(function() { return karctrl.callsNamed("songSearch.search").length > 1 }, 5000)
            compare(karctrl.calls[1].indexOf("songSearch.search(abcdef,"), 0)
        }

        function test_throttleKeepsTypingFromSearchingAtEveryKey() {
            var text = "kalinka"
            var started = Date.now()
            for (var i = 0; i < text.length; ++i) {
                filter.searchText = text.substring(0, i + 1)
                wait(60)
            }
            var typing = Date.now() - started
            wait(filter.throttleInterval + 50)
            var searches = karctrl.callsNamed("songSearch.search")
            // 7 keys over ~420 ms: one search per interval begun while
            // typing (two, or a few more on a busy machine, never one per
            // key), the final text last.
            var most = Math.ceil(typing / filter.throttleInterval) + 1
            verify(searches.length >= 1 && searches.length <= most, searches)
            compare(searches[searches.length - 1].indexOf("songSearch.search(kalinka,"), 0)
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
            // A combo box change searches at once, with the text as typed.
            var searches = karctrl.callsNamed("songSearch.search")
            if (data.field + data.type + data.genre > 0)
                compare(searches[searches.length - 1], "songSearch.search(Moscow," + data.flags + ")")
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
            filter.forceActiveFocus()
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(karctrl.callsNamed("playback.play"), ["playback.play(2000,2,-1,0,2)"])
            mouseDoubleClickSequence(row, 200, 10)
            compare(karctrl.callsNamed("playback.playOrReserv"), ["playback.playOrReserv(2000," + value + ",2)"])
            filter.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(karctrl.callsNamed("queue.reserv"), ["queue.reserv(2000,2,-1,0,2)"])
            verify(value !== 0)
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
            karctrl.volume = 2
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
            historyModel.known = { "Анна/2001": { "key": 3, "tempo": 1 } }
            fill(3)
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
            karctrl.volume = 3
            compare(filter.list.currentItem.item.melody, 3)
        }
    }
}
