import QtQuick 2.4

// Stand-in scene until the real one is part of the resources: it shows the
// connection state and the player state, nothing more.
Rectangle {
    id: root

    readonly property int karState: karctrl.state
    readonly property int playerState: karctrl.playerState

    width: 1000
    height: 560
    color: "white"

    Column {
        anchors.centerIn: parent
        spacing: 8

        Text {
            objectName: "titleText"
            text: appTitle
            font.pointSize: 14
        }
        Text {
            objectName: "stateText"
            text: root.karState >= 0 ? karctrl.stateName() : ""
        }
        Text {
            objectName: "songCounterText"
            text: karctrl.songCounter
        }
    }
}
