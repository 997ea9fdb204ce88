import QtQuick 2.4
import "helpers.js" as Helpers

// Songs hidden from the device's catalogue.  For now the section shows its
// header over an empty body.
Rectangle {
    id: blackList

    readonly property int minimumHeight: header.minimizedSectionHeight
    readonly property int listViewHeight: 200
    property alias sectionVisible: header.sectionVisible
    property bool selected: false

    signal rowPressed()

    height: sectionVisible ? minimumHeight + listViewHeight : minimumHeight
    color: colorTheme.item.listViewBgColor
    clip: true

    Behavior on height {
        NumberAnimation { duration: 100 }
    }

    Component.onCompleted: {
        sectionVisible = Helpers.toBool(karsettings.value("blacklist/sectionVisible", false), false)
    }
    Component.onDestruction: karsettings.setValue("blacklist/sectionVisible", sectionVisible)

    SectionHeader {
        id: header
        width: parent.width
        title: qsTr("Black List")
    }
}
