import QtQuick 2.4
import QtTest 1.1
import QtQuick.Window 2.2
import "standins"
import "../../qml/VynManager"

// The chooser among several devices that answered a search: it opens when
// the controller's list fills, moves with Up and Down, connects with Enter
// (or a double click), closes with Escape and comes back through the
// window's button; its texts fit at the window's smallest size in both
// languages and both themes.
Item {
    id: top
    width: 1000
    height: 560

    property bool hotReloadEnabled: false

    RecordingKarCtrl { id: karctrl }
    RecordingBgaServer { id: bgaServer }
    QtObject {
        id: mainwindow
        signal closing(var close)
    }
    ListModel {
        id: fullModel
        function setCapitalizedArtists(value) {}
    }
    ListModel {
        id: queueModel
        function setCapitalizedArtists(value) {}
    }
    ListModel {
        id: blacklistModel
        function setCapitalizedArtists(value) {}
    }

    Component {
        id: mainComponent
        Main {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "DeviceChooser"
        when: windowShown

        function init() {
            karctrl.devices.clear()
            karctrl.devices.searchOffered = false
            karctrl.clearCalls()
        }

        function cleanup() {
            karctrl.devices.clear()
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

        // What a search that reached three rooms reports.
        function fillRooms() {
            karctrl.devices.append({ "name": "HALL", "address": "192.168.1.20" })
            karctrl.devices.append({ "name": "", "address": "192.168.1.21" })
            karctrl.devices.append({ "name": "ROOM 2 (BIG)", "address": "192.168.1.22" })
        }

        function test_opensWhenSeveralAnswer() {
            var scene = createMain()
            var chooser = findChild(scene, "deviceChooser")
            verify(!chooser.visible)
            verify(!findChild(scene, "deviceBar").visible)
            fillRooms()
            verify(chooser.visible)
            var list = findChild(chooser, "deviceList")
            compare(list.count, 3)
            compare(list.currentIndex, 0)
            verify(list.activeFocus)
            // Emptied by the controller (a pick, a new connection): closed.
            karctrl.devices.clear()
            verify(!chooser.visible)
        }

        function test_keyboard_data() {
            return [
                { tag: "Enter on the first", keys: [Qt.Key_Return], calls: ["chooseDevice(0)"] },
                { tag: "Down, Enter", keys: [Qt.Key_Down, Qt.Key_Enter], calls: ["chooseDevice(1)"] },
                { tag: "past the end stays on the last",
                  keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Return], calls: ["chooseDevice(2)"] },
                { tag: "Down, Up, Enter", keys: [Qt.Key_Down, Qt.Key_Up, Qt.Key_Return], calls: ["chooseDevice(0)"] },
                { tag: "Escape picks nothing", keys: [Qt.Key_Down, Qt.Key_Escape], calls: [] }
            ]
        }

        function test_keyboard(data) {
            var scene = createMain()
            fillRooms()
            var chooser = findChild(scene, "deviceChooser")
            verify(chooser.visible)
            for (var i = 0; i < data.keys.length; ++i)
                keyClick(data.keys[i])
            compare(karctrl.callsNamed("chooseDevice"), data.calls)
            // Either way the chooser has gone and the search field has the keys again.
            verify(!chooser.visible)
            var filter = findChild(scene, "filter")
            tryVerify(function() {
                for (var item = top.Window.activeFocusItem; item; item = item.parent) {
                    if (item === filter)
                        return true
                }
                return false
            })
        }

        function test_closedChooserComesBack() {
            var scene = createMain()
            fillRooms()
            var chooser = findChild(scene, "deviceChooser")
            keyClick(Qt.Key_Escape)
            verify(!chooser.visible)
            var button = findChild(scene, "deviceButton")
            verify(findChild(scene, "deviceBar").visible)
            compare(button.text, "Choose the device")
            mouseClick(button)
            verify(chooser.visible)
            // A double click connects to that row.
            var list = findChild(chooser, "deviceList")
            waitForRendering(list)
            var row = list.itemAtIndex !== undefined ? list.itemAtIndex(2) : null
            if (row === null) {
                list.currentIndex = 2
                row = list.currentItem
            }
            mouseDoubleClickSequence(row)
            compare(karctrl.callsNamed("chooseDevice"), ["chooseDevice(2)"])
        }

        function test_searchFromTheWindow() {
            var scene = createMain()
            var button = findChild(scene, "deviceButton")
            var bar = findChild(scene, "deviceBar")
            // With a device, no search is offered.
            verify(!bar.visible)
            karctrl.devices.searchOffered = true
            verify(bar.visible)
            compare(button.text, "Search the network")
            mouseClick(button)
            compare(karctrl.callsNamed("searchDevices"), ["searchDevices()"])
            // And from the chooser, again.
            fillRooms()
            mouseClick(findChild(scene, "searchDevices"))
            compare(karctrl.callsNamed("searchDevices"), ["searchDevices()", "searchDevices()"])
            verify(!findChild(scene, "deviceChooser").visible)
        }

        function test_connectButton() {
            var scene = createMain()
            fillRooms()
            keyClick(Qt.Key_Down)
            mouseClick(findChild(scene, "connectDevice"))
            compare(karctrl.callsNamed("chooseDevice"), ["chooseDevice(1)"])
        }

        // Every text of the chooser is whole and inside it, none over another.
        function textFaults(area) {
            var items = []
            collect(area, items)
            var faults = []
            for (var i = 0; i < items.length; ++i) {
                var item = items[i]
                var p = item.mapToItem(area, 0, 0)
                if (item.elide === Text.ElideNone && item.wrapMode === Text.NoWrap
                        && item.implicitWidth > item.width + 0.5)
                    faults.push("cut: '" + item.text + "'")
                if (p.x < -0.5 || p.x + item.width > area.width + 0.5
                        || p.y < -0.5 || p.y + item.height > area.height + 0.5)
                    faults.push("past the edge: '" + item.text + "'")
                for (var j = 0; j < i; ++j) {
                    var q = items[j].mapToItem(area, 0, 0)
                    if (Math.min(p.x + item.width, q.x + items[j].width) - Math.max(p.x, q.x) > 0.5
                            && Math.min(p.y + item.height, q.y + items[j].height) - Math.max(p.y, q.y) > 0.5)
                        faults.push("'" + item.text + "' lies over '" + items[j].text + "'")
                }
            }
            return faults
        }

        function collect(item, list) {
            if (!item.visible || item.opacity <= 0)
                return
            if (item.elide !== undefined && item.text !== undefined && item.font !== undefined
                    && String(item.text).length > 0 && item.width > 0)
                list.push(item)
            for (var i = 0; i < item.children.length; ++i)
                collect(item.children[i], list)
        }

        function test_fitsInBothLanguagesAndThemes_data() {
            return [
                { tag: "English, white", language: "en", theme: "white" },
                { tag: "Russian, white", language: "ru", theme: "white" },
                { tag: "English, black", language: "en", theme: "black" },
                { tag: "Russian, black", language: "ru", theme: "black" }
            ]
        }

        function test_fitsInBothLanguagesAndThemes(data) {
            verify(sceneLanguage.use(data.language))
            var scene = createMain(data.theme)
            compare(findChild(scene, "colorTheme").currentThemeName, data.theme)
            fillRooms()
            var chooser = findChild(scene, "deviceChooser")
            waitForRendering(chooser)
            var faults = textFaults(chooser)
            for (var tries = 0; faults.length > 0 && tries < 50; ++tries) {
                wait(100)
                faults = textFaults(chooser)
            }
            verify(faults.length === 0, data.tag + ": " + faults.join("; "))
            if (data.language === "ru")
                verify(findChild(scene, "connectDevice").text !== "Connect")
            // The window's bar, in both of its states.
            keyClick(Qt.Key_Escape)
            var bar = findChild(scene, "deviceBar")
            verify(bar.visible)
            faults = textFaults(bar)
            verify(faults.length === 0, data.tag + ", choosing: " + faults.join("; "))
            karctrl.devices.clear()
            karctrl.devices.searchOffered = true
            verify(bar.visible)
            faults = textFaults(bar)
            verify(faults.length === 0, data.tag + ", searching: " + faults.join("; "))
        }
    }
}
