import QtQuick 2.4
import QtTest 1.1
import "standins"
import "../../qml/VynManager"

// The black list and top songs sections: the switch, the sort order kept
// between runs, the offer to hide a search result, drops, and the top list
// without the device's own songs.
Item {
    id: top
    width: 1100
    height: 600

    RecordingKarCtrl { id: karctrl }
    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
    Component { id: customComboBoxStyle; CustomComboBoxStyle {} }
    ListModel { id: blacklistModel }
    Component { id: blackListComponent; BlackList { width: 1100 } }
    Component { id: topSongsComponent; TopSongs { width: 400; height: 330 } }

    TestCase {
        name: "BlackList"
        when: windowShown

        function fill(nums) {
            blacklistModel.clear()
            for (var i = 0; i < nums.length; ++i)
                blacklistModel.append({ "num": nums[i], "title": "Title " + i, "artist": "Artist " + i })
        }

        function createList(store) {
            settingsFile.reset(store || { "blacklist/sectionVisible": true })
            karctrl.clearCalls()
            var section = createTemporaryObject(blackListComponent, top)
            verify(section !== null)
            // Expanding is animated.
            tryCompare(section, "height", section.sectionVisible ? 230 : 30)
            return section
        }

        function init() {
            fill([])
            karctrl.blackList.enabled = false
        }

        function test_switchTextFollowsTheDevice() {
            var section = createList()
            var text = findChild(section, "stateSwitch")
            compare(text.text, "")
            // A report that leaves the switch off still shows it.
            karctrl.blackList.enabledChanged()
            compare(text.text, "Off")
            verify(Qt.colorEqual(text.color, "red"))
            karctrl.blackList.enabled = true
            compare(text.text, "On")
            verify(Qt.colorEqual(text.color, "green"))
            // The click asks for the opposite of the part's switch.
            waitForRendering(section)
            mouseClick(text)
            compare(karctrl.callsNamed("blackList.setEnabled"), ["blackList.setEnabled(false)"])
            karctrl.clearCalls()
            karctrl.blackList.enabled = false
            mouseClick(text)
            compare(karctrl.callsNamed("blackList.setEnabled"), ["blackList.setEnabled(true)"])
        }

        function test_offer_data() {
            return [
                { tag: "12 of 20000 with 5 listed", available: 12, total: 20000, listed: 5, shown: true },
                { tag: "nothing found", available: 0, total: 20000, listed: 5, shown: false },
                { tag: "found and listed make the whole catalogue", available: 15, total: 20, listed: 5,
                  shown: false },
                { tag: "one short of the whole catalogue", available: 14, total: 20, listed: 5, shown: true }
            ]
        }

        function test_offer(data) {
            var nums = []
            for (var i = 0; i < data.listed; ++i)
                nums.push(1000 + i)
            fill(nums)
            var section = createList()
            var button = findChild(section, "addResultButton")
            verify(!button.visible)
            karctrl.songSearch.searchResultChanged(data.available, data.total)
            compare(button.visible, data.shown)
            if (data.shown) {
                compare(button.text, "Add search result (" + data.available + ")")
                waitForRendering(section)
                mouseClick(button)
                compare(karctrl.callsNamed("blackList.addSearchResult"), ["blackList.addSearchResult()"])
            }
        }

        function test_offerWithdrawnWhenNothingIsFound() {
            var section = createList()
            karctrl.songSearch.searchResultChanged(12, 20000)
            verify(findChild(section, "addResultButton").visible)
            karctrl.songSearch.searchResultChanged(0, 20000)
            verify(!findChild(section, "addResultButton").visible)
        }

        function test_storedSortIndex_data() {
            return [
                { tag: "by title", stored: 2, calls: ["blackList.sort(8)"] },
                { tag: "by singer", stored: 1, calls: ["blackList.sort(4)"] },
                { tag: "by number", stored: 0, calls: [] },
                { tag: "nothing stored", stored: undefined, calls: [] }
            ]
        }

        function test_storedSortIndex(data) {
            var store = { "blacklist/sectionVisible": true }
            if (data.stored !== undefined)
                store["blacklist/sortBy"] = data.stored
            var section = createList(store)
            wait(0)
            compare(karctrl.callsNamed("blackList.sort"), data.calls)
        }

        function test_sortChoiceSentAndStored() {
            var section = createList()
            section.sortIndex = 2
            section.sortIndex = 0
            compare(karctrl.callsNamed("blackList.sort"), ["blackList.sort(8)", "blackList.sort(2)"])
            section.sortIndex = 1
            section.destroy()
            wait(0)
            compare(settingsFile.read("blacklist/sortBy"), 1)
        }

        function test_clearListShownWithRows() {
            var section = createList()
            var clear = findChild(section, "clearButton")
            verify(!clear.visible)
            fill([5, 6])
            verify(clear.visible)
            waitForRendering(section)
            mouseClick(clear)
            compare(karctrl.callsNamed("blackList.clear"), ["blackList.clear()"])
            section.sectionVisible = false
            verify(!clear.visible)
        }

        function test_dropAddsTheSong() {
            var section = createList()
            verify(section.dropped({ "num": 4321, "key": 1, "tempo": 0, "melody": 2 }))
            compare(karctrl.calls, ["blackList.add(4321)"])
        }

        function test_removeButtonOfTheSelectedRow() {
            fill([11, 22, 33])
            var section = createList()
            var pressed = 0
            section.rowPressed.connect(function() { ++pressed; section.selected = true })
            section.list.forceLayout()
            mouseClick(section.list, 50, 24 + 12)
            compare(section.list.currentIndex, 1)
            compare(pressed, 1)
            waitForRendering(section)
            mouseClick(section.list, section.list.width - 12, 24 + 12)
            compare(karctrl.callsNamed("blackList.remove"), ["blackList.remove(22)"])
        }
    }

    TestCase {
        name: "TopSongs"
        when: windowShown

        function createTop() {
            settingsFile.reset({})
            karctrl.clearCalls()
            karctrl.capitalizeArtists = false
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
            karctrl.capitalizeArtists = true
            compare(artist.text, "ÄLLA 100")
        }

        function test_doubleClickPlaysWithDefaults() {
            var section = createTop()
            section.updateList([song(100), song(200)])
            section.list.forceLayout()
            mouseDoubleClickSequence(section.list, 100, 25 + 12)
            compare(karctrl.callsNamed("playback.playOrReserv"), ["playback.playOrReserv(200,0,0)"])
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
