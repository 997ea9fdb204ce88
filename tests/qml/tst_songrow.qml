import QtQuick 2.4
import QtTest 1.1
import "standins"
import "../../qml/VynManager"

// The pieces of a song row: the parameter line, the type icon and the item
// bar with the fields each kind of song offers, and its offer of the key
// and tempo a singer chose the last time.
Item {
    id: top
    width: 1200
    height: 200

    // The history as the item bar asks it: "singer/number" -> {key, tempo}.
    QtObject {
        id: historyModel
        property var known: ({})
        property var asked: []
        signal modelReset()
        function lastParameters(singer, number) {
            asked.push(singer + "/" + number)
            var found = known[singer + "/" + number]
            return found ? found : ({})
        }
    }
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
            var shown = String(image.source).replace(/^.*\/VynManager\//, "")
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
            var mark = device.mark()
            var key = findChild(bar, "keyField")
            key.valueUp()
            key.valueUp()
            compare(item.key, 2)
            compare(key.value, "key 2")
            compare(steps, 2)
            var lines = findChild(bar, "lineCountField")
            lines.valueUp()
            compare(lines.value, "2 lines")
            compare(device.sentSince(mark), [])
            item.destroy()
        }

        function test_lastTimeOffer_data() {
            return [
                { tag: "key and tempo", singer: "Анна", key: 0, tempo: 0, offer: "key +2, tempo \u22121",
                  result: [2, -1] },
                { tag: "name typed with spaces", singer: "  Анна ", key: 0, tempo: 0,
                  offer: "key +2, tempo \u22121", result: [2, -1] },
                { tag: "fields already there", singer: "Анна", key: 2, tempo: -1, offer: "", result: [2, -1] },
                { tag: "only the tempo differs", singer: "Анна", key: 2, tempo: 3,
                  offer: "key +2, tempo \u22121", result: [2, -1] },
                { tag: "down to zero", singer: "Boris", key: 3, tempo: 1, offer: "key 0, tempo 0",
                  result: [0, 0] },
                { tag: "beyond the song's limits", singer: "Vera", key: 0, tempo: 0,
                  offer: "key +9, tempo \u22129", result: [6, -7] },
                { tag: "another singer", singer: "Gleb", key: 0, tempo: 0, offer: "", result: [0, 0] },
                { tag: "nobody named", singer: "", key: 0, tempo: 0, offer: "", result: [0, 0] }
            ]
        }

        function test_lastTimeOffer(data) {
            historyModel.known = {
                "Анна/10003": { "key": 2, "tempo": -1 },
                "Boris/10003": { "key": 0, "tempo": 0 },
                "Vera/10003": { "key": 9, "tempo": -9 }
            }
            var item = itemComponent.createObject(top, { "num": 10003, "key": data.key, "tempo": data.tempo })
            var bar = createTemporaryObject(barComponent, top, { "opts": item, "songType": 2 })
            var keySteps = 0
            var tempoSteps = 0
            bar.keyChanged.connect(function() { ++keySteps })
            bar.tempoChanged.connect(function() { ++tempoSteps })
            findChild(bar, "singerField").text = data.singer
            var line = findChild(bar, "offerLine")
            compare(line.visible, data.offer !== "")
            // The column lays itself out before the next frame.
            tryCompare(bar, "height", bar.fieldsHeight + (data.offer !== "" ? line.height : 0))
            if (data.offer === "") {
                item.destroy()
                return
            }
            verify(findChild(bar, "offerText").text.indexOf(data.offer) >= 0,
                   findChild(bar, "offerText").text)
            var mark = device.mark()
            mouseClick(findChild(bar, "useLastButton"))
            compare([item.key, item.tempo], data.result)
            compare(findChild(bar, "keyField").value, "key " + data.result[0])
            compare(findChild(bar, "tempoField").value, "tempo " + data.result[1])
            // One report per field that moved; the device hears nothing yet.
            compare(keySteps, data.key !== data.result[0] ? 1 : 0)
            compare(tempoSteps, data.tempo !== data.result[1] ? 1 : 0)
            compare(device.sentSince(mark), [])
            verify(!line.visible)
            tryCompare(bar, "height", bar.fieldsHeight)
            item.destroy()
        }

        // A step away from the offered values brings the offer back; the
        // next song asks the history afresh.
        function test_lastTimeOfferFollowsFieldsAndSong() {
            historyModel.known = { "Анна/10004": { "key": -1, "tempo": 0 } }
            var item = itemComponent.createObject(top, { "num": 10004 })
            var other = itemComponent.createObject(top, { "num": 10005 })
            var bar = createTemporaryObject(barComponent, top, { "opts": item, "songType": 1 })
            findChild(bar, "singerField").text = "Анна"
            var line = findChild(bar, "offerLine")
            verify(line.visible)
            findChild(bar, "keyField").valueDown()
            verify(!line.visible)
            findChild(bar, "keyField").valueDown()
            verify(line.visible)
            historyModel.asked = []
            bar.opts = other
            verify(!line.visible)
            compare(historyModel.asked, ["Анна/10005"])
            item.destroy()
            other.destroy()
        }

        function test_addButtonQueuesWithTheChosenValues() {
            verify(device.reset())
            var num = device.songs[2]
            var item = itemComponent.createObject(top, { "num": num })
            var bar = createTemporaryObject(barComponent, top, { "opts": item, "songType": 2 })
            item.toneDown()
            item.tempoUp()
            item.melodyUp()
            item.nextLineCountValue()
            item.nextLineCountValue()
            var mark = device.mark()
            var added = 0
            bar.addClicked.connect(function() { ++added })
            mouseClick(findChild(bar, "addButton"))
            compare(device.sentSince(mark), ["reserve-add " + num + " -1 1 1 lines:4 "])
            compare(added, 1)
            // The device queued it as sent.
            tryCompare(queueModel, "count", 1, 10000)
            verify(device.reset())
            item.destroy()
        }
    }
}
