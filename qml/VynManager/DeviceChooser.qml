import QtQuick 2.4

// The karaoke devices that answered a search of the network, when more
// than one did (one per room of a venue): the host picks the one to
// connect to.  The list and the pick belong to `devices` (the controller's
// DeviceChoice); the chooser only shows the rows and passes the pick on.
// Up and Down move, Enter connects, Escape closes without a choice.
Item {
    id: chooser
    objectName: "deviceChooser"

    property var devices: null

    function open() {
        visible = true
        list.currentIndex = 0
        list.forceActiveFocus()
    }

    function close() {
        visible = false
    }

    function choose() {
        if (!devices || list.currentIndex < 0 || list.currentIndex >= list.count)
            return
        var row = list.currentIndex
        close()
        devices.choose(row)
    }

    visible: false

    // The window behind stays drawn; its clicks wait until the chooser is
    // closed.
    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.35
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 480)
        height: content.height + 40
        color: colorTheme.item.bgColor
        border.width: 1
        border.color: colorTheme.item.inputControlBorderColor

        Column {
            id: content
            x: 20
            y: 20
            width: panel.width - 40
            spacing: 8

            Text {
                text: qsTr("Choose the karaoke device")
                color: colorTheme.item.textColor
                font.pointSize: 11
                font.bold: true
            }

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("Several karaoke devices answer on this network. Choose the one to connect to; it is remembered for the next start.")
                color: colorTheme.item.textColor
                font.pointSize: 9
            }

            Rectangle {
                width: parent.width
                height: Math.min(list.contentHeight, 6 * 36) + 2
                color: colorTheme.item.listViewBgColor
                border.width: 1
                border.color: colorTheme.item.inputControlBorderColor

                ListView {
                    id: list
                    objectName: "deviceList"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    model: chooser.devices
                    keyNavigationWraps: false
                    boundsBehavior: Flickable.StopAtBounds

                    Keys.onReturnPressed: chooser.choose()
                    Keys.onEnterPressed: chooser.choose()
                    Keys.onEscapePressed: chooser.close()

                    delegate: Rectangle {
                        width: ListView.view.width
                        height: 36
                        color: ListView.isCurrentItem ? colorTheme.item.selectionColor
                                                      : "transparent"

                        Text {
                            id: nameText
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width / 2 - 10
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: model.name !== "" ? model.name : qsTr("(no name)")
                            color: model.name !== "" ? colorTheme.item.textColor
                                                     : colorTheme.item.inactiveColor
                            font.pointSize: 10
                            font.bold: true
                        }

                        Text {
                            anchors.left: nameText.right
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignRight
                            textFormat: Text.PlainText
                            text: model.address
                            color: colorTheme.item.textColor
                            font.pointSize: 10
                        }

                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                list.currentIndex = index
                                list.forceActiveFocus()
                            }
                            onDoubleClicked: {
                                list.currentIndex = index
                                chooser.choose()
                            }
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: actions.height + 4

                Row {
                    id: actions
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: 8

                    TextButton {
                        objectName: "connectDevice"
                        enabled: list.currentIndex >= 0 && list.count > 0
                        bold: true
                        text: qsTr("Connect")
                        onClicked: chooser.choose()
                    }

                    TextButton {
                        objectName: "searchDevices"
                        text: qsTr("Search again")
                        onClicked: {
                            chooser.close()
                            if (chooser.devices)
                                chooser.devices.search()
                        }
                    }

                    TextButton {
                        objectName: "closeDeviceChooser"
                        text: qsTr("Close")
                        onClicked: chooser.close()
                    }
                }
            }
        }
    }
}
