import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3

// A volume from 0 to 100 between a quiet and a loud icon.  The value only
// changes when the handle is let go, so a drag sends one change.
Item {
    id: volume

    property alias value: slider.value

    implicitWidth: 200
    implicitHeight: Math.max(slider.implicitHeight, minIcon.height)

    Image {
        id: minIcon
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        source: "images/volumemin.png"
    }

    Slider {
        id: slider
        anchors.left: minIcon.right
        anchors.leftMargin: 4
        anchors.right: maxIcon.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        minimumValue: 0
        maximumValue: 100
        stepSize: 1
        value: 100
        updateValueWhileDragging: false
        Accessible.name: qsTr("Volume")

        FocusFrame {}

        style: SliderStyle {
            groove: Rectangle {
                implicitWidth: 200
                implicitHeight: 4
                radius: 2
                color: colorTheme.item.inactiveColor
            }
            handle: Rectangle {
                implicitWidth: 10
                implicitHeight: 20
                radius: 2
                border.color: Qt.darker(colorTheme.item.borderColor, 1.5)
                color: Qt.darker(colorTheme.item.bgColor, 0.6)
            }
        }
    }

    Image {
        id: maxIcon
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        source: "images/volumemax.png"
    }
}
