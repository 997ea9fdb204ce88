import QtQuick 2.9

// The list of keyboard shortcuts over the window, opened by F1 or "?" and
// closed by the same keys, Escape or a click.  The rows come from the
// program's one table of bindings ("keyBindings"), grouped as it groups
// them.
Rectangle {
    id: overlay

    signal closed()

    function open() {
        visible = true
        keysList.forceActiveFocus()
    }

    function close() {
        if (!visible)
            return
        visible = false
        closed()
    }

    function toggle() {
        if (visible)
            close()
        else
            open()
    }

    visible: false
    color: Qt.rgba(0, 0, 0, 0.45)

    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Keyboard shortcuts")

    // Clicks outside the panel close it; none reach the window below.
    MouseArea {
        anchors.fill: parent
        onClicked: overlay.close()
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 760)
        height: Math.min(parent.height - 40, heading.height + keysList.contentHeight + 50)
        color: colorTheme.item.listViewBgColor
        border.width: 1
        border.color: colorTheme.item.inputControlBorderColor

        Accessible.role: Accessible.Pane
        Accessible.name: qsTr("Keyboard shortcuts")

        // Clicks on the panel stay on it.
        MouseArea {
            anchors.fill: parent
        }

        Text {
            id: heading
            x: 16
            y: 12
            width: parent.width - 32
            text: qsTr("Keyboard shortcuts")
            font.pointSize: 12
            font.bold: true
            color: colorTheme.item.textColor
            elide: Text.ElideRight
        }

        Text {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.baseline: heading.baseline
            text: qsTr("F1 or Escape to close")
            font.pointSize: 9
            color: colorTheme.item.textColor
        }

        ListView {
            id: keysList
            objectName: "keysList"
            anchors.top: heading.bottom
            anchors.topMargin: 10
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            clip: true
            model: keyBindings
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Keyboard shortcuts")

            Keys.onEscapePressed: overlay.close()
            Keys.onPressed: {
                if (event.key === Qt.Key_F1 || event.text === "?") {
                    overlay.close()
                    event.accepted = true
                } else if (event.key === Qt.Key_PageDown || event.key === Qt.Key_End) {
                    keysList.currentIndex = keysList.count - 1
                    event.accepted = true
                } else if (event.key === Qt.Key_PageUp || event.key === Qt.Key_Home) {
                    keysList.currentIndex = 0
                    event.accepted = true
                }
            }

            section.property: "group"
            section.delegate: Text {
                width: keysList.width
                topPadding: 6
                bottomPadding: 2
                text: section
                font.pointSize: 10
                font.bold: true
                color: colorTheme.item.redTextColor
            }

            delegate: Item {
                width: keysList.width
                height: Math.max(keysText.implicitHeight, descriptionText.implicitHeight) + 6

                Accessible.role: Accessible.ListItem
                Accessible.name: model.keys + ": " + model.description

                Rectangle {
                    anchors.fill: parent
                    visible: parent.ListView.isCurrentItem && keysList.activeFocus
                    color: colorTheme.item.selectionColor
                }

                Text {
                    id: keysText
                    x: 8
                    y: 3
                    width: Math.round(keysList.width * 0.32)
                    text: model.keys
                    wrapMode: Text.Wrap
                    font.pointSize: 10
                    font.bold: true
                    color: colorTheme.item.textColor
                }

                Text {
                    id: descriptionText
                    anchors.left: keysText.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    y: 3
                    text: model.description
                    wrapMode: Text.Wrap
                    font.pointSize: 10
                    color: colorTheme.item.textColor
                }
            }
        }
    }
}
