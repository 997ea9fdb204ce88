import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Dialogs 1.0
import "helpers.js" as Helpers

// The history of the evenings: the evenings on the left (newest first,
// with their numbers of songs and singers), the songs of the chosen one
// on the right, and the chosen evening written to a CSV file for a
// spreadsheet.  It covers the window's lists while open and reads
// `historyModel` (HistoryModel); without one it shows an empty history.
Rectangle {
    id: historyView
    objectName: "historyView"

    readonly property var history: typeof historyModel !== "undefined" ? historyModel : null
    readonly property bool hasEvening: history !== null && history.selectedEvening >= 0
    // The line under the lists: what the last export did.
    property string statusText: ""
    property bool statusError: false

    signal closeRequested()

    // Writes the chosen evening to url (from the file dialog) and says how
    // it went.
    function exportTo(url) {
        if (!hasEvening)
            return
        var error = history.exportCsv(String(url), history.selectedEvening)
        statusError = error !== ""
        statusText = statusError ? error : qsTr("The evening is saved to %1").arg(Helpers.localPath(url))
    }

    function chooseExportFile() {
        statusText = ""
        csvDialog.open()
    }

    color: colorTheme.item.borderColor
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("History of evenings")

    // Keys and clicks stop here, not in the lists underneath.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Keys.onEscapePressed: closeRequested()

    Rectangle {
        id: titleBar
        width: parent.width
        height: 36
        color: colorTheme.item.bgColor

        Text {
            textFormat: Text.PlainText
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, buttons.x - x - 10)
            elide: Text.ElideRight
            text: qsTr("History of evenings")
            color: colorTheme.item.textColor
            font.pointSize: 10
            font.bold: true
        }

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            TextButton {
                objectName: "exportCsvButton"
                text: qsTr("Export CSV…")
                enabled: historyView.hasEvening
                onClicked: historyView.chooseExportFile()
            }

            TextButton {
                objectName: "closeHistoryButton"
                text: qsTr("Close")
                onClicked: historyView.closeRequested()
            }
        }
    }

    Rectangle {
        id: eveningPane
        anchors.top: titleBar.bottom
        anchors.topMargin: 1
        anchors.bottom: statusBar.top
        anchors.left: parent.left
        width: Helpers.clamp(Math.round(parent.width * 0.24), 220, 300)
        color: colorTheme.item.listViewBgColor
        clip: true

        ScrollView {
            anchors.fill: parent
            frameVisible: false
            style: CustomScrollBarStyle {}

            ListView {
                id: eveningList
                objectName: "eveningList"
                model: historyView.history
                boundsBehavior: Flickable.StopAtBounds
                currentIndex: historyView.history ? historyView.history.selectedEvening : -1
                activeFocusOnTab: count > 0
                Accessible.role: Accessible.List
                Accessible.name: qsTr("History of evenings")
                // Up and Down choose the evening whose songs are shown.
                Keys.onUpPressed: if (currentIndex > 0) historyView.history.selectEvening(currentIndex - 1)
                Keys.onDownPressed: {
                    if (currentIndex < count - 1)
                        historyView.history.selectEvening(currentIndex + 1)
                }

                delegate: Item {
                    id: eveningRow
                    readonly property bool chosen: ListView.isCurrentItem
                    Accessible.role: Accessible.ListItem
                    Accessible.name: model.title + ", " + qsTr("Songs: %1, singers: %2").arg(model.songCount).arg(model.singerCount)
                    Accessible.selectable: true
                    Accessible.selected: chosen
                    width: eveningList.width
                    height: eveningColumn.height + 12

                    Rectangle {
                        anchors.fill: parent
                        visible: eveningRow.chosen
                        color: colorTheme.item.selectionColor
                    }

                    Column {
                        id: eveningColumn
                        x: 12
                        width: parent.width - 24
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            elide: Text.ElideRight
                            text: model.title
                            color: colorTheme.item.textColor
                            font.pointSize: 10
                            font.bold: true
                        }

                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            elide: Text.ElideRight
                            text: qsTr("Songs: %1, singers: %2").arg(model.songCount).arg(model.singerCount)
                            color: colorTheme.item.textColor
                            font.pointSize: 9
                        }
                    }

                    FocusFrame {
                        anchors.margins: 1
                        shown: eveningRow.chosen && eveningList.activeFocus
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: historyView.history.selectEvening(index)
                    }
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            anchors.fill: parent
            anchors.margins: 12
            visible: eveningList.count === 0
            wrapMode: Text.Wrap
            text: qsTr("No song has been played yet. Every song the device plays while the program is connected is kept here.")
            color: colorTheme.item.inactiveColor
            font.pointSize: 10
        }
    }

    Rectangle {
        id: songPane
        anchors.top: titleBar.bottom
        anchors.topMargin: 1
        anchors.bottom: statusBar.top
        anchors.left: eveningPane.right
        anchors.leftMargin: 1
        anchors.right: parent.right
        color: colorTheme.item.listViewBgColor
        clip: true

        // Fixed columns for the short facts; title and artist share the
        // rest, three parts to two.
        readonly property int timeWidth: 56
        readonly property int numberWidth: 60
        readonly property int singerWidth: 130
        readonly property int stepWidth: 56
        readonly property int endWidth: 90
        readonly property int textWidth: Math.max(80, width - 24 - timeWidth - numberWidth - singerWidth
                                                  - 2 * stepWidth - endWidth - 7 * 6 - 10)

        Row {
            id: columnTitles
            x: 12
            height: 28
            spacing: 6

            Repeater {
                model: [
                    { "text": qsTr("Time"), "width": songPane.timeWidth },
                    { "text": qsTr("No."), "width": songPane.numberWidth },
                    { "text": qsTr("Title"), "width": Math.round(songPane.textWidth * 3 / 5) },
                    { "text": qsTr("Artist"), "width": songPane.textWidth - Math.round(songPane.textWidth * 3 / 5) },
                    { "text": qsTr("Singer"), "width": songPane.singerWidth },
                    { "text": qsTr("Key"), "width": songPane.stepWidth },
                    { "text": qsTr("Tempo"), "width": songPane.stepWidth },
                    { "text": qsTr("To the end"), "width": songPane.endWidth }
                ]
                Text {
                    textFormat: Text.PlainText
                    width: modelData.width
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: modelData.text
                    color: colorTheme.item.inactiveColor
                    font.pointSize: 9
                    font.bold: true
                }
            }
        }

        Rectangle {
            id: titleRule
            anchors.top: columnTitles.bottom
            width: parent.width
            height: 1
            color: colorTheme.item.borderColor
        }

        ScrollView {
            anchors.top: titleRule.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            frameVisible: false
            style: CustomScrollBarStyle {}

            ListView {
                id: songList
                objectName: "historySongList"
                model: historyView.history ? historyView.history.songs : null
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: count > 0
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Songs of the evening")

                delegate: Row {
                    Accessible.role: Accessible.ListItem
                    Accessible.name: [model.time, model.number, model.title, model.artist, model.singer]
                                     .filter(function(w) { return w !== undefined && w !== "" }).join(", ")
                    x: 12
                    height: 26
                    spacing: 6

                    Text {
                        textFormat: Text.PlainText
                        width: songPane.timeWidth
                        anchors.verticalCenter: parent.verticalCenter
                        text: model.time
                        color: colorTheme.item.textColor
                        font.pointSize: 10
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: songPane.numberWidth
                        anchors.verticalCenter: parent.verticalCenter
                        text: model.number
                        color: colorTheme.item.redTextColor
                        font.pointSize: 10
                        font.bold: true
                    }
                    Text {
                        width: Math.round(songPane.textWidth * 3 / 5)
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: model.title
                        color: colorTheme.item.textColor
                        font.pointSize: 10
                        font.bold: true
                    }
                    Text {
                        width: songPane.textWidth - Math.round(songPane.textWidth * 3 / 5)
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: model.artist
                        color: colorTheme.item.textColor
                        font.pointSize: 10
                    }
                    Text {
                        width: songPane.singerWidth
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: model.singer
                        color: colorTheme.item.textColor
                        font.pointSize: 10
                        font.italic: true
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: songPane.stepWidth
                        anchors.verticalCenter: parent.verticalCenter
                        text: Helpers.signedStep(model.key)
                        color: colorTheme.item.textColor
                        font.pointSize: 10
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: songPane.stepWidth
                        anchors.verticalCenter: parent.verticalCenter
                        text: Helpers.signedStep(model.tempo)
                        color: colorTheme.item.textColor
                        font.pointSize: 10
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: songPane.endWidth
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        text: model.completed ? qsTr("yes") : qsTr("stopped")
                        color: model.completed ? colorTheme.item.textColor : colorTheme.item.inactiveColor
                        font.pointSize: 10
                    }
                }
            }
        }
    }

    Rectangle {
        id: statusBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: historyView.statusText !== "" ? statusLine.implicitHeight + 12 : 0
        color: colorTheme.item.bgColor
        clip: true

        Text {
            id: statusLine
            objectName: "historyStatus"
            x: 10
            width: parent.width - 20
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: historyView.statusText
            color: historyView.statusError ? colorTheme.item.redTextColor : colorTheme.item.textColor
            font.pointSize: 10
        }
    }

    FileDialog {
        id: csvDialog
        title: qsTr("Export the evening as CSV")
        selectExisting: false
        nameFilters: [qsTr("CSV files (*.csv)"), qsTr("All files (*)")]
        defaultSuffix: "csv"
        onAccepted: historyView.exportTo(csvDialog.fileUrl)
    }
}
