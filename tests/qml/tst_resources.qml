import QtQuick 2.4
import QtTest 1.1
import "standins"

// The scene as the program loads it: from the resources, with every image
// it names present, in both themes.
Item {
    id: top
    width: 1300
    height: 800

    RecordingBgaServer { id: bgaServer }
    QtObject {
        id: mainwindow
        signal closing(var close)
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        source: "qrc:///qml/VynManager/Main.qml"
    }

    Image { id: probe }

    TestCase {
        name: "Resources"
        when: windowShown

        // Every image the views name, without the state suffixes.
        readonly property var buttons: [
            "stop", "play", "pause", "next", "rewind",
            "stop_dark", "play_dark", "pause_dark", "next_dark", "rewind_dark",
            "window_settings", "collapse", "expand", "plus", "minus", "left", "right",
            "itemplay", "itemadd", "itemedit", "itemup", "itemdown", "itemremove",
            "favadd", "favremove", "favopen", "favback", "useradd",
            "mcplaybutton", "mcpausebutton", "mcstopbutton", "addfolder", "addfiles",
            "comment_plus", "comment_cancel"
        ]
        readonly property var singles: [
            "logo", "combobox_arrow", "volumemin", "volumemax", "icon_mp3", "icon_midi",
            "icon_wav", "backvocalnormal"
        ]

        function collectImages(item, out) {
            if (item.hasOwnProperty("fillMode") && item.hasOwnProperty("sourceSize")
                    && String(item.source) !== "")
                out.push(item)
            for (var i = 0; i < item.children.length; ++i)
                collectImages(item.children[i], out)
            return out
        }

        function checkSceneImages() {
            var images = collectImages(loader.item, [])
            verify(images.length > 10)
            for (var i = 0; i < images.length; ++i)
                tryCompare(images[i], "status", Image.Ready, 1000, String(images[i].source))
        }

        function test_sceneLoadsFromTheResources_data() {
            return [ { tag: "white", theme: "white" }, { tag: "black", theme: "black" } ]
        }

        function test_sceneLoadsFromTheResources(data) {
            settingsFile.reset({ "main/theme": data.theme })
            loader.active = true
            compare(loader.status, Loader.Ready)
            checkSceneImages()
            loader.active = false
        }

        function test_everyNamedImageIsThere_data() {
            var rows = []
            for (var i = 0; i < buttons.length; ++i) {
                var states = ["normal", "hover", "pressed"]
                for (var s = 0; s < states.length; ++s)
                    rows.push({ tag: buttons[i] + "_" + states[s], name: buttons[i] + "_" + states[s] })
            }
            for (var j = 0; j < singles.length; ++j)
                rows.push({ tag: singles[j], name: singles[j] })
            return rows
        }

        function test_everyNamedImageIsThere(data) {
            probe.source = "qrc:///qml/VynManager/images/" + data.name + ".png"
            compare(probe.status, Image.Ready)
            verify(probe.implicitWidth > 0 && probe.implicitHeight > 0)
        }

        function test_windowIcon() {
            probe.source = "qrc:///app.ico"
            compare(probe.status, Image.Ready)
        }
    }
}
