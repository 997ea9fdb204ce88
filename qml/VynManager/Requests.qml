import QtQuick 2.4
import QtQuick.Controls 1.3

// Guests' song requests: the switch that opens the guests' page to the
// room, the page's QR code and address, automatic acceptance, and the
// requests with the host's accept and decline.  Accepted songs go to the
// queue through the program, like songs queued from the window.
// Without the guests' part (`guests` absent) the section shows nothing but
// its header.
Rectangle {
    id: requests

    readonly property var session: typeof guests !== "undefined" ? guests : null
    // Whether the program has the guests' part; without it the panel keeps
    // its other sections only.
    readonly property bool available: session !== null
    readonly property int minimumHeight: header.minimizedSectionHeight
    readonly property int defaultSectionHeight: 420
    property alias sectionVisible: header.sectionVisible
    readonly property int pendingCount: session ? session.requests.pendingCount : 0

    color: colorTheme.item.listViewBgColor
    clip: true
    visible: available

    Component.onCompleted: sectionVisible = karsettings.requestsSectionVisible
    Component.onDestruction: karsettings.requestsSectionVisible = sectionVisible

    SectionHeader {
        id: header
        width: parent.width
        title: requests.pendingCount > 0 ? qsTr("Guest requests (%1)").arg(requests.pendingCount)
                                         : qsTr("Guest requests")
    }

    Column {
        id: controls
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        spacing: 6
        visible: requests.session !== null

        Column {
            spacing: 4
            ThemedCheckBox {
                id: enabledBox
                objectName: "guestsEnabled"
                text: qsTr("Open to guests")
                checked: requests.session ? requests.session.enabled : false
                onClicked: requests.session.enabled = checked
            }
            ThemedCheckBox {
                id: autoBox
                objectName: "guestsAutoAccept"
                text: qsTr("Accept automatically")
                checked: requests.session ? requests.session.autoAccept : false
                onClicked: requests.session.autoAccept = checked
            }
        }

        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: text.length > 0
            wrapMode: Text.Wrap
            color: colorTheme.item.redTextColor
            text: requests.session ? requests.session.errorText : ""
        }

        Text {
            objectName: "guestsLockedOut"
            width: parent.width
            visible: requests.session !== null && requests.session.lockedOutCount > 0
            wrapMode: Text.Wrap
            color: colorTheme.item.redTextColor
            text: qsTr("Addresses locked out after too many wrong room codes: %1. Close the page to guests and open it again to let them in.")
                  .arg(requests.session ? requests.session.lockedOutCount : 0)
        }

        Row {
            spacing: 10
            visible: requests.session !== null && requests.session.listening

            // The QR code of the page's address, drawn module by module
            // with a quiet zone of four modules, at least 4 pixels a module.
            Rectangle {
                id: qrBox
                objectName: "guestsQrCode"
                readonly property int modules: requests.session ? requests.session.qrWidth : 0
                readonly property int scale: Math.max(4, Math.floor(170 / Math.max(1, modules + 8)))
                width: (modules + 8) * scale
                height: width
                color: "white"

                Canvas {
                    id: qrCanvas
                    anchors.fill: parent
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.fillStyle = "white"
                        ctx.fillRect(0, 0, width, height)
                        if (!requests.session)
                            return
                        var n = qrBox.modules
                        var bits = requests.session.qrModules
                        ctx.fillStyle = "black"
                        for (var y = 0; y < n; ++y) {
                            for (var x = 0; x < n; ++x) {
                                if (bits.charAt(y * n + x) === "1")
                                    ctx.fillRect((x + 4) * qrBox.scale, (y + 4) * qrBox.scale,
                                                 qrBox.scale, qrBox.scale)
                            }
                        }
                    }
                    Connections {
                        target: requests.session
                        function onAddressChanged() { qrCanvas.requestPaint() }
                    }
                    onWidthChanged: requestPaint()
                }
            }

            Column {
                width: controls.width - qrBox.width - 10
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    wrapMode: Text.WrapAnywhere
                    color: colorTheme.item.textColor
                    text: qsTr("Guests scan the code or open:")
                }
                TextEdit {
                    objectName: "guestsAddress"
                    width: parent.width
                    wrapMode: Text.WrapAnywhere
                    readOnly: true
                    selectByMouse: true
                    font.bold: true
                    color: colorTheme.item.textColor
                    text: requests.session ? requests.session.address : ""
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    wrapMode: Text.Wrap
                    color: colorTheme.item.textColor
                    text: qsTr("Room code: %1").arg(requests.session ? requests.session.code : "")
                }
                Button {
                    objectName: "guestsRenewCode"
                    text: qsTr("New code")
                    onClicked: requests.session.renewCode()
                }
            }
        }
    }

    ListView {
        id: requestList
        objectName: "requestList"
        anchors.top: controls.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: requests.session ? requests.session.requests : null

        delegate: Rectangle {
            objectName: "requestRow"
            readonly property int requestNumber: model.number
            readonly property string requestSinger: model.singer
            readonly property string requestState: model.state
            Accessible.role: Accessible.ListItem
            Accessible.name: [model.singer, model.number, model.title, model.artist, model.time].join(", ")
            width: requestList.width
            height: 54
            color: index % 2 ? colorTheme.item.listViewBgColor : Qt.darker(colorTheme.item.listViewBgColor, 1.04)

            Column {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - buttons.width - 20
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    font.bold: true
                    color: colorTheme.item.textColor
                    // Guests' texts are shown as plain text, never as markup.
                    textFormat: Text.PlainText
                    text: model.singer + (model.key !== 0 ? "  (" + (model.key > 0 ? "+" : "") + model.key + ")" : "")
                }
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    color: colorTheme.item.textColor
                    text: model.number + "  " + model.title + " — " + model.artist
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    elide: Text.ElideRight
                    color: colorTheme.item.inactiveColor
                    text: model.time + "  " + (model.state === "pending" ? qsTr("waiting")
                                              : model.state === "waiting" ? qsTr("waiting for the device")
                                              : model.state === "accepted" ? qsTr("accepted")
                                              : model.state === "declined" ? qsTr("declined")
                                              : qsTr("sung"))
                }
            }

            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                visible: model.state === "pending"
                Button {
                    objectName: "acceptRequest"
                    text: qsTr("Accept")
                    onClicked: requests.session.accept(model.requestId)
                }
                Button {
                    objectName: "declineRequest"
                    text: qsTr("Decline")
                    onClicked: requests.session.decline(model.requestId)
                }
            }
        }
    }
}
