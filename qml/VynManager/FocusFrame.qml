import QtQuick 2.4

// The frame around the item that has the keyboard focus, in the theme's
// focus colour, so that someone working by keyboard always sees where the
// next key goes.  Placed as a child of the item it marks.
Rectangle {
    // Shown while this is true; by default while the parent has the focus.
    property bool shown: parent !== null && parent.activeFocus

    anchors.fill: parent
    anchors.margins: -2
    visible: shown
    color: "transparent"
    radius: 2
    border.width: 2
    border.color: colorTheme.item.focusColor
    z: 100
}
