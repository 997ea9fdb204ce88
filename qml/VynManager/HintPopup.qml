import QtQuick 2.4

// The one tooltip of the scene.  A hint appears only after the pointer has
// rested 500 ms over a button, and fades in and out.
Rectangle {
    id: hint

    property real pointerX: 0
    property real pointerY: 0
    property string hintText: ""
    readonly property bool pending: delay.running
    readonly property bool shown: opacity > 0

    function show(x, y, text) {
        pointerX = x
        pointerY = y
        hintText = text
        delay.restart()
    }

    function close() {
        delay.stop()
        opacity = 0
    }

    function setPosition(x, y) {
        pointerX = x
        pointerY = y
    }

    function place() {
        x = pointerX + 10
        y = pointerY
    }

    width: label.implicitWidth + 4
    height: label.implicitHeight + 2
    color: "#EFEECB"
    border.width: 1
    border.color: "black"
    opacity: 0
    visible: opacity > 0
    z: 1000

    Behavior on opacity {
        NumberAnimation { duration: 250 }
    }

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: hint.hintText
        font.pointSize: 9
        color: "black"
    }

    Timer {
        id: delay
        interval: 500
        onTriggered: {
            hint.place()
            hint.opacity = 1
        }
    }
}
