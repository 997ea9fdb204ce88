import QtQuick 2.4
import "helpers.js" as Helpers

// The device's most sung songs.  For now the section shows its header over
// an empty body.
Rectangle {
    id: topSongs

    readonly property int minimumHeight: header.minimizedSectionHeight
    readonly property int defaultSectionHeight: 300
    property alias sectionVisible: header.sectionVisible
    property bool selected: false

    signal rowPressed()

    function updateList(list) {
    }

    color: colorTheme.item.listViewBgColor
    clip: true

    Component.onCompleted: {
        sectionVisible = Helpers.toBool(karsettings.value("top100/sectionVisible", true), true)
    }
    Component.onDestruction: karsettings.setValue("top100/sectionVisible", sectionVisible)

    SectionHeader {
        id: header
        width: parent.width
        title: qsTr("Top-100")
    }
}
