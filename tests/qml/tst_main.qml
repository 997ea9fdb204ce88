import QtQuick 2.4
import QtTest 1.1
import "standins"
import "../../qml/zarovodere"

// The window as a whole: layout of the right panel, splitters, the song
// counter, the theme chosen at start, section selection and the wiring of
// the controller and the settings dialog.
Item {
    id: top
    width: 1300
    height: 800

    RecordingKarCtrl { id: karctrl }
    FakeSettingsStore { id: karsettings }
    QtObject {
        id: mainwindow
        signal closing(var close)
    }
    ListModel {
        id: fullModel
        property var capitalized: undefined
        function setCapitalizedArtists(value) { capitalized = value }
    }
    ListModel {
        id: reservModel
        property var capitalized: undefined
        function setCapitalizedArtists(value) { capitalized = value }
    }
    ListModel {
        id: blacklistModel
        property var capitalized: undefined
        function setCapitalizedArtists(value) { capitalized = value }
    }

    Component {
        id: mainComponent
        Main {
            anchors.fill: parent
        }
    }

    TestCase {
        id: testCase
        name: "Main"
        when: windowShown

        function createMain(store) {
            karsettings.store = store || {}
            karctrl.clearCalls()
            var scene = createTemporaryObject(mainComponent, top)
            verify(scene !== null)
            return scene
        }

        function test_smoke() {
            var scene = createMain()
            verify(findChild(scene, "rpanel") !== null)
        }
    }
}
