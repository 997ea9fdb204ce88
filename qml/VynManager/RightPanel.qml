import QtQuick 2.4
import "helpers.js" as Helpers

// Top songs, favourites and background audio stacked in the right-hand
// panel, above the bar that leads to the history and the songbook.
// Expanded sections share the height left over by the collapsed ones; the
// separator along the left edge resizes the panel.
Rectangle {
    id: rpanel

    readonly property int minimumWidth: 290
    readonly property int maximumWidth: 390
    readonly property alias topsongs: topsongs
    readonly property alias favourite: favourite
    readonly property alias bgaplayer: bgaplayer
    readonly property alias requests: requests
    readonly property alias splitter: splitter
    readonly property alias eveningBar: eveningBar
    property bool ready: false

    // Shares the height among the sections; `sender` names the section
    // whose state changed ("topsongs", "favourite", "bgaplayer", "requests").
    function rebuildLayout(sender) {
        if (!ready)
            return
        var total = height - eveningBar.takenHeight
        if (total <= 0)
            return
        var sections = [topsongs, favourite, bgaplayer]
        if (requests.available)
            sections.push(requests)
        var count = 0
        for (var i = 0; i < sections.length; ++i) {
            if (sections[i].sectionVisible)
                ++count
            else
                total -= sections[i].minimumHeight
        }
        for (var j = 0; j < sections.length; ++j)
            sections[j].height = sections[j].sectionVisible ? total / count : sections[j].minimumHeight
        // The panel never ends up with nothing open: closing the last open
        // section opens the background audio, or favourites when that was it.
        if (count === 0) {
            if (sender === "bgaplayer")
                favourite.sectionVisible = true
            else if (sender !== "")
                bgaplayer.sectionVisible = true
        }
    }

    color: colorTheme.item.borderColor
    width: minimumWidth
    onHeightChanged: rebuildLayout("")

    Component.onCompleted: {
        var stored = karsettings.rightPanelWidth
        width = isNaN(stored) ? minimumWidth : Helpers.clamp(stored, minimumWidth, maximumWidth)
        ready = true
        rebuildLayout("")
    }
    Component.onDestruction: karsettings.rightPanelWidth = width

    Item {
        id: stack
        anchors.fill: parent
        anchors.leftMargin: 1
        anchors.bottomMargin: eveningBar.takenHeight

        TopSongs {
            id: topsongs
            objectName: "topsongs"
            width: parent.width
            height: rpanel.height / 3
            onSectionVisibleChanged: rpanel.rebuildLayout("topsongs")
            Behavior on height { NumberAnimation { duration: 100 } }
        }

        Favourite {
            id: favourite
            objectName: "favourite"
            y: topsongs.y + topsongs.height
            width: parent.width
            height: rpanel.height / 3
            onSectionVisibleChanged: rpanel.rebuildLayout("favourite")
            Behavior on height { NumberAnimation { duration: 100 } }
        }

        BGAPlayer {
            id: bgaplayer
            y: favourite.y + favourite.height
            width: parent.width
            height: rpanel.height / 3
            onSectionVisibleChanged: rpanel.rebuildLayout("bgaplayer")
            Behavior on height { NumberAnimation { duration: 100 } }
        }

        Requests {
            id: requests
            objectName: "requests"
            y: bgaplayer.y + bgaplayer.height
            width: parent.width
            height: available ? minimumHeight : 0
            onSectionVisibleChanged: rpanel.rebuildLayout("requests")
            Behavior on height { NumberAnimation { duration: 100 } }
        }
    }

    EveningBar {
        id: eveningBar
        anchors.left: parent.left
        anchors.leftMargin: 1
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    // The separator along the left edge doubles as the width splitter.
    Rectangle {
        width: 1
        height: parent.height
        color: colorTheme.item.borderColor
    }

    Splitter {
        id: splitter
        orientation: Qt.Horizontal
        x: -2
        width: 5
        height: parent.height
        z: 10
        onMoved: rpanel.width = Helpers.clamp(rpanel.width - delta, rpanel.minimumWidth,
                                              rpanel.maximumWidth)
    }
}
