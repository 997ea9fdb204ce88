import QtQuick 2.4

// The title bar of a collapsible section.  Clicking the title toggles
// `sectionVisible`; sections place their own controls right of `caption`.
Rectangle {
    id: header

    property bool sectionVisible: false
    property string title: ""
    property alias caption: titleButton

    readonly property int minimizedSectionHeight: 30
    readonly property int maximizedSectionHeight: 30

    height: sectionVisible ? maximizedSectionHeight : minimizedSectionHeight
    color: colorTheme.item.bgColor

    ButtonImage {
        id: titleButton
        objectName: "headerButton"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        source: header.sectionVisible ? "images/collapse" : "images/expand"
        text: header.title
        font.pointSize: 10
        font.bold: true
        onClicked: header.sectionVisible = !header.sectionVisible
    }
}
