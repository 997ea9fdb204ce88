import QtQuick 2.4
import QtQuick.Dialogs 1.0
import "helpers.js" as Helpers

// The songbook to print for the guests: its order, the kinds of songs it
// lists and the PDF file, written by `songbook` (SongbookExport) on a
// worker thread while the window goes on working.  The dialog shows the
// progress; closed while the book is set, it comes back with the result.
Item {
    id: dialog
    objectName: "songbookDialog"
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Songbook")

    readonly property var book: typeof songbook !== "undefined" ? songbook : null
    readonly property bool running: book !== null && book.running
    property string order: "artist"
    property string types: "all"
    property string fileUrl: ""
    property string statusText: ""
    property bool statusError: false

    function open() {
        if (!running)
            statusText = ""
        visible = true
        forceActiveFocus()
    }

    function close() {
        visible = false
    }

    function write() {
        if (!book || fileUrl === "" || running)
            return
        statusText = ""
        if (!book.start(fileUrl, order, types)) {
            statusError = true
            statusText = qsTr("The songbook cannot be written now.")
        }
    }

    visible: false

    Keys.onEscapePressed: close()

    Connections {
        target: dialog.book
        function onFinished(path, error) {
            dialog.statusError = error !== ""
            dialog.statusText = dialog.statusError
                    ? qsTr("The songbook was not written: %1").arg(error)
                    : qsTr("The songbook is saved to %1").arg(path)
            dialog.visible = true
        }
    }

    // The window behind stays drawn and keeps following the device; only
    // its clicks wait until the dialog is closed.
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
        width: Math.min(parent.width - 40, Math.max(480, choices.width + 40))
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
                textFormat: Text.PlainText
                text: qsTr("Songbook")
                color: colorTheme.item.textColor
                font.pointSize: 11
                font.bold: true
            }

            Text {
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("A PDF of the catalogue to print and hand out to the guests.")
                color: colorTheme.item.textColor
                font.pointSize: 9
            }

            Column {
                id: choices
                spacing: 8

                Text {
                    textFormat: Text.PlainText
                    text: qsTr("Order")
                    color: colorTheme.item.textColor
                    font.pointSize: 10
                    font.bold: true
                }

                ChoiceRow {
                    objectName: "orderChoice"
                    enabled: !dialog.running
                    value: dialog.order
                    onValueChanged: dialog.order = value
                    choices: [
                        { "value": "artist", "text": qsTr("By artist") },
                        { "value": "title", "text": qsTr("By title") },
                        { "value": "number", "text": qsTr("By number") }
                    ]
                }

                Text {
                    textFormat: Text.PlainText
                    text: qsTr("Songs")
                    color: colorTheme.item.textColor
                    font.pointSize: 10
                    font.bold: true
                }

                ChoiceRow {
                    objectName: "typesChoice"
                    enabled: !dialog.running
                    value: dialog.types
                    onValueChanged: dialog.types = value
                    choices: [
                        { "value": "midi", "text": qsTr("MIDI") },
                        { "value": "live", "text": qsTr("Live") },
                        { "value": "all", "text": qsTr("All") }
                    ]
                }
            }

            Text {
                textFormat: Text.PlainText
                text: qsTr("File")
                color: colorTheme.item.textColor
                font.pointSize: 10
                font.bold: true
            }

            Item {
                width: parent.width
                height: chooseButton.height

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: chooseButton.left
                    anchors.rightMargin: 8
                    height: parent.height
                    color: colorTheme.item.listViewBgColor
                    border.width: 1
                    border.color: colorTheme.item.inputControlBorderColor

                    Text {
                        objectName: "songbookFile"
                        x: 8
                        width: parent.width - 16
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideMiddle
                        textFormat: Text.PlainText
                        text: dialog.fileUrl !== "" ? Helpers.localPath(dialog.fileUrl)
                                                    : qsTr("No file chosen")
                        color: dialog.fileUrl !== "" ? colorTheme.item.textColor
                                                     : colorTheme.item.inactiveColor
                        font.pointSize: 10
                    }
                }

                TextButton {
                    id: chooseButton
                    objectName: "chooseSongbookFile"
                    anchors.right: parent.right
                    enabled: !dialog.running
                    text: qsTr("Choose…")
                    onClicked: pdfDialog.open()
                }
            }

            // The progress of the book being set.
            Rectangle {
                objectName: "songbookProgress"
                width: parent.width
                height: 8
                visible: dialog.running
                color: colorTheme.item.listViewBgColor
                border.width: 1
                border.color: colorTheme.item.inputControlBorderColor

                Rectangle {
                    width: Math.round(parent.width * (dialog.book ? dialog.book.progress : 0))
                    height: parent.height
                    color: colorTheme.item.redTextColor
                }
            }

            Text {
                objectName: "songbookStatus"
                width: parent.width
                visible: text !== ""
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: dialog.running ? qsTr("Writing the songbook… %1%").arg(Math.round(100 * dialog.book.progress))
                                     : dialog.statusText
                color: dialog.statusError && !dialog.running ? colorTheme.item.redTextColor
                                                             : colorTheme.item.textColor
                font.pointSize: 10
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
                        objectName: "writeSongbook"
                        visible: !dialog.running
                        enabled: dialog.book !== null && dialog.fileUrl !== ""
                        bold: true
                        text: qsTr("Write")
                        onClicked: dialog.write()
                    }

                    TextButton {
                        objectName: "stopSongbook"
                        visible: dialog.running
                        text: qsTr("Stop")
                        onClicked: dialog.book.cancel()
                    }

                    TextButton {
                        objectName: "closeSongbook"
                        text: qsTr("Close")
                        onClicked: dialog.close()
                    }
                }
            }
        }
    }

    FileDialog {
        id: pdfDialog
        title: qsTr("Save the songbook as")
        selectExisting: false
        nameFilters: [qsTr("PDF files (*.pdf)"), qsTr("All files (*)")]
        defaultSuffix: "pdf"
        onAccepted: dialog.fileUrl = String(pdfDialog.fileUrl)
    }
}
