import QtQuick 2.9
import VynManager 1.0
import "helpers.js" as Helpers

// The window: the player on top, the queue, the search area and the
// black list in the left column, top songs, favourites and background
// audio in the right-hand panel.  Wires the controller to the views; the
// settings dialog writes the settings store, which the controller and the
// theme follow.
Rectangle {
    id: root

    readonly property int queueMinimumHeight: 100
    readonly property int queueMaximumHeight: 480
    // The item bars of the song rows ask the favourites section whether a
    // song is a favourite of the shown user.
    readonly property Item favourite: rpanel.favourite

    // The five list sections that deselect each other when a row is
    // pressed.  The background audio playlist deselects all of them but
    // the top songs, and is deselected by none.
    function selectSection(section) {
        var sections = [queue, filter, blacklist, rpanel.topsongs, rpanel.favourite]
        for (var i = 0; i < sections.length; ++i)
            sections[i].selected = sections[i] === section
    }

    function selectBackgroundAudio() {
        var others = [queue, filter, blacklist, rpanel.favourite]
        for (var i = 0; i < others.length; ++i)
            others[i].selected = false
        rpanel.bgaplayer.selected = true
    }

    function importComments(comments) {
        commentsStore.importComments(comments)
    }

    function openHistory() {
        historyLoader.active = true
        historyLoader.item.forceActiveFocus()
    }

    function closeHistory() {
        historyLoader.active = false
        filter.forceActiveFocus()
    }

    // Alt+1 to Alt+6: a section opens and its list takes the keys, its
    // current row (the first when none is) drawn selected.
    function enterSection(section, list) {
        if (section.sectionVisible !== undefined)
            section.sectionVisible = true
        // A section that takes no input (the covered background audio)
        // only opens.
        if (!list.enabled)
            return
        if (list.currentIndex < 0 && list.count > 0)
            list.currentIndex = 0
        list.forceActiveFocus()
        if (section === rpanel.bgaplayer)
            selectBackgroundAudio()
        else
            selectSection(section)
    }

    // What a screen reader hears without moving: the connection, the
    // player, a queued song, an error.
    function announce(text) {
        announcer.text = text
    }

    // The keys typed anywhere but in a text field: Space plays or pauses,
    // "/" goes to the search, "?" shows the keys.  A text field takes
    // these keys itself, so they never reach here from one.
    function windowKey(event) {
        // The list of keys is open: its own keys close it, no other acts.
        if (keysOverlay.visible)
            return false
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return false
        if (event.key === Qt.Key_Space) {
            karctrl.playback.triggerPlayAction()
            return true
        }
        if (event.text === "/") {
            filter.focusSearch()
            return true
        }
        if (event.text === "?") {
            keysOverlay.toggle()
            return true
        }
        return false
    }

    function openSettings() {
        settings.open()
        if (!settings.visible)
            filter.forceActiveFocus()
    }

    width: 1000
    height: 560
    color: colorTheme.item.bgColor
    border.color: colorTheme.item.borderColor
    focus: true

    Component.onCompleted: filter.forceActiveFocus()

    Keys.onPressed: {
        if (windowKey(event)) {
            event.accepted = true
            return
        }
        if (hotReloadEnabled && event.key === Qt.Key_F5) {
            console.log("Reloading QML")
            event.accepted = true
            // Builds that enable reloading publish the reloader as well.
            if (typeof reloader !== "undefined")
                reloader.scheduleReload(20)
        }
    }

    Shortcut {
        sequences: keyBindings.sequences("help").slice(0, 1)
        onActivated: keysOverlay.toggle()
    }
    Shortcut {
        sequences: keyBindings.sequences("focusSearch").slice(0, 1)
        onActivated: filter.focusSearch()
    }
    Shortcut {
        sequences: keyBindings.sequences("queueSection")
        onActivated: root.enterSection(queue, queue.list)
    }
    Shortcut {
        sequences: keyBindings.sequences("resultsSection")
        onActivated: filter.enterResults()
    }
    Shortcut {
        sequences: keyBindings.sequences("blacklistSection")
        onActivated: root.enterSection(blacklist, blacklist.list)
    }
    Shortcut {
        sequences: keyBindings.sequences("topSongsSection")
        onActivated: root.enterSection(rpanel.topsongs, rpanel.topsongs.list)
    }
    Shortcut {
        sequences: keyBindings.sequences("favouritesSection")
        onActivated: root.enterSection(rpanel.favourite, rpanel.favourite.userList)
    }
    Shortcut {
        sequences: keyBindings.sequences("backgroundSection")
        onActivated: root.enterSection(rpanel.bgaplayer, rpanel.bgaplayer.list)
    }
    // Space is taken in the window's key handler; the media key here.
    Shortcut {
        sequences: keyBindings.sequences("pause").slice(1)
        onActivated: karctrl.playback.triggerPlayAction()
    }
    Shortcut {
        sequences: keyBindings.sequences("next")
        onActivated: karctrl.playback.next()
    }
    Shortcut {
        sequences: keyBindings.sequences("stop")
        onActivated: karctrl.playback.stop()
    }

    // The stored theme, changing as soon as the settings dialog stores
    // another.
    ColorTheme {
        id: colorTheme
        objectName: "colorTheme"
        themeName: karsettings.theme
    }

    // Shared by every combo box of the scene.
    Component {
        id: customComboBoxStyle
        CustomComboBoxStyle {}
    }

    // Property notifications are handled by reading the property: the
    // controller stores each value before it reports the change.
    Connections {
        target: karctrl
        function onImportComments(comments) { root.importComments(comments) }
    }
    Connections {
        target: karctrl.statistics
        function onTopSongsListChanged(items) { rpanel.topsongs.updateList(items) }
    }

    // The state changes and the errors a screen reader announces.
    Connections {
        target: karctrl.connection
        function onStateChanged() {
            if (karctrl.connection.state === KarConnection.Online)
                root.announce(qsTr("Connected to the device"))
            else if (karctrl.connection.state === KarConnection.Offline
                     || karctrl.connection.state === KarConnection.Error)
                root.announce(qsTr("Not connected to the device"))
        }
        function onErrorOccurred(message) { root.announce(message) }
    }

    Connections {
        target: karctrl.playback
        function onPlayerStateChanged() {
            if (karctrl.playback.playerState === KarPlayback.Playing)
                root.announce(qsTr("Playing: %1").arg(player.titleText))
            else if (karctrl.playback.playerState === KarPlayback.Paused)
                root.announce(qsTr("Paused"))
            else
                root.announce(qsTr("Stopped"))
        }
        function onPlayerSongChanged(number, artist, title) {
            if (karctrl.playback.playerState === KarPlayback.Playing)
                root.announce(qsTr("Playing: %1").arg(player.titleText))
        }
    }

    Connections {
        target: queueModel
        function onRowsInserted() {
            root.announce(qsTr("A song queued, %1 in the queue").arg(queueModel.rowCount()))
        }
    }

    // No window may stay open once the main window closes, or the event
    // loop would not end.
    Connections {
        target: mainwindow
        function onClosing() { settings.close() }
    }

    Player {
        id: player
        objectName: "player"
        x: Helpers.scalePixels(scalingFactor, 10)
        y: Helpers.scalePixels(scalingFactor, 8)
    }

    ButtonImage {
        id: settingsButton
        anchors.left: player.right
        anchors.leftMargin: 10
        anchors.verticalCenter: player.verticalCenter
        normalSource: "images/window_settings_normal.png"
        enterSource: "images/window_settings_hover.png"
        pressedSource: "images/window_settings_pressed.png"
        hintText: qsTr("Settings")
        onClicked: root.openSettings()
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        spacing: 5
        visible: root.width > 1210

        Text {
            id: songCounter
            textFormat: Text.PlainText
            objectName: "songCounter"
            anchors.right: parent.right
            text: qsTr("Song counter:") + " " + karctrl.statistics.songCounter
            font.pointSize: 10
            font.bold: true
            color: colorTheme.item.textColor
        }

        Text {
            textFormat: Text.PlainText
            anchors.right: parent.right
            text: karctrl.statistics.lastSongDate
            font.pointSize: 8
            color: colorTheme.item.textColor
        }
    }

    Rectangle {
        id: content
        anchors.top: player.bottom
        anchors.topMargin: Helpers.scalePixels(scalingFactor, 8)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: colorTheme.item.borderColor

        Item {
            id: leftColumn
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: rpanel.left

            Queue {
                id: queue
                objectName: "queue"
                width: parent.width
                // Not while dragging: the splitter follows the edge it moves.
                Behavior on height {
                    enabled: !queueSplitter.pressed
                    NumberAnimation { duration: 100 }
                }
                onRowPressed: root.selectSection(queue)
            }

            FilterSimple {
                id: filter
                objectName: "filter"
                anchors.top: queue.bottom
                anchors.topMargin: 1
                anchors.bottom: blacklist.top
                anchors.bottomMargin: 1
                width: parent.width
                onRowPressed: root.selectSection(filter)
                onCommentChanged: queue.commentChanged(songNumber, value)
            }

            // Resizes the queue; only while it is expanded.
            Splitter {
                id: queueSplitter
                objectName: "queueSplitter"
                orientation: Qt.Vertical
                anchors.top: filter.top
                anchors.topMargin: -2
                width: parent.width
                height: 4
                z: 5
                enabled: queue.sectionVisible
                onMoved: {
                    var current = queue.minimumHeight + queue.sectionHeight
                    var h = Helpers.clamp(current + delta, root.queueMinimumHeight,
                                          root.queueMaximumHeight)
                    queue.sectionHeight = h - queue.minimumHeight
                }
            }

            BlackList {
                id: blacklist
                objectName: "blacklist"
                anchors.bottom: parent.bottom
                width: parent.width
                onRowPressed: root.selectSection(blacklist)
            }
        }

        RightPanel {
            id: rpanel
            objectName: "rpanel"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
        }

        Connections {
            target: rpanel.topsongs
            function onRowPressed() { root.selectSection(rpanel.topsongs) }
        }

        Connections {
            target: rpanel.favourite
            function onRowPressed() { root.selectSection(rpanel.favourite) }
            function onFavouriteChanged() { filter.favouriteChanged() }
        }

        Connections {
            target: rpanel.bgaplayer
            function onRowPressed() { root.selectBackgroundAudio() }
        }

        Connections {
            target: rpanel.eveningBar
            function onHistoryClicked() { root.openHistory() }
            function onSongbookClicked() { songbookDialog.open() }
        }
    }

    // The history of the evenings covers the lists while it is open.
    Loader {
        id: historyLoader
        objectName: "historyLoader"
        anchors.fill: content
        z: 10
        active: false
        sourceComponent: HistoryView {
            onCloseRequested: root.closeHistory()
        }
    }

    SongbookDialog {
        id: songbookDialog
        anchors.fill: parent
        z: 20
        onVisibleChanged: if (!visible) filter.forceActiveFocus()
    }

    // While the window has had no device for a while: a search of the
    // network; while several devices answered and none is chosen yet: the
    // chooser again.  Over the top of the lists, which are empty then.
    Rectangle {
        id: deviceBar
        objectName: "deviceBar"

        readonly property bool choosing: karctrl.devices.count > 0

        anchors.top: content.top
        anchors.topMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 40, deviceRow.width + 24)
        height: deviceRow.height + 12
        z: 15
        visible: choosing || karctrl.devices.searchOffered
        color: colorTheme.item.bgColor
        border.width: 1
        border.color: colorTheme.item.inputControlBorderColor

        Row {
            id: deviceRow
            anchors.centerIn: parent
            spacing: 12

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: deviceBar.choosing ? qsTr("Several karaoke devices answer.")
                                         : qsTr("No karaoke device is connected.")
                color: colorTheme.item.textColor
                font.pointSize: 10
            }

            TextButton {
                objectName: "deviceButton"
                text: deviceBar.choosing ? qsTr("Choose the device") : qsTr("Search the network")
                bold: true
                onClicked: {
                    if (deviceBar.choosing)
                        deviceChooser.open()
                    else
                        karctrl.devices.search()
                }
            }
        }
    }

    DeviceChooser {
        id: deviceChooser
        anchors.fill: parent
        z: 20
        devices: karctrl.devices
        onVisibleChanged: if (!visible) filter.forceActiveFocus()
    }

    // A new list of devices opens the chooser; a pick or a new connection
    // empties it and closes the chooser.
    Connections {
        target: karctrl.devices
        function onCountChanged() {
            if (karctrl.devices.count > 0)
                deviceChooser.open()
            else
                deviceChooser.close()
        }
    }

    HintPopup {
        id: hintPopup
    }

    KeysOverlay {
        id: keysOverlay
        objectName: "keysOverlay"
        anchors.fill: parent
        z: 30
        onClosed: filter.focusSearch()
    }

    // Read by a screen reader whenever its name changes: it carries the
    // latest announcement.  Drawn nowhere, it takes no room.
    Item {
        id: announcer
        objectName: "announcer"
        property string text: ""
        width: 1
        height: 1
        Accessible.role: Accessible.StatusBar
        Accessible.name: text
        Accessible.description: text
    }
}
