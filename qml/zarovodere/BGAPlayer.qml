import QtQuick 2.4
import "helpers.js" as Helpers

// Background music between songs.  It waits for device firmware that can
// fetch it, so the section is shown covered and takes no input.
Rectangle {
    id: bgaPlayer

    readonly property int controlBarHeight: 35
    readonly property int minimumHeight: header.minimizedSectionHeight + controlBarHeight
    readonly property int defaultSectionHeight: 300
    property alias sectionVisible: header.sectionVisible
    property bool selected: false

    signal rowPressed()

    color: colorTheme.item.listViewBgColor
    clip: true

    Component.onCompleted: {
        sectionVisible = Helpers.toBool(karsettings.value("multicast/sectionVisible", true), true)
    }
    Component.onDestruction: karsettings.setValue("multicast/sectionVisible", sectionVisible)

    SectionHeader {
        id: header
        width: parent.width
        title: qsTr("Background Audio")
    }

    Rectangle {
        id: cover
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: colorTheme.item.bgColor
        opacity: 0.9

        // Swallows every press, wheel turn and hover below the header.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onWheel: wheel.accepted = true
        }
    }
}
