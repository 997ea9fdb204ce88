import QtQuick 2.4

// A framed text button in the colours of the theme, for the history view
// and the songbook dialog: the system's push buttons keep their own colours
// and look out of place in the black theme.
Rectangle {
    id: button

    property alias text: label.text
    property bool bold: false

    signal clicked()

    activeFocusOnTab: visible && enabled
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onSpacePressed: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    implicitWidth: Math.max(70, label.implicitWidth + 24)
    implicitHeight: label.implicitHeight + 10
    width: implicitWidth
    height: implicitHeight
    radius: 2
    color: mouseArea.pressed ? colorTheme.item.selectionColor
                             : mouseArea.containsMouse && enabled ? colorTheme.item.inputControlBgHighlightColor
                                                                  : colorTheme.item.listViewBgColor
    border.width: 1
    border.color: colorTheme.item.inputControlBorderColor

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        color: !button.enabled ? colorTheme.item.inactiveColor
                               : mouseArea.containsMouse ? colorTheme.item.redTextColor
                                                         : colorTheme.item.buttonTextColor
        font.pointSize: 10
        font.bold: button.bold
    }

    FocusFrame {}

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
