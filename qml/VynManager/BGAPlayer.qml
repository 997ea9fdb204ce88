import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3
import QtQuick.Dialogs 1.0
import "helpers.js" as Helpers

// Background music between songs: a playlist of audio files on this
// computer that the device fetches one by one from the background audio
// server.  It waits for device firmware that can fetch it, so the section
// is shown covered and takes no input; the playlist is still kept.
Rectangle {
    id: bgaPlayer

    readonly property int controlBarHeight: 35
    readonly property int minimumHeight: header.minimizedSectionHeight + controlBarHeight
    readonly property int defaultSectionHeight: 300
    property alias sectionVisible: header.sectionVisible
    property bool selected: false
    property int currentPlayingIndex: -1
    property bool paused: false
    property alias random: shuffleSwitch.checked
    property alias volume: volumeSlider.value
    property bool volumeRestored: false
    readonly property QtObject playlist: bgaPlaylist
    readonly property alias list: playlistView
    readonly property alias progressBar: progressBar

    signal rowPressed()

    function playerStart(row) {
        if (row < 0 || row >= bgaPlaylist.count)
            return
        // The device gets the volume before every file.
        bgaServer.setVolume(volumeSlider.value)
        bgaServer.start({ "filepath": bgaPlaylist.get(row).filepath })
        currentPlayingIndex = row
    }

    function playerPause() {
        console.log("playerPause")
        bgaServer.pause()
        paused = true
    }

    function playerStop() {
        console.log("playerStop")
        // A paused transfer must not be left hanging.
        bgaServer.resume()
        bgaServer.stop()
        paused = false
        currentPlayingIndex = -1
        progressBar.clear()
    }

    function onServerFinished() {
        console.log("BGAServer.finished")
        progressBar.clear()
        var next = bgaPlaylist.nextRow(currentPlayingIndex, shuffleSwitch.checked)
        if (next < 0)
            playerStop()
        else
            playerStart(next)
    }

    function onServerError(message) {
        console.log("BGAServer.error:", message)
        playerStop()
    }

    function appendFiles(urls) {
        bgaPlaylist.append(bgaServer.buildFileList(urls))
    }

    function clearPlaylist() {
        bgaPlaylist.clear()
        currentPlayingIndex = -1
    }

    function volumeReleased() {
        if (volumeRestored && currentPlayingIndex > -1)
            bgaServer.setVolume(volumeSlider.value)
    }

    color: colorTheme.item.listViewBgColor
    clip: true

    Component.onCompleted: {
        sectionVisible = karsettings.backgroundAudioSectionVisible
        shuffleSwitch.checked = karsettings.backgroundAudioRandom
        volumeSlider.value = Helpers.clamp(karsettings.backgroundAudioVolume, 0, 100)
        // Restoring the stored volume is not a change to send.
        volumeRestored = true
        bgaPlaylist.load()
    }
    Component.onDestruction: {
        karsettings.backgroundAudioSectionVisible = sectionVisible
        karsettings.backgroundAudioRandom = shuffleSwitch.checked
        karsettings.backgroundAudioVolume = volumeSlider.value
        bgaPlaylist.save()
    }

    Connections {
        target: bgaServer
        function onProgress(current, total) { progressBar.show(current, total) }
        function onFinished() { bgaPlayer.onServerFinished() }
        function onError(message) { bgaPlayer.onServerError(message) }
    }

    FileDialog {
        id: folderDialog
        title: "Please choose a folder(s)"
        selectFolder: true
        selectMultiple: true
        onAccepted: bgaPlayer.appendFiles(folderDialog.fileUrls)
    }

    FileDialog {
        id: fileDialog
        title: "Please choose a file(s)"
        selectMultiple: true
        nameFilters: ["MP3/MP2 audio files (*.mp3 *.mp2)", "WAV files (*.wav)", "Ogg files (*.ogg)",
            "All files (*)"]
        onAccepted: bgaPlayer.appendFiles(fileDialog.fileUrls)
    }

    SectionHeader {
        id: header
        width: parent.width
        title: qsTr("Background Audio")
    }

    Rectangle {
        id: playerBar
        // Under the cover: no key reaches it either.
        enabled: !cover.visible
        anchors.top: header.bottom
        width: parent.width
        height: 40
        color: colorTheme.item.bgColor

        // The buttons at the left and the volume to their right, as wide
        // as the panel leaves it (at most its preferred width).
        Row {
            id: playerButtons
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 15

            ButtonImage {
                source: "images/mcplaybutton"
                accessibleName: qsTr("Play")
                onClicked: bgaPlayer.playerStart(playlistView.currentIndex)
            }
            ButtonImage {
                source: "images/mcpausebutton"
                accessibleName: qsTr("Pause")
                onClicked: bgaPlayer.playerPause()
            }
            ButtonImage {
                source: "images/mcstopbutton"
                accessibleName: qsTr("Stop")
                onClicked: bgaPlayer.playerStop()
            }
        }

        VolumeSlider {
            id: volumeSlider
            objectName: "volumeSlider"
            width: Math.min(implicitWidth, parent.width - playerButtons.x - playerButtons.width - 15 - 4)
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            // The slider changes its value only when the handle is let go.
            onValueChanged: bgaPlayer.volumeReleased()
        }

        Rectangle {
            id: progressBar

            property real current: 0
            property real total: 0

            function show(value, all) {
                current = value
                total = all
            }

            function clear() {
                current = 0
                total = 0
            }

            anchors.bottom: parent.bottom
            width: parent.width
            height: 4
            visible: total >= 1
            color: "#E6E6E6"

            Rectangle {
                height: parent.height
                width: parent.total >= 1 ? parent.width * Math.min(parent.current, parent.total) / parent.total : 0
                color: colorTheme.item.redTextColor
            }
        }
    }

    ScrollView {
        id: playlistScroll
        enabled: !cover.visible
        anchors.top: playerBar.bottom
        anchors.bottom: controlBar.top
        width: parent.width
        frameVisible: false
        style: CustomScrollBarStyle {}

        ListView {
            id: playlistView
            objectName: "playlistView"
            model: bgaPlaylist
            clip: true
            activeFocusOnTab: count > 0
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Playlist")
            // The list with the keys is the selected section: its current
            // row shows its controls, which Tab reaches next.
            onActiveFocusChanged: if (activeFocus && currentIndex >= 0) bgaPlayer.rowPressed()
            Keys.onReturnPressed: if (currentIndex >= 0) bgaPlayer.playerStart(currentIndex)
            Keys.onEnterPressed: if (currentIndex >= 0) bgaPlayer.playerStart(currentIndex)
            Keys.onDeletePressed: if (currentIndex >= 0) bgaPlaylist.remove(currentIndex)
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            maximumFlickVelocity: 700

            delegate: Item {
                id: row

                readonly property bool selected: ListView.isCurrentItem && bgaPlayer.selected
                readonly property color textColor: index === bgaPlayer.currentPlayingIndex
                                                   ? "#056DA9" : colorTheme.item.textColor
                readonly property real endMargin: selected ? removeButton.width + 10 : 6

                Accessible.role: Accessible.ListItem
                Accessible.name: model.artist ? model.title + ", " + model.artist : model.title
                width: playlistView.width
                height: 25

                FocusFrame {
                    anchors.margins: 1
                    shown: row.ListView.isCurrentItem && playlistView.activeFocus
                }

                Rectangle {
                    anchors.fill: parent
                    visible: row.selected
                    color: colorTheme.item.selectionColor
                }

                MouseArea {
                    anchors.fill: parent
                    onPressed: {
                        playlistView.currentIndex = index
                        bgaPlayer.rowPressed()
                    }
                    onDoubleClicked: bgaPlayer.playerStart(index)
                }

                // Title and artist share the row and give way to the remove
                // button of the selected row.
                Text {
                    id: titleText
                    textFormat: Text.PlainText
                    x: 6
                    width: Math.max(0, (row.width - x - 6 - row.endMargin) / 2)
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.title
                    font.pointSize: 10
                    font.bold: true
                    elide: Text.ElideRight
                    color: row.textColor
                }

                Text {
                    textFormat: Text.PlainText
                    anchors.left: titleText.right
                    anchors.leftMargin: 6
                    anchors.right: parent.right
                    anchors.rightMargin: row.endMargin
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.artist
                    font.pointSize: 10
                    elide: Text.ElideRight
                    color: row.textColor
                }

                ButtonImage {
                    id: removeButton
                    anchors.right: parent.right
                    anchors.rightMargin: 5
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.selected
                    source: "images/itemremove"
                    accessibleName: qsTr("Remove")
                    onClicked: bgaPlaylist.remove(index)
                }
            }
        }
    }

    Rectangle {
        id: controlBar
        enabled: !cover.visible
        anchors.bottom: parent.bottom
        width: parent.width
        height: bgaPlayer.controlBarHeight
        color: colorTheme.item.bgColor

        Row {
            id: controlButtons
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 15

            ButtonImage {
                anchors.verticalCenter: parent.verticalCenter
                source: "images/addfolder"
                accessibleName: qsTr("Add a folder")
                onClicked: folderDialog.open()
            }
            ButtonImage {
                anchors.verticalCenter: parent.verticalCenter
                source: "images/addfiles"
                accessibleName: qsTr("Add files")
                onClicked: fileDialog.open()
            }
            ButtonImage {
                anchors.verticalCenter: parent.verticalCenter
                source: "images/itemremove"
                accessibleName: qsTr("Clear the playlist")
                onClicked: bgaPlayer.clearPlaylist()
            }

            Switch {
                id: shuffleSwitch
                objectName: "shuffleSwitch"
                Accessible.name: qsTr("Random")

                FocusFrame {}
                anchors.verticalCenter: parent.verticalCenter
                style: SwitchStyle {
                    groove: Rectangle {
                        readonly property color stateColor: control.checked
                                                            ? colorTheme.item.redTextColor
                                                            : colorTheme.item.inactiveColor
                        implicitWidth: 60
                        implicitHeight: 20
                        radius: 2
                        border.color: Qt.darker(colorTheme.item.borderColor, 1.5)
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: Qt.darker(stateColor, 1.25) }
                            GradientStop { position: 0.2; color: stateColor }
                            GradientStop { position: 1.0; color: stateColor }
                        }
                    }
                    handle: Rectangle {
                        implicitWidth: 30
                        implicitHeight: 20
                        radius: 2
                        border.color: Qt.darker(colorTheme.item.borderColor, 1.5)
                        color: Qt.darker(colorTheme.item.bgColor, 0.6)
                    }
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            anchors.left: controlButtons.right
            anchors.leftMargin: 15
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Random")
            elide: Text.ElideRight
            color: colorTheme.item.textColor
        }
    }

    // Over everything below the header until the device can fetch the
    // music: swallows every press, wheel turn and hover.
    Rectangle {
        id: cover
        objectName: "cover"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: colorTheme.item.bgColor
        opacity: 0.9
        Accessible.role: Accessible.Pane
        Accessible.name: qsTr("Background audio is not available until the device can fetch the music")

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel.accepted = true
        }
    }
}
