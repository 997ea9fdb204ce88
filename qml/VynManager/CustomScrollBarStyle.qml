import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3

// Thin scroll bars that show only while scrolling; a click on the groove
// jumps to that position instead of paging.
ScrollViewStyle {
    transientScrollBars: true
    scrollToClickedPosition: true

    handle: Item {
        implicitWidth: 10
        implicitHeight: 26

        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            color: "#B3B3B3"
        }
    }

    scrollBarBackground: Rectangle {
        implicitWidth: 10
        implicitHeight: 26
        color: "#DEDEDE"
    }

    incrementControl: Item {}
    decrementControl: Item {}
}
