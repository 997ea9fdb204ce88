import QtQuick 2.4
import "helpers.js" as Helpers

// A value with a minus button at its left and a plus button at its right.
Rectangle {
    id: field

    property string value: ""
    property string plusSource: "images/plus"
    property string minusSource: "images/minus"
    property real fontPointSize: 9

    signal valueUp()
    signal valueDown()

    readonly property bool hovered: hover.containsMouse || minus.hovered || plus.hovered

    height: Math.round(1.8 * Helpers.scaleFont(logicalDpi, fontPointSize))
    // One Tab stop: Left and Right (or Down and Up) step the value, as
    // the minus and plus buttons do.
    activeFocusOnTab: visible && enabled
    Accessible.role: Accessible.SpinBox
    Accessible.name: value
    Accessible.focusable: true
    Accessible.onIncreaseAction: valueUp()
    Accessible.onDecreaseAction: valueDown()
    Keys.onLeftPressed: valueDown()
    Keys.onRightPressed: valueUp()
    Keys.onDownPressed: valueDown()
    Keys.onUpPressed: valueUp()

    color: hovered ? colorTheme.item.inputControlBgHighlightColor : colorTheme.item.listViewBgColor
    border.width: 1
    border.color: hovered ? Qt.lighter(colorTheme.item.inputControlBorderColor, 1.05)
                          : colorTheme.item.inputControlBorderColor

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    FocusFrame {}

    ButtonImage {
        id: minus
        objectName: "minusButton"
        anchors.left: parent.left
        anchors.leftMargin: Helpers.scalePixels(scalingFactor, 4)
        anchors.verticalCenter: parent.verticalCenter
        source: field.minusSource
        tabStop: false
        accessibleName: qsTr("Less")
        onClicked: field.valueDown()
    }

    Text {
        id: valueText
        textFormat: Text.PlainText
        anchors.left: minus.right
        anchors.right: plus.left
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // Long texts (translations above all) shrink a little before they
        // are cut.
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: Math.max(6, field.fontPointSize - 2)
        elide: Text.ElideRight
        text: field.value
        color: colorTheme.item.textColor
        font.pointSize: field.fontPointSize
    }

    ButtonImage {
        id: plus
        objectName: "plusButton"
        anchors.right: parent.right
        anchors.rightMargin: Helpers.scalePixels(scalingFactor, 4)
        anchors.verticalCenter: parent.verticalCenter
        source: field.plusSource
        tabStop: false
        accessibleName: qsTr("More")
        onClicked: field.valueUp()
    }
}
