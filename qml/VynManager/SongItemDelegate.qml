import QtQuick 2.4
import VynManager 1.0
import "helpers.js" as Helpers

// One row of the search result.  Selected, it grows to show the play button
// and the item bar where the song's key, tempo, melody and line count are
// chosen before it is played or queued.
Item {
    id: row
    objectName: "songRow"

    readonly property var item: model.opts
    // The item bar reads the type from here: built by a Loader, it can
    // outlive the row's model data for a moment when the row is removed.
    readonly property int songType: model.type
    readonly property bool isCurrent: ListView.isCurrentItem
    readonly property bool selected: isCurrent && ListView.view !== null && ListView.view.sectionSelected
    // What a drop target reads from a dragged row.
    readonly property var dragData: ({ "opts": model.opts })

    property bool barWanted: false
    // The item bar's line offering the singer's key and tempo of last time
    // makes the selected row taller while it is shown.
    readonly property bool offerShown: itemBarLoader.visible && itemBarLoader.item !== null
                                       && itemBarLoader.item.offerShown

    signal rowPressed()
    signal commentEdited(int songNumber, string value)

    function play() {
        karctrl.playback.playOrQueue(item.num, item.value, item.lineCount)
    }

    // Queues the song with the options chosen in the item bar (and its
    // singer), as the bar's add button does.
    function queue() {
        if (itemBarLoader.item)
            itemBarLoader.item.queue()
        else
            karctrl.queue.add(item.num, item.key, item.tempo, item.melody, item.lineCount)
    }

    // Plays the song with its options at once, as a song dropped on the
    // player does.
    function playNow() {
        if (karctrl.playback.playerState === KarPlayback.Playing)
            karctrl.playback.stop()
        karctrl.playback.play(item.num, item.key, item.tempo, item.melody, item.lineCount)
    }

    function resetOptions() {
        if (!item)
            return
        item.resetValue()
        item.melody = karctrl.melodyLevel
        if (itemBarLoader.item)
            itemBarLoader.item.reset()
        commentEditor.close()
    }

    function refreshMelodyLevel(value) {
        if (!item)
            return
        item.melody = value
        if (itemBarLoader.item)
            itemBarLoader.item.refreshMelodyLevel()
    }

    function refreshFavourite() {
        if (itemBarLoader.item)
            itemBarLoader.item.updateStatus()
    }

    function editComment() {
        if (commentEditor.isOpen())
            commentEditor.close()
        else
            commentEditor.open(commentsStore.comment(model.num))
    }

    Accessible.role: Accessible.ListItem
    Accessible.name: [model.num, model.title, model.artist].join(", ")
    Accessible.selectable: true
    Accessible.selected: isCurrent

    onSelectedChanged: if (selected) barWanted = true
    width: ListView.view ? ListView.view.width : 0
    height: selected ? Helpers.scalePixels(scalingFactor, 56)
                       + (offerShown ? itemBarLoader.item.height - itemBarLoader.item.fieldsHeight : 0)
                     : 26

    Behavior on height {
        NumberAnimation { duration: 100 }
    }

    Rectangle {
        anchors.fill: parent
        visible: row.selected
        color: colorTheme.item.selectionColor
    }

    FocusFrame {
        anchors.margins: 1
        shown: row.isCurrent && row.ListView.view !== null && row.ListView.view.activeFocus
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        drag.target: dragProxy
        // The list resets the options of the row left and of this one.
        onPressed: {
            row.ListView.view.currentIndex = index
            row.rowPressed()
            // The row's picture travels with the pointer if it is dragged.
            row.grabToImage(function(result) { dragProxy.Drag.imageSource = result.url })
        }
        onReleased: dragProxy.x = dragProxy.y = 0
        onDoubleClicked: row.play()
    }

    Item {
        id: dragProxy
        width: row.width
        height: row.height
        Drag.active: mouseArea.drag.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction
        Drag.source: row
        Drag.hotSpot.x: 0
        Drag.hotSpot.y: 0
        Drag.mimeData: { "opts": String(model.num) }
    }

    SongParametersRow {
        id: params
        width: parent.width
        y: row.selected ? 0 : Math.round((row.height - height) / 2)
        songNumber: model.num
        songType: model.type
        songTitle: model.title
        songArtist: model.artist
        songDuration: model.duration
        backVocal: model.bvocal !== 0
        commentTextValue: commentsStore.comment(model.num)
    }

    ButtonImage {
        id: playButton
        x: 16
        anchors.top: params.bottom
        visible: row.selected
        source: "images/itemplay"
        hintText: qsTr("Play")
        onClicked: {
            if (!row.isCurrent) {
                row.item.resetValue()
                row.item.melody = karctrl.melodyLevel
            }
            row.play()
        }
    }

    Loader {
        id: itemBarLoader
        anchors.left: playButton.right
        anchors.leftMargin: 10
        // The fields sit level with the play button; the offer line, when
        // there is one, hangs below them.
        anchors.top: playButton.top
        anchors.topMargin: item ? Math.round((playButton.height - item.fieldsHeight) / 2) : 0
        // Built the first time the row is selected, then kept.
        active: row.barWanted
        asynchronous: true
        visible: row.selected && !commentEditor.visible
        sourceComponent: FilterItemBar {
            opts: row.item
            songType: row.songType
            onAddClicked: row.resetOptions()
            onEditClicked: row.editComment()
        }
    }

    Comment {
        id: commentEditor
        objectName: "commentEditor"
        x: 35
        y: params.height + 17 - height / 2
        width: 400
        onInputTextChanged: {
            commentsStore.setComment(model.num, value)
            params.commentTextValue = value
            row.commentEdited(model.num, value)
        }
    }
}
