import QtQuick 2.4
import QtTest 1.1
import "standins"
import "../../qml/VynManager"

// The evening's records in the window: the bar at the foot of the right
// panel, the history view with its CSV export, and the songbook dialog
// with its worker's progress and result; both views at the window's
// smallest size, in both languages and both themes.
Item {
    id: top
    width: 1000
    height: 560

    property bool hotReloadEnabled: false

    RecordingBgaServer { id: bgaServer }
    QtObject {
        id: mainwindow
        signal closing(var close)
    }

    // The history: two evenings, the newest first, and the songs of the
    // selected one.  exportCsv records "path|row" and answers exportError.
    ListModel {
        id: historyModel
        property int selectedEvening: 0
        property string exportError: ""
        property var exports: []
        property ListModel songs: ListModel {}
        function selectEvening(row) { selectedEvening = row }
        function exportCsv(path, row) { exports.push(path + "|" + row); return exportError }
        function lastParameters(singer, number) { return ({}) }
    }

    // The songbook worker: start records "path|order|types" and runs until
    // the test finishes it.
    QtObject {
        id: songbook
        property bool running: false
        property real progress: 0
        property bool startAnswer: true
        property var starts: []
        property int cancels: 0
        signal finished(string path, string error)
        function start(path, order, types) {
            starts.push(path + "|" + order + "|" + types)
            if (startAnswer)
                running = true
            return startAnswer
        }
        function cancel() { ++cancels }
        function finish(path, error) {
            running = false
            progress = 1
            finished(path, error)
        }
    }

    Component {
        id: mainComponent
        Main {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "Evening"
        when: windowShown

        readonly property string longTitle: "Ой, то не вечер, то не вечер, мне малым-мало спалось"
        readonly property string longArtist: "Государственный академический русский народный хор имени Пятницкого"

        function init() {
            historyModel.clear()
            historyModel.append({ "title": "12.12.2026 20:04", "songCount": 31, "singerCount": 9 })
            historyModel.append({ "title": "05.12.2026 19:30", "songCount": 2, "singerCount": 1 })
            historyModel.selectedEvening = 0
            historyModel.exportError = ""
            historyModel.exports = []
            historyModel.songs.clear()
            for (var i = 0; i < 30; ++i)
                historyModel.songs.append({ "time": "20:" + (10 + i), "number": 30001 + i,
                                            "title": longTitle, "artist": longArtist,
                                            "singer": "Анастасия Константинопольская",
                                            "key": i % 5 - 2, "tempo": -1, "completed": i % 3 !== 0 })
            songbook.running = false
            songbook.progress = 0
            songbook.startAnswer = true
            songbook.starts = []
            songbook.cancels = 0
        }

        function cleanup() {
            sceneLanguage.use("en")
        }

        function createMain(theme) {
            settingsFile.reset(theme ? { "main/theme": theme } : {})
            var scene = createTemporaryObject(mainComponent, top)
            verify(scene !== null)
            var rpanel = findChild(scene, "rpanel")
            tryVerify(function() { return rpanel.height > 0 })
            return scene
        }

        function openHistory(scene) {
            mouseClick(findChild(scene, "historyButton"))
            var loader = findChild(scene, "historyLoader")
            tryVerify(function() { return loader.item !== null })
            return loader.item
        }

        function openSongbook(scene) {
            mouseClick(findChild(scene, "songbookButton"))
            var dialog = findChild(scene, "songbookDialog")
            verify(dialog.visible)
            return dialog
        }

        // The sections share what the bar leaves, and end where it begins.
        function test_sectionsEndAboveTheBar() {
            var scene = createMain()
            var rpanel = findChild(scene, "rpanel")
            var bar = findChild(scene, "eveningBar")
            verify(bar.visible)
            // The guests' requests are the last section, as in the program.
            var last = rpanel.requests
            verify(last.available)
            // Section heights are animated: judged once they have settled.
            tryVerify(function() { return Math.abs(last.y + last.height + 1 - bar.y) < 0.5 }, 5000,
                      "the last section ends above the bar")
            compare(bar.y + bar.height, rpanel.height)
        }

        function test_historyOpensAndCloses() {
            var scene = createMain()
            var view = openHistory(scene)
            compare(findChild(view, "eveningList").count, 2)
            compare(findChild(view, "historySongList").count, 30)
            mouseClick(findChild(view, "closeHistoryButton"))
            compare(findChild(scene, "historyLoader").item, null)
            view = openHistory(scene)
            keyClick(Qt.Key_Escape)
            compare(findChild(scene, "historyLoader").item, null)
        }

        function test_choosingAnEvening() {
            var scene = createMain()
            var view = openHistory(scene)
            var list = findChild(view, "eveningList")
            waitForRendering(view)
            var second = list.itemAtIndex(1)
            mouseClick(second)
            compare(historyModel.selectedEvening, 1)
            compare(list.currentIndex, 1)
        }

        function test_export_data() {
            return [
                { tag: "written", error: "", evening: 1, exported: ["file:///tmp/ev%C3%A9ning.csv|1"],
                  status: "/tmp/evéning.csv", isError: false },
                { tag: "refused", error: "Cannot write /tmp/ev.csv: Permission denied", evening: 0,
                  exported: ["file:///tmp/ev%C3%A9ning.csv|0"],
                  status: "Cannot write /tmp/ev.csv: Permission denied", isError: true },
                { tag: "no evening", error: "", evening: -1, exported: [], status: "", isError: false }
            ]
        }

        function test_export(data) {
            var scene = createMain()
            var view = openHistory(scene)
            historyModel.exportError = data.error
            historyModel.selectedEvening = data.evening
            compare(findChild(view, "exportCsvButton").enabled, data.evening >= 0)
            view.exportTo("file:///tmp/ev%C3%A9ning.csv")
            compare(historyModel.exports, data.exported)
            var status = findChild(view, "historyStatus")
            if (data.status === "")
                compare(status.text, "")
            else
                verify(status.text.indexOf(data.status) >= 0, status.text)
            compare(view.statusError, data.isError)
            compare(status.color, data.isError ? colorOf(scene, "redTextColor") : colorOf(scene, "textColor"))
        }

        function colorOf(scene, name) {
            return findChild(scene, "colorTheme").item[name]
        }

        function test_songbookWritesWithTheChosenOptions() {
            var scene = createMain()
            var dialog = openSongbook(scene)
            var write = findChild(dialog, "writeSongbook")
            // Nothing to write to yet.
            verify(!write.enabled)
            dialog.fileUrl = "file:///tmp/book.pdf"
            mouseClick(findChild(dialog, "choice_title"))
            mouseClick(findChild(dialog, "choice_midi"))
            mouseClick(write)
            compare(songbook.starts, ["file:///tmp/book.pdf|title|midi"])
            // The worker runs: progress in the dialog and on the bar.
            verify(!write.visible)
            verify(findChild(dialog, "songbookProgress").visible)
            songbook.progress = 0.4
            compare(findChild(dialog, "songbookStatus").text.indexOf("40%") >= 0, true)
            verify(findChild(scene, "songbookButton").text.indexOf("40%") >= 0)
            // Closed meanwhile, the dialog comes back with the result.
            mouseClick(findChild(dialog, "closeSongbook"))
            verify(!dialog.visible)
            songbook.finish("/tmp/book.pdf", "")
            verify(dialog.visible)
            verify(!dialog.statusError)
            verify(findChild(dialog, "songbookStatus").text.indexOf("/tmp/book.pdf") >= 0)
            verify(write.visible)
        }

        function test_songbookFailures_data() {
            return [
                { tag: "worker fails", startAnswer: true, error: "Cannot write /tmp/book.pdf" },
                { tag: "stopped", startAnswer: true, error: "Stopped", stop: true },
                { tag: "start refused", startAnswer: false, error: "" }
            ]
        }

        function test_songbookFailures(data) {
            var scene = createMain()
            var dialog = openSongbook(scene)
            dialog.fileUrl = "file:///tmp/book.pdf"
            songbook.startAnswer = data.startAnswer
            mouseClick(findChild(dialog, "writeSongbook"))
            if (data.stop) {
                mouseClick(findChild(dialog, "stopSongbook"))
                compare(songbook.cancels, 1)
            }
            if (data.startAnswer)
                songbook.finish("/tmp/book.pdf", data.error)
            verify(dialog.statusError)
            var status = findChild(dialog, "songbookStatus")
            verify(status.visible)
            verify(status.text.indexOf(data.error) >= 0, status.text)
            compare(status.color, colorOf(scene, "redTextColor"))
            keyClick(Qt.Key_Escape)
            verify(!dialog.visible)
        }

        // --- Layout at the smallest window --------------------------------

        function isText(item) {
            return item.elide !== undefined && item.text !== undefined && item.font !== undefined
                    && String(item.text).length > 0
        }

        function collect(item, list) {
            if (!item.visible || item.opacity <= 0)
                return
            if (isText(item) && item.width > 0 && item.height > 0)
                list.push(item)
            for (var i = 0; i < item.children.length; ++i)
                collect(item.children[i], list)
        }

        // The part of item's box in area that its clipping ancestors show.
        function shownBox(item, area) {
            var p = item.mapToItem(area, 0, 0)
            var box = { x: p.x, y: p.y, w: item.width, h: item.height }
            for (var a = item.parent; a && a !== area; a = a.parent) {
                if (!a.clip)
                    continue
                var q = a.mapToItem(area, 0, 0)
                var left = Math.max(box.x, q.x)
                var upper = Math.max(box.y, q.y)
                box = { x: left, y: upper, w: Math.min(box.x + box.w, q.x + a.width) - left,
                        h: Math.min(box.y + box.h, q.y + a.height) - upper }
            }
            return box
        }

        // Every text is whole (or elided, or wrapped) and inside the area
        // that shows it, and no two texts on view lie over each other.
        function textFaults(area) {
            var items = []
            collect(area, items)
            var faults = []
            var boxes = []
            for (var i = 0; i < items.length; ++i) {
                var item = items[i]
                var box = shownBox(item, area)
                if (box.w <= 0.5 || box.h <= 0.5)
                    continue // scrolled out of its list
                if (item.elide === Text.ElideNone && item.wrapMode === Text.NoWrap
                        && item.implicitWidth > item.width + 0.5)
                    faults.push("cut: '" + item.text + "' " + item.implicitWidth + " > " + item.width)
                if (box.x < -0.5 || box.x + box.w > area.width + 0.5
                        || box.y < -0.5 || box.y + box.h > area.height + 0.5)
                    faults.push("past the edge: '" + item.text + "'")
                boxes.push({ item: item, box: box })
            }
            for (var m = 0; m < boxes.length; ++m) {
                for (var n = m + 1; n < boxes.length; ++n) {
                    var a = boxes[m].box
                    var b = boxes[n].box
                    if (Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x) > 0.5
                            && Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y) > 0.5)
                        faults.push("'" + boxes[m].item.text + "' lies over '" + boxes[n].item.text + "'")
                }
            }
            return faults
        }

        function checkTexts(area, what, least) {
            var items = []
            collect(area, items)
            verify(items.length >= (least || 6), what + ": the view shows its contents")
            // On a busy machine a list lays its rows out over several
            // frames: a fault counts once it has stayed for 5 s.
            var faults = textFaults(area)
            for (var tries = 0; faults.length > 0 && tries < 50; ++tries) {
                wait(100)
                faults = textFaults(area)
            }
            for (var f = 0; f < faults.length; ++f)
                console.log(what + ": " + faults[f])
            verify(faults.length === 0, what + ": " + faults.length + " faults, the first: " + faults[0])
        }

        function test_viewsFitTheSmallestWindow_data() {
            return [
                { tag: "English, white", language: "en", theme: "white" },
                { tag: "Russian, white", language: "ru", theme: "white" },
                { tag: "English, black", language: "en", theme: "black" },
                { tag: "Russian, black", language: "ru", theme: "black" }
            ]
        }

        function test_viewsFitTheSmallestWindow(data) {
            verify(sceneLanguage.use(data.language))
            var scene = createMain(data.theme)
            compare(findChild(scene, "colorTheme").currentThemeName, data.theme)
            checkTexts(findChild(scene, "eveningBar"), data.tag + ", the bar", 2)
            var view = openHistory(scene)
            view.exportTo("file:///home/host/Документы/Караоке/вечер 12 декабря.csv")
            waitForRendering(view)
            checkTexts(view, data.tag + ", the history")
            mouseClick(findChild(view, "closeHistoryButton"))

            var dialog = openSongbook(scene)
            dialog.fileUrl = "file:///home/host/Документы/Караоке/каталог песен для гостей, декабрь.pdf"
            songbook.finish("/home/host/Документы/Караоке/каталог песен для гостей, декабрь.pdf",
                            "Cannot write /home/host/Документы/Караоке/каталог песен для гостей, декабрь.pdf")
            waitForRendering(dialog)
            checkTexts(dialog, data.tag + ", the songbook dialog")
        }
    }
}
