import QtQuick 2.4
import QtTest 1.1
import VynManager 1.0
import "../../qml/VynManager"

// The black list and top songs sections on the real controller: the
// switch, the sort order kept between runs, the offer to hide a search
// result, drops, and the top list without the device's own songs; what the
// sections ask is checked on the device's lines and on the lists it
// reports back.
Item {
    id: top
    width: 1100
    height: 600

    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
    Component { id: customComboBoxStyle; CustomComboBoxStyle {} }
    Component { id: blackListComponent; BlackList { width: 1100 } }
    Component { id: topSongsComponent; TopSongs { width: 400; height: 330 } }

    TestCase {
        name: "BlackList"
        when: windowShown

        // The device's black list holds `count` songs of the catalogue,
        // reported back; answers their numbers.
        function fill(count) {
            var nums = []
            for (var i = 0; i < count; ++i) {
                nums.push(device.songs[70 + i])
                karctrl.blackList.add(nums[i])
            }
            tryCompare(blacklistModel, "count", count, 10000)
            return nums
        }

        function createList(store) {
            settingsFile.reset(store || { "blacklist/sectionVisible": true })
            var section = createTemporaryObject(blackListComponent, top)
            verify(section !== null)
            // Expanding is animated.
            tryCompare(section, "height", section.sectionVisible ? 230 : 30)
            return section
        }

        // The black list commands sent from the mark on; the questions
        // the controller asks after a change are left out.
        function blackListLines(mark) {
            return device.sentSince(mark).filter(function(line) {
                return line.indexOf("blacklist") === 0 && line !== "blacklist-state"
                        && line !== "blacklist-list"
            })
        }

        // The black list model's rows, as "number|title|artist".
        function rows() {
            var list = []
            for (var i = 0; i < blacklistModel.count; ++i)
                list.push(blacklistModel.getItem(i, "num") + "|" + blacklistModel.getItem(i, "title")
                          + "|" + blacklistModel.getItem(i, "artist"))
            return list
        }

        // The rows in the order of a field: 0 number, 1 title, 2 artist.
        function sortedBy(list, field) {
            return list.slice().sort(function(a, b) {
                var x = a.split("|")
                var y = b.split("|")
                return field === 0 ? Number(x[0]) - Number(y[0])
                                   : x[field].localeCompare(y[field])
            })
        }

        // Searches that the list's reports repeat find nothing, so no
        // offer shows before a case searches.
        function init() {
            karctrl.songSearch.search(nothing, SearchFlag.All)
            verify(device.reset())
        }

        function cleanup() {
            karctrl.blackList.sort(SortBy.Number)
        }

        readonly property string nothing: "zzqqxxnothing"

        function cleanupTestCase() {
            verify(device.reset())
        }

        function test_switchTextFollowsTheDevice() {
            var section = createList()
            var text = findChild(section, "stateSwitch")
            compare(text.text, "")
            // A report that leaves the switch off still shows it.
            verify(device.send("blacklist-state 0"))
            tryCompare(text, "text", "Off", 10000)
            verify(Qt.colorEqual(text.color, "red"))
            verify(device.send("blacklist-state 1"))
            tryCompare(text, "text", "On", 10000)
            verify(Qt.colorEqual(text.color, "green"))
            // The click asks for the opposite of the part's switch.
            waitForRendering(section)
            var mark = device.mark()
            mouseClick(text)
            compare(blackListLines(mark), ["blacklist-enable 0"])
            tryCompare(text, "text", "Off", 10000)
            mark = device.mark()
            mouseClick(text)
            compare(blackListLines(mark), ["blacklist-enable 1"])
            tryCompare(text, "text", "On", 10000)
        }

        // A word of the catalogue's titles that finds some songs, not all.
        function someWord() {
            karctrl.songSearch.search("", SearchFlag.All)
            for (var i = 0; i < fullModel.count; ++i) {
                var words = String(fullModel.getItem(i, "title")).split(" ")
                for (var w = 0; w < words.length; ++w) {
                    if (words[w].length < 3 || words[w].indexOf("<") >= 0)
                        continue
                    karctrl.songSearch.search(words[w], SearchFlag.All)
                    var found = fullModel.count
                    karctrl.songSearch.search(nothing, SearchFlag.All)
                    if (found > 0 && found < 100)
                        return words[w]
                }
            }
            fail("no word of the titles finds some songs")
        }

        // The offer follows the real search over the catalogue of 300
        // songs with 5 of them listed.  The boundary one short of the whole
        // catalogue cannot be searched for: the search part's report is
        // given by hand there.
        function test_offer_data() {
            return [
                { tag: "some found with 5 listed", search: "word", shown: true },
                { tag: "nothing found", search: "zzqqxxnothing", shown: false },
                { tag: "found and listed make the whole catalogue", search: "", enabled: true,
                  shown: false },
                { tag: "one short of the whole catalogue", report: true, shown: true }
            ]
        }

        function test_offer(data) {
            fill(5)
            if (data.enabled) {
                karctrl.blackList.setEnabled(true)
                tryCompare(karctrl.blackList, "enabled", true, 10000)
            }
            var word = data.search === "word" ? someWord() : data.search
            var section = createList()
            var button = findChild(section, "addResultButton")
            verify(!button.visible)
            var available = 0
            if (data.report) {
                available = device.songs.length - 5 - 1
                karctrl.songSearch.searchResultChanged(available, device.songs.length)
            } else {
                karctrl.songSearch.search(word, SearchFlag.All)
                available = fullModel.count
            }
            compare(button.visible, data.shown)
            if (data.shown && !data.report) {
                compare(button.text, "Add search result (" + available + ")")
                waitForRendering(section)
                var mark = device.mark()
                mouseClick(button)
                // The found songs go to the device's list, the result empties.
                var lines = blackListLines(mark)
                compare(lines.length, 1)
                compare(lines[0].split(" ").filter(function(w) { return w !== "" }).length,
                        available + 1)
                tryCompare(blacklistModel, "count", 5 + available, 10000)
                compare(fullModel.count, 0)
            }
        }

        function test_offerWithdrawnWhenNothingIsFound() {
            var word = someWord()
            var section = createList()
            karctrl.songSearch.search(word, SearchFlag.All)
            verify(findChild(section, "addResultButton").visible)
            karctrl.songSearch.search(nothing, SearchFlag.All)
            verify(!findChild(section, "addResultButton").visible)
        }

        function test_storedSortIndex_data() {
            return [
                { tag: "by title", stored: 2, field: 1 },
                { tag: "by singer", stored: 1, field: 2 },
                { tag: "by number", stored: 0, field: 0 },
                { tag: "nothing stored", stored: undefined, field: 0 }
            ]
        }

        function test_storedSortIndex(data) {
            fill(6)
            var store = { "blacklist/sectionVisible": true }
            if (data.stored !== undefined)
                store["blacklist/sortBy"] = data.stored
            var section = createList(store)
            wait(0)
            compare(rows(), sortedBy(rows(), data.field))
        }

        function test_sortChoiceSentAndStored() {
            fill(6)
            var section = createList()
            section.sortIndex = 2
            compare(rows(), sortedBy(rows(), 1))
            section.sortIndex = 0
            compare(rows(), sortedBy(rows(), 0))
            section.sortIndex = 1
            compare(rows(), sortedBy(rows(), 2))
            section.destroy()
            wait(0)
            compare(settingsFile.read("blacklist/sortBy"), 1)
        }

        function test_clearListShownWithRows() {
            var section = createList()
            var clear = findChild(section, "clearButton")
            verify(!clear.visible)
            fill(2)
            verify(clear.visible)
            waitForRendering(section)
            var mark = device.mark()
            mouseClick(clear)
            compare(blackListLines(mark), ["blacklist-clear"])
            tryCompare(blacklistModel, "count", 0, 10000)
            verify(!clear.visible)
            fill(2)
            section.sectionVisible = false
            verify(!clear.visible)
        }

        function test_dropAddsTheSong() {
            var section = createList()
            var num = device.songs[80]
            var mark = device.mark()
            verify(section.dropped({ "num": num, "key": 1, "tempo": 0, "melody": 2 }))
            compare(blackListLines(mark), ["blacklist-add " + num + " "])
            tryCompare(blacklistModel, "count", 1, 10000)
            compare(blacklistModel.getItem(0, "num"), num)
        }

        function test_removeButtonOfTheSelectedRow() {
            var nums = fill(3)
            var section = createList()
            var pressed = 0
            section.rowPressed.connect(function() { ++pressed; section.selected = true })
            section.list.forceLayout()
            mouseClick(section.list, 50, 24 + 12)
            compare(section.list.currentIndex, 1)
            compare(pressed, 1)
            var second = blacklistModel.getItem(1, "num")
            waitForRendering(section)
            var mark = device.mark()
            mouseClick(section.list, section.list.width - 12, 24 + 12)
            compare(blackListLines(mark), ["blacklist-remove " + second + " "])
            tryCompare(blacklistModel, "count", 2, 10000)
        }
    }

    TestCase {
        name: "TopSongs"
        when: windowShown

        function createTop() {
            settingsFile.reset({ "view/capitalizeArtists": false })
            compare(karctrl.capitalizeArtists, false)
            var section = createTemporaryObject(topSongsComponent, top)
            verify(section !== null)
            return section
        }

        function listed(section) {
            var nums = []
            for (var i = 0; i < section.model.count; ++i)
                nums.push(section.model.get(i).num)
            return nums
        }

        function song(num) {
            return { "num": num, "title": "Title " + num, "artist": "Älla " + num }
        }

        function test_deviceSongsLeftOut_data() {
            return [
                { tag: "user song and catalogue song", list: [11005, 12000], shown: [12000] },
                { tag: "edges", list: [10999, 11000, 11699, 11700], shown: [10999, 11700] },
                { tag: "order kept", list: [30000, 100, 20000], shown: [30000, 100, 20000] },
                { tag: "empty", list: [], shown: [] }
            ]
        }

        function test_deviceSongsLeftOut(data) {
            var section = createTop()
            section.updateList([song(1), song(2)])
            section.updateList(data.list.map(song))
            compare(listed(section), data.shown)
        }

        function test_artistsInCapitals() {
            var section = createTop()
            section.updateList([song(100)])
            section.list.forceLayout()
            var artist = findChild(section.list, "artistText")
            compare(artist.text, "Älla 100")
            karsettings.capitalizeArtists = true
            compare(karctrl.capitalizeArtists, true)
            compare(artist.text, "ÄLLA 100")
        }

        function test_doubleClickPlaysWithDefaults() {
            verify(device.reset())
            var section = createTop()
            var num = device.songs[81]
            section.updateList([song(device.songs[82]), song(num)])
            section.list.forceLayout()
            var mark = device.mark()
            mouseDoubleClickSequence(section.list, 100, 25 + 12)
            compare(device.sentSince(mark), ["player-play " + num + " 0 0 0 _ "])
            tryCompare(karctrl.playback.status, "songNumber", num, 10000)
            verify(device.reset())
        }

        function test_rowCarriesThePlainSong() {
            var section = createTop()
            section.updateList([song(100)])
            section.list.forceLayout()
            var row = section.list.itemAtIndex(0)
            compare(row.dragData.opts.num, 100)
            compare(row.dragData.opts.key, 0)
            compare(row.dragData.opts.tempo, 0)
            compare(row.dragData.opts.melody, 0)
            compare(row.dragData.opts.value, undefined)
        }
    }
}
