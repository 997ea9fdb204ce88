import QtQuick 2.4
import "helpers.js" as Helpers

// One row of the queue.  Selected, it shows the item bar that edits
// the queued song on the device, and buttons to move or remove it.
Item {
    id: row
    objectName: "queueRow"

    readonly property var item: model.opts
    readonly property var view: ListView.view
    readonly property bool isCurrent: ListView.isCurrentItem
    readonly property bool selected: isCurrent && view !== null && view.sectionSelected
    readonly property bool dropMarked: view !== null && view.highlightIndex === index
    // What a drop target reads from a dragged row.
    readonly property var dragData: ({ "opts": model.opts, "sourceIndex": index })

    signal rowPressed()

    Accessible.role: Accessible.ListItem
    Accessible.name: (model.singer ? qsTr("%1. %2, %3, %4, sung by %5").arg(index + 1)
                                     .arg(model.num).arg(model.title).arg(model.artist).arg(model.singer)
                                   : qsTr("%1. %2, %3, %4").arg(index + 1).arg(model.num)
                                     .arg(model.title).arg(model.artist))
    Accessible.selectable: true
    Accessible.selected: isCurrent

    width: view ? view.width : 0
    height: Helpers.scalePixels(scalingFactor, selected ? 56 : 26)

    Behavior on height {
        NumberAnimation { duration: 100 }
    }

    Connections {
        target: row.view
        function onCommentChanged(songNumber, value) {
            if (songNumber === model.num)
                params.commentTextValue = value
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: row.selected
        color: colorTheme.item.selectionColor
    }

    // Where a dragged song will be inserted.
    Rectangle {
        width: parent.width
        height: 2
        visible: row.dropMarked
        color: "lightblue"
        z: 2
    }

    FocusFrame {
        anchors.margins: 1
        shown: row.isCurrent && row.view !== null && row.view.activeFocus
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        drag.target: dragProxy
        onPressed: {
            // From now on a press and move drags the row instead of
            // flicking the list; the scroll bar still scrolls.
            row.view.interactive = false
            row.view.currentIndex = index
            row.rowPressed()
            // The row's picture travels with the pointer if it is dragged.
            row.grabToImage(function(result) { dragProxy.Drag.imageSource = result.url })
        }
        onReleased: dragProxy.x = dragProxy.y = 0
    }

    Item {
        id: dragProxy
        width: row.width
        height: row.height
        Drag.active: mouseArea.drag.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.MoveAction | Qt.CopyAction
        Drag.source: row
        Drag.hotSpot.x: 0
        Drag.hotSpot.y: 0
        Drag.mimeData: { "opts": String(model.num) }
    }

    // Who sings it, when the program knows.
    Text {
        id: singerText
        textFormat: Text.PlainText
        objectName: "singerText"
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: Math.round((Helpers.scalePixels(scalingFactor, 26) - height) / 2)
        visible: !row.selected && text !== ""
        text: model.singer || ""
        font.pointSize: 10
        font.italic: true
        color: colorTheme.item.textColor
    }

    SongParametersRow {
        id: params
        width: parent.width - (row.selected ? buttons.width + 10
                                            : (singerText.visible ? singerText.width + 20 : 0))
        y: row.selected ? 0 : Math.round((row.height - height) / 2)
        showSongDuration: true
        songNumber: model.num
        songType: model.type
        songTitle: model.title
        songArtist: model.artist
        songDuration: model.duration
        backVocal: model.bvocal !== 0
        commentTextValue: commentsStore.comment(model.num)
    }

    Loader {
        id: itemBarLoader
        x: 16
        anchors.top: params.bottom
        active: row.selected
        sourceComponent: FilterItemBar {
            opts: row.item
            songType: model.type
            showAuxiliaryButtons: false
            onTempoChanged: karctrl.queue.setTempo(row.view.currentIndex, opts.tempo)
            onKeyChanged: karctrl.queue.setKey(row.view.currentIndex, opts.key)
            onMelodyChanged: karctrl.queue.setMelody(row.view.currentIndex, opts.melody)
            onLineCountChanged: karctrl.queue.setLineCount(row.view.currentIndex, opts.lineCount)
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: itemBarLoader.verticalCenter
        visible: row.selected
        spacing: 4

        ButtonImage {
            objectName: "upButton"
            width: 20
            source: "images/itemup"
            accessibleName: qsTr("Move up")
            onClicked: {
                var p = row.view.currentIndex
                if (p > 0) {
                    karctrl.queue.moveUp(p)
                    row.view.currentIndex = Math.max(0, p - 1)
                }
            }
        }

        ButtonImage {
            objectName: "downButton"
            width: 20
            source: "images/itemdown"
            accessibleName: qsTr("Move down")
            onClicked: {
                var p = row.view.currentIndex
                if (p >= 0) {
                    karctrl.queue.moveDown(p)
                    row.view.currentIndex = Math.min(row.view.count - 1, p + 1)
                }
            }
        }

        ButtonImage {
            objectName: "removeButton"
            width: 20
            source: "images/itemremove"
            accessibleName: qsTr("Remove")
            onClicked: karctrl.queue.remove(row.view.currentIndex)
        }
    }
}
