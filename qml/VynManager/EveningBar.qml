import QtQuick 2.4

// The foot of the right-hand panel: the way to the history of the evenings
// and to the songbook dialog.  Shown only when the program publishes them
// (`historyModel`, `songbook`).
Rectangle {
    id: eveningBar
    objectName: "eveningBar"

    readonly property bool historyAvailable: typeof historyModel !== "undefined" && historyModel !== null
    readonly property var book: typeof songbook !== "undefined" ? songbook : null
    readonly property bool songbookAvailable: book !== null
    readonly property bool available: historyAvailable || songbookAvailable
    // What the bar takes from the panel, with the line above it.
    readonly property int takenHeight: available ? height + 1 : 0

    signal historyClicked()
    signal songbookClicked()

    height: 30
    visible: available
    color: colorTheme.item.bgColor

    Row {
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 24

        ButtonImage {
            objectName: "historyButton"
            visible: eveningBar.historyAvailable
            spacing: 0
            text: qsTr("History")
            font.pointSize: 10
            font.bold: true
            hintText: qsTr("The songs of past evenings, and their CSV file")
            onClicked: eveningBar.historyClicked()
        }

        ButtonImage {
            objectName: "songbookButton"
            visible: eveningBar.songbookAvailable
            spacing: 0
            text: eveningBar.book && eveningBar.book.running
                  ? qsTr("Songbook… %1%").arg(Math.round(100 * eveningBar.book.progress))
                  : qsTr("Songbook…")
            font.pointSize: 10
            font.bold: true
            hintText: qsTr("A printable PDF of the catalogue for the guests")
            onClicked: eveningBar.songbookClicked()
        }
    }
}
