import QtQuick 2.9
import QtQuick.Controls 1.3
import VynManager 1.0
import "helpers.js" as Helpers

// The device's queue of songs.  Rows are reordered and edited on the
// device, and songs dragged from other lists are inserted where they are
// dropped.  Every step is its own device command; the list shows what the
// device reports back.  The host's edits can be undone and redone
// (Ctrl+Z, Ctrl+Shift+Z) as long as the device's list still allows it.
Rectangle {
    id: queue

    property int highlightIndex: -1
    readonly property int minimumHeight: header.minimizedSectionHeight
    readonly property int defaultSectionHeight: 164
    property alias sectionVisible: header.sectionVisible
    property int sectionHeight: defaultSectionHeight
    property bool selected: false
    readonly property alias list: queueList
    readonly property alias totalDurationText: totalText.text
    readonly property alias totalDurationVisible: totalText.visible
    signal rowPressed()
    signal commentChanged(int songNumber, string value)

    // The seconds until the queue is sung through come from the queue
    // part, which reckons every wait the same way.
    function totalDuration() {
        return qsTr("Total duration:") + " " + Helpers.timeOfDay(karctrl.queue.totalWait)
    }

    // Inserts a dropped song at row `index` (-1: below the rows).
    function dropAt(index, num, key, tempo, melody, lineCount) {
        karctrl.queue.insertAt(index, num, key, tempo, melody, lineCount)
    }

    // Moves row `src` to the row under the drop point (x, y); the row it
    // ends on becomes current.
    function songMove(src, num, key, tempo, melody, lineCount, x, y) {
        var dst = queueList.indexAt(x + queueList.contentX, y + queueList.contentY)
        var end = karctrl.queue.moveRow(src, dst)
        if (end >= 0)
            queueList.currentIndex = end
    }

    // Undo and redo take keys from the window, not from a text field that
    // keeps its own: the list takes the focus when the host works on it.
    function takeFocus() {
        queueList.forceActiveFocus()
    }

    // The keyboard's steps on the current row; each is one device command
    // on a neighbour, as the row's buttons send.
    function moveCurrent(step) {
        var p = queueList.currentIndex
        if (p < 0 || p + step < 0 || p + step >= queueList.count)
            return
        if (step < 0)
            karctrl.queue.moveUp(p)
        else
            karctrl.queue.moveDown(p)
        queueList.currentIndex = p + step
    }

    function removeCurrent() {
        var p = queueList.currentIndex
        if (p >= 0 && p < queueList.count)
            karctrl.queue.remove(p)
    }

    // The first row is what the device plays next; any other is played
    // at once and leaves the queue, as if it had been first.
    function playCurrent() {
        var p = queueList.currentIndex
        var row = queueList.currentItem
        if (p < 0 || !row)
            return
        if (p === 0) {
            karctrl.playback.next()
            return
        }
        var o = row.item
        if (karctrl.playback.playerState === KarPlayback.Playing)
            karctrl.playback.stop()
        karctrl.playback.play(o.num, o.key, o.tempo, o.melody, o.lineCount)
        karctrl.queue.remove(p)
    }

    // The list with the keys, opened and selected: what Alt+1 does.
    function enterList() {
        sectionVisible = true
        if (queueList.currentIndex < 0 && queueList.count > 0)
            queueList.currentIndex = 0
        takeFocus()
        rowPressed()
    }

    function undo() {
        takeFocus()
        karctrl.queueUndo.undo()
    }

    function redo() {
        takeFocus()
        karctrl.queueUndo.redo()
    }

    // A short note under the undo buttons (the header's while the list is
    // folded) that goes by itself.
    function showNote(text) {
        if (typeof hintPopup === "undefined")
            return
        var anchor = undoButtons.visible ? undoButtons : header
        var p = anchor.mapToItem(null, 0, anchor.height)
        hintPopup.show(p.x, p.y, text)
        noteTimer.note = text
        noteTimer.restart()
    }

    height: sectionVisible ? minimumHeight + sectionHeight : minimumHeight
    color: colorTheme.item.listViewBgColor
    clip: true

    Component.onCompleted: sectionVisible = karsettings.queueSectionVisible
    Component.onDestruction: karsettings.queueSectionVisible = sectionVisible

    Connections {
        target: karctrl.queueUndo
        function onSkipped(note) { queue.showNote(note) }
    }

    // Closes the note, not a button's hint that took its place.
    Timer {
        id: noteTimer
        property string note: ""
        interval: 4000
        onTriggered: {
            if (hintPopup.hintText === note)
                hintPopup.close()
        }
    }

    // The keys come from the program's table of shortcuts.
    Shortcut {
        sequences: keyBindings.sequences("undo")
        enabled: karctrl.queueUndo.canUndo
        onActivated: queue.undo()
    }

    // Redo is Ctrl+Shift+Z (and Ctrl+Y) whatever the platform names.
    Shortcut {
        sequences: keyBindings.sequences("redo")
        enabled: karctrl.queueUndo.canRedo
        onActivated: queue.redo()
        onActivatedAmbiguously: queue.redo()
    }

    onCommentChanged: queueList.commentChanged(songNumber, value)

    SectionHeader {
        id: header
        width: parent.width
        title: qsTr("Reservation")
        z: 1

        Text {
            id: totalText
            textFormat: Text.PlainText
            anchors.right: undoButtons.visible ? undoButtons.left : parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            font.pointSize: 10
            font.bold: true
            color: colorTheme.item.textColor
            visible: karctrl.queue.totalWait > 0
            text: queue.totalDuration()
        }

        // Dimmed while there is nothing to take back or to make again.
        Row {
            id: undoButtons
            objectName: "undoButtons"
            anchors.right: clearButton.visible ? clearButton.left : parent.right
            anchors.rightMargin: clearButton.visible ? 16 : 20
            anchors.verticalCenter: parent.verticalCenter
            visible: header.sectionVisible
            spacing: 8

            ButtonImage {
                id: undoButton
                objectName: "undoButton"
                spacing: 0
                text: "\u21B6"
                font.pointSize: 13
                enabled: karctrl.queueUndo.canUndo
                opacity: enabled ? 1 : 0.35
                hintText: (karctrl.queueUndo.undoText || qsTr("Undo")) + " (Ctrl+Z)"
                onClicked: queue.undo()
            }

            ButtonImage {
                id: redoButton
                objectName: "redoButton"
                spacing: 0
                text: "\u21B7"
                font.pointSize: 13
                enabled: karctrl.queueUndo.canRedo
                opacity: enabled ? 1 : 0.35
                hintText: (karctrl.queueUndo.redoText || qsTr("Redo")) + " (Ctrl+Shift+Z)"
                onClicked: queue.redo()
            }
        }

        ButtonImage {
            id: clearButton
            objectName: "clearButton"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            text: qsTr("Clear list")
            visible: header.sectionVisible && queueList.count > 0
            onClicked: {
                queue.takeFocus()
                karctrl.queue.clear()
            }
        }
    }

    // The rotation switch and the next singers with their wait.
    Row {
        id: rotationStrip
        objectName: "rotationStrip"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.leftMargin: 10
        height: visible ? Helpers.scalePixels(scalingFactor, 22) : 0
        visible: queue.sectionVisible
        spacing: 12

        ThemedCheckBox {
            id: rotationSwitch
            objectName: "rotationSwitch"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Rotation")
            checked: karsettings.queueRotation
            onClicked: karsettings.queueRotation = checked
        }

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            visible: nextUp.count > 0
            text: qsTr("Next up:")
            font.pointSize: 10
            font.bold: true
            color: colorTheme.item.textColor
        }

        Repeater {
            id: nextUp
            model: karctrl.singers.nextUp
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("%1 in %2 min").arg(modelData.singer).arg(Math.round(modelData.wait / 60))
                font.pointSize: 10
                color: colorTheme.item.textColor
            }
        }
    }

    ScrollView {
        id: scrollView
        anchors.top: rotationStrip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        frameVisible: false
        visible: queue.sectionVisible
        style: CustomScrollBarStyle {}

        ListView {
            id: queueList
            objectName: "queueList"

            property bool sectionSelected: queue.selected
            property alias highlightIndex: queue.highlightIndex

            signal commentChanged(int songNumber, string value)

            model: queueModel
            clip: true
            // Rows show the focus; with none, Tab would stop where nothing
            // shows it.  The window's other lists do the same.
            activeFocusOnTab: count > 0
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Reservation")
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            maximumFlickVelocity: 700

            Keys.onDeletePressed: queue.removeCurrent()
            Keys.onReturnPressed: queue.playCurrent()
            Keys.onEnterPressed: queue.playCurrent()
            Keys.onPressed: {
                var page = Math.max(1, Math.floor(height / 26) - 1)
                if (event.modifiers & Qt.AltModifier) {
                    if (event.key === Qt.Key_Up)
                        queue.moveCurrent(-1)
                    else if (event.key === Qt.Key_Down)
                        queue.moveCurrent(1)
                    else
                        return
                } else if (event.key === Qt.Key_PageDown) {
                    currentIndex = Math.min(count - 1, currentIndex + page)
                } else if (event.key === Qt.Key_PageUp) {
                    currentIndex = Math.max(0, currentIndex - page)
                } else if (event.key === Qt.Key_Home) {
                    currentIndex = count > 0 ? 0 : -1
                } else if (event.key === Qt.Key_End) {
                    currentIndex = count - 1
                } else {
                    return
                }
                event.accepted = true
            }
            // The list with the keys is the selected section: its current
            // row shows its controls, which Tab reaches next.
            onActiveFocusChanged: if (activeFocus && currentIndex >= 0) queue.rowPressed()

            delegate: QueueItemDelegate {
                onRowPressed: {
                    queue.takeFocus()
                    queue.rowPressed()
                }
            }
        }
    }

    DropArea {
        anchors.fill: scrollView
        keys: ["opts"]

        function rowAt(x, y) {
            return queueList.indexAt(x + queueList.contentX, y + queueList.contentY)
        }

        onPositionChanged: queue.highlightIndex = rowAt(drag.x, drag.y)
        onExited: queue.highlightIndex = -1
        onDropped: {
            var data = drop.source ? drop.source.dragData : undefined
            queue.highlightIndex = rowAt(drop.x, drop.y)
            if (data && data.opts) {
                var o = data.opts
                var hasSource = data.sourceIndex !== undefined
                console.log("sourceIndex: ", hasSource)
                if (hasSource)
                    queue.songMove(data.sourceIndex, o.num, o.key, o.tempo, o.melody,
                                    o.lineCount || 0, drop.x, drop.y)
                else
                    queue.dropAt(queue.highlightIndex, o.num, o.key, o.tempo, o.melody,
                                  o.lineCount || 0)
                drop.accept()
            }
            queue.highlightIndex = -1
        }
    }
}
