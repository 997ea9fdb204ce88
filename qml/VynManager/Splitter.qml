import QtQuick 2.4

// A strip that reports how far the pointer moved since it was pressed;
// the owner turns that into a new size and keeps it within its limits.
MouseArea {
    id: splitter

    // Qt.Vertical: a horizontal strip moved up and down.
    property int orientation: Qt.Vertical
    property real pressPosition: 0

    // Pointer position minus the remembered press position.
    signal moved(real delta)

    // A screen reader names the strip; it is moved with the pointer only.
    Accessible.role: Accessible.Separator
    Accessible.name: qsTr("Resize")

    cursorShape: orientation === Qt.Vertical ? Qt.SplitVCursor : Qt.SplitHCursor
    preventStealing: true

    onPressed: pressPosition = orientation === Qt.Vertical ? mouse.y : mouse.x
    onPositionChanged: {
        if (pressed)
            moved((orientation === Qt.Vertical ? mouse.y : mouse.x) - pressPosition)
    }
}
