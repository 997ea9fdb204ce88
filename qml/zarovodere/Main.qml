import QtQuick 2.4
import "helpers.js" as Helpers
import "comments.js" as Comments

// The window: the player on top, the reserve list, the search area and the
// black list in the left column, top songs, favourites and background
// audio in the right-hand panel.  Wires the controller and the settings
// dialog to the views.
Rectangle {
    id: root

    readonly property int reservMinimumHeight: 100
    readonly property int reservMaximumHeight: 480
    // The item bars of the song rows ask the favourites section whether a
    // song is a favourite of the shown user.
    readonly property Item favourite: rpanel.favourite

    // The five list sections that deselect each other when a row is
    // pressed.  The background audio playlist deselects all of them but
    // the top songs, and is deselected by none.
    function selectSection(section) {
        var sections = [reserv, filter, blacklist, rpanel.topsongs, rpanel.favourite]
        for (var i = 0; i < sections.length; ++i)
            sections[i].selected = sections[i] === section
    }

    function selectBackgroundAudio() {
        var others = [reserv, filter, blacklist, rpanel.favourite]
        for (var i = 0; i < others.length; ++i)
            others[i].selected = false
        rpanel.bgaplayer.selected = true
    }

    function importComments(comments) {
        for (var num in comments)
            Comments.setComment(parseInt(num, 10), comments[num])
    }

    function openHistory() {
        historyLoader.active = true
        historyLoader.item.forceActiveFocus()
    }

    function closeHistory() {
        historyLoader.active = false
        filter.forceActiveFocus()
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

    Component.onCompleted: {
        settings.ipAddress = karctrl.karIp
        settings.capitalizeArtistNames = karctrl.capitalizeArtists
        settings.melodyVolume = karctrl.volume
        settings.language = karsettings.language
        var theme = karsettings.theme
        settings.theme = theme
        // Later choices in the dialog are only stored: the theme in use
        // stays until the next start.
        colorTheme.changeTheme(theme)
        filter.forceActiveFocus()
    }

    Keys.onPressed: {
        if (hotReloadEnabled && event.key === Qt.Key_F5) {
            console.log("Reloading QML")
            event.accepted = true
            // Builds that enable reloading publish the reloader as well.
            if (typeof reloader !== "undefined")
                reloader.scheduleReload(20)
        }
    }

    ColorTheme {
        id: colorTheme
        objectName: "colorTheme"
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
        function onTopSongsListChanged(items) { rpanel.topsongs.updateList(items) }
        // The lists learn it from the controller itself.
        function onCapitalizeArtistsChanged() { settings.capitalizeArtistNames = karctrl.capitalizeArtists }
        function onPlayerStateChanged() { player.onPlayerStateChanged(karctrl.playerState) }
        function onPlayerSongChanged(number, artist, title) { player.changeSong(number, artist, title) }
        function onPlayerPositionChanged(pos, duration) { player.updatePosition(pos, duration) }
        function onPlayerOptionChanged(options) { player.updateOptions(options) }
        function onReservChanged() { player.onPlayerStateChanged(karctrl.playerState) }
        function onKarIpChanged() { settings.ipAddress = karctrl.karIp }
        function onVolumeChanged() { settings.melodyVolume = karctrl.volume }
    }

    Connections {
        target: settings
        function onIpAddressChanged(value) { karctrl.setKarIp(value) }
        function onCapitalizeArtistNamesChanged(value) { karctrl.setCapitalizeArtists(value) }
        function onMelodyVolumeChanged(value) { karctrl.setVolume(value) }
        function onLanguageChanged(value) { karsettings.language = value }
        function onThemeChanged(value) { karsettings.theme = value }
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
            objectName: "songCounter"
            anchors.right: parent.right
            text: qsTr("Song counter:") + " " + karctrl.songCounter
            font.pointSize: 10
            font.bold: true
            color: colorTheme.item.textColor
        }

        Text {
            anchors.right: parent.right
            text: karctrl.lastSongDate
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

            Reserv {
                id: reserv
                objectName: "reserv"
                width: parent.width
                // Not while dragging: the splitter follows the edge it moves.
                Behavior on height {
                    enabled: !reservSplitter.pressed
                    NumberAnimation { duration: 100 }
                }
                onRowPressed: root.selectSection(reserv)
            }

            FilterSimple {
                id: filter
                objectName: "filter"
                anchors.top: reserv.bottom
                anchors.topMargin: 1
                anchors.bottom: blacklist.top
                anchors.bottomMargin: 1
                width: parent.width
                onRowPressed: root.selectSection(filter)
                onCommentChanged: reserv.commentChanged(songNumber, value)
            }

            // Resizes the reserve list; only while it is expanded.
            Splitter {
                id: reservSplitter
                objectName: "reservSplitter"
                orientation: Qt.Vertical
                anchors.top: filter.top
                anchors.topMargin: -2
                width: parent.width
                height: 4
                z: 5
                enabled: reserv.sectionVisible
                onMoved: {
                    var current = reserv.minimumHeight + reserv.sectionHeight
                    var h = Helpers.clamp(current + delta, root.reservMinimumHeight,
                                          root.reservMaximumHeight)
                    reserv.sectionHeight = h - reserv.minimumHeight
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
}
