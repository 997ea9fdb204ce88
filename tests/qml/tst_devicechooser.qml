import QtQuick 2.4
import QtTest 1.1
import QtQuick.Window 2.2
import VynManager 1.0
import "standins"
import "../../qml/VynManager"

// The chooser among several devices that answered a search, on the real
// controller: it opens when the controller's list fills, moves with Up and
// Down, connects with Enter (or a double click), closes with Escape and
// comes back through the window's button; the window offers a search when
// no device is connected; its texts fit at the window's smallest size in
// both languages and both themes.  The rows are loopback addresses: the run's
// device in the row a case picks, so that a pick really connects and is
// stored, and addresses where nothing listens in the others.  A search asks
// the run's device alone, which answers and is connected to at once.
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

    // The states the connection went through since the last recordStates().
    property var states: []
    Connections {
        target: karctrl.connection
        function onStateChanged(state) { top.states.push(state) }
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

        // A new connection opens the catalogue again, on a busy machine.
        readonly property int connectTimeout: 60000

        function init() {
            compare(karctrl.connection.state, KarConnection.Ok)
            compare(karctrl.connection.karIp, device.address)
            compare(karctrl.devices.count, 0)
        }

        // Every case leaves the shared controller on the run's device.
        function cleanup() {
            karctrl.devices.clear()
            sceneLanguage.use("en")
            if (karctrl.connection.karIp !== device.address)
                karctrl.connection.setKarIp(device.address)
            tryCompare(karctrl.connection, "state", KarConnection.Ok, connectTimeout)
            compare(settingsFile.read("net/ip"), device.address)
            tryCompare(karctrl.devices, "searchOffered", false)
        }

        function createMain(theme) {
            settingsFile.reset(theme ? { "main/theme": theme } : {})
            var scene = createTemporaryObject(mainComponent, top)
            verify(scene !== null)
            var rpanel = findChild(scene, "rpanel")
            tryVerify(function() { return rpanel.height > 0 })
            return scene
        }

        // Loopback addresses where no device listens (nor another run's).
        function silentAddresses() {
            return ["127.0.0.196", "127.0.0.197", "127.0.0.198", "127.0.0.199"].filter(
                function(address) { return address !== device.address })
        }

        // What a search that reached three rooms reports; the run's device
        // is in row `deviceRow`.
        function fillRooms(deviceRow) {
            var names = ["HALL", "", "ROOM 2 (BIG)"]
            var silent = silentAddresses()
            var rows = []
            for (var i = 0; i < names.length; ++i)
                rows.push({ "name": names[i], "address": i === deviceRow ? device.address : silent[i] })
            verify(device.offerDevices(rows))
            compare(karctrl.devices.count, 3)
        }

        // The states the connection goes through from now on.
        function recordStates() {
            top.states = []
            return top.states
        }

        // The host searches the network: the run's device answers alone and
        // is connected to, and no address is stored, so that a pick has
        // somewhere to go.
        function searchAlone() {
            var states = recordStates()
            var mark = device.mark()
            karctrl.devices.search()
            compare(settingsFile.read("net/ip"), "")
            compare(karctrl.connection.karIp, "")
            verify(device.waitForLine("subscribe", mark, connectTimeout))
            tryCompare(karctrl.connection, "state", KarConnection.Ok, connectTimeout)
            compare(states[0], KarConnection.Discovering)
            compare(karctrl.connection.karIp, "")
        }

        // The pick went to the connection: the run's device is stored,
        // connected to again and online with its catalogue.
        function verifyPicked(mark) {
            compare(karctrl.connection.karIp, device.address)
            compare(settingsFile.read("net/ip"), device.address)
            verify(device.waitForLine("subscribe", mark, connectTimeout))
            tryCompare(karctrl.connection, "state", KarConnection.Ok, connectTimeout)
            compare(karctrl.devices.count, 0)
        }

        function test_opensWhenSeveralAnswer() {
            var scene = createMain()
            var chooser = findChild(scene, "deviceChooser")
            verify(!chooser.visible)
            verify(!findChild(scene, "deviceBar").visible)
            fillRooms(0)
            verify(chooser.visible)
            var list = findChild(chooser, "deviceList")
            compare(list.count, 3)
            compare(list.currentIndex, 0)
            verify(list.activeFocus)
            // Emptied by the controller when the connection starts over:
            // closed.
            karctrl.connection.restart()
            compare(karctrl.devices.count, 0)
            verify(!chooser.visible)
        }

        function test_keyboard_data() {
            return [
                { tag: "Enter on the first", keys: [Qt.Key_Return], picked: 0 },
                { tag: "Down, Enter", keys: [Qt.Key_Down, Qt.Key_Enter], picked: 1 },
                { tag: "past the end stays on the last",
                  keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Return], picked: 2 },
                { tag: "Down, Up, Enter", keys: [Qt.Key_Down, Qt.Key_Up, Qt.Key_Return], picked: 0 },
                // The device under the cursor: a pick would connect to it.
                { tag: "Escape picks nothing", keys: [Qt.Key_Down, Qt.Key_Escape], picked: -1,
                  deviceRow: 1 }
            ]
        }

        function test_keyboard(data) {
            var scene = createMain()
            searchAlone()
            fillRooms(data.picked >= 0 ? data.picked : data.deviceRow)
            var chooser = findChild(scene, "deviceChooser")
            verify(chooser.visible)
            var mark = device.mark()
            for (var i = 0; i < data.keys.length; ++i)
                keyClick(data.keys[i])
            if (data.picked >= 0) {
                verifyPicked(mark)
            } else {
                compare(karctrl.connection.karIp, "")
                compare(settingsFile.read("net/ip"), "")
                compare(karctrl.connection.state, KarConnection.Ok)
                compare(karctrl.devices.count, 3)
            }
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
            searchAlone()
            fillRooms(2)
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
            var mark = device.mark()
            mouseDoubleClickSequence(row)
            verifyPicked(mark)
            verify(!chooser.visible)
            verify(!findChild(scene, "deviceBar").visible)
        }

        function test_searchFromTheWindow() {
            var scene = createMain()
            var button = findChild(scene, "deviceButton")
            var bar = findChild(scene, "deviceBar")
            // With a device, no search is offered.
            verify(!bar.visible)
            // Without one for a while (an address where nothing answers),
            // it is.
            karctrl.connection.setKarIp(silentAddresses()[0])
            tryCompare(karctrl.devices, "searchOffered", true, 15000)
            verify(bar.visible)
            compare(button.text, "Search the network")
            var mark = device.mark()
            mouseClick(button)
            compare(settingsFile.read("net/ip"), "")
            verify(device.waitForLine("subscribe", mark, connectTimeout))
            tryCompare(karctrl.connection, "state", KarConnection.Ok, connectTimeout)
            compare(karctrl.connection.karIp, "")
            verify(!bar.visible)
            // And from the chooser, again.
            fillRooms(0)
            var states = recordStates()
            mark = device.mark()
            mouseClick(findChild(scene, "searchDevices"))
            verify(!findChild(scene, "deviceChooser").visible)
            compare(karctrl.devices.count, 0)
            compare(states[0], KarConnection.Discovering)
            verify(device.waitForLine("subscribe", mark, connectTimeout))
            tryCompare(karctrl.connection, "state", KarConnection.Ok, connectTimeout)
            compare(settingsFile.read("net/ip"), "")
        }

        function test_connectButton() {
            var scene = createMain()
            searchAlone()
            fillRooms(1)
            keyClick(Qt.Key_Down)
            var mark = device.mark()
            mouseClick(findChild(scene, "connectDevice"))
            verifyPicked(mark)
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
            fillRooms(0)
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
            karctrl.connection.setKarIp(silentAddresses()[0])
            compare(karctrl.devices.count, 0)
            tryCompare(karctrl.devices, "searchOffered", true, 15000)
            verify(bar.visible)
            faults = textFaults(bar)
            verify(faults.length === 0, data.tag + ", searching: " + faults.join("; "))
        }
    }
}
