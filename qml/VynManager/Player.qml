import QtQuick 2.4
import VynManager 1.0
import "helpers.js" as Helpers

// The song being played: its title and progress, the player buttons, and
// the sound steps.  A song dropped here is played at once.
Item {
    id: player

    // Meaning of the play button: "none", "playlast", "playreserv",
    // "pause" or "resume".
    property string action: "none"
    property bool playImage: true
    property string playHint: ""
    property int blinkTick: 0
    readonly property alias titleText: title.text
    readonly property alias titleColor: title.color
    readonly property alias elapsedText: elapsed.text
    readonly property alias remainingText: remaining.text
    readonly property alias progressVisible: progressBar.visible
    readonly property alias progressValue: progressBar.value
    readonly property alias progressMaximum: progressBar.maximum
    readonly property alias blinking: blinkTimer.running
    readonly property alias tempoText: tempoField.value
    readonly property alias keyText: keyField.value
    readonly property alias melodyText: melodyField.value
    readonly property string themeSuffix: colorTheme.dark ? "_dark" : ""

    function onPlayerStateChanged(ps) {
        if (ps === KarPlayback.Idle) {
            updatePosition(0, 0)
            title.text = ""
            updateDynamicButton()
            tempoField.value = qsTr("Tempo")
            keyField.value = qsTr("Key")
            melodyField.value = qsTr("Melody")
            stopBlinking()
        } else if (ps === KarPlayback.Playing) {
            action = "pause"
            playImage = false
            playHint = qsTr("Pause")
            stopBlinking()
        } else if (ps === KarPlayback.Paused) {
            action = "resume"
            playImage = true
            playHint = qsTr("Continue")
            blinkTimer.start()
        }
    }

    function updateDynamicButton() {
        playImage = true
        if (karctrl.reservCount() < 1) {
            action = "playlast"
            playHint = qsTr("Play last")
        } else {
            action = "playreserv"
            playHint = qsTr("Play reserved")
        }
    }

    function changeSong(num, artist, songTitle) {
        if (songTitle.length > 0 && artist.length > 0)
            title.text = songTitle + " - " + artist
        else if (artist.length > 0)
            title.text = artist
        else
            title.text = songTitle
    }

    // Position and duration in seconds.
    function updatePosition(position, duration) {
        if (duration < 1) {
            progressBar.visible = false
            progressBar.value = 0
            progressBar.maximum = 0
            elapsed.text = ""
            remaining.text = ""
            return
        }
        progressBar.maximum = duration
        progressBar.value = Math.min(position, duration)
        progressBar.visible = true
        elapsed.text = Helpers.minutesSeconds(position)
        remaining.text = Helpers.minutesSeconds(duration - position)
    }

    function updateOptions(options) {
        melodyField.value = options.melodyText
        keyField.value = options.toneText
        tempoField.value = options.tempoText
    }

    function dynamic() {
        if (action === "playlast")
            karctrl.playLast()
        else if (action === "playreserv")
            karctrl.next()
        else if (action === "pause" || action === "resume")
            karctrl.pause() // the device toggles
    }

    function playDropped(num, key, tempo, melody, lineCount) {
        if (karctrl.playerState === KarPlayback.Playing)
            karctrl.stop()
        karctrl.play(num, key, tempo, melody, lineCount)
    }

    function stopBlinking() {
        blinkTimer.stop()
        title.color = Qt.binding(function() { return colorTheme.item.textColor })
    }

    width: layout.width
    height: layout.height

    Component.onCompleted: updateDynamicButton()

    Timer {
        id: blinkTimer
        interval: 500
        repeat: true
        onTriggered: {
            title.color = player.blinkTick % 2 === 0 ? colorTheme.item.redTextColor
                                                     : colorTheme.item.textColor
            ++player.blinkTick
        }
    }

    Row {
        id: layout
        spacing: 10

        Image {
            id: logo
            anchors.verticalCenter: parent.verticalCenter
            source: "images/logo.png"
            opacity: colorTheme.dark ? 0.8 : 1
        }

        ButtonImage {
            objectName: "stopButton"
            anchors.verticalCenter: parent.verticalCenter
            source: "images/stop" + player.themeSuffix
            hintText: qsTr("Stop")
            onClicked: karctrl.stop()
        }

        ButtonImage {
            id: playButton
            objectName: "playButton"
            anchors.verticalCenter: parent.verticalCenter
            source: (player.playImage ? "images/play" : "images/pause") + player.themeSuffix
            hintText: player.playHint
            onClicked: player.dynamic()
        }

        ButtonImage {
            objectName: "nextButton"
            anchors.verticalCenter: parent.verticalCenter
            source: "images/next" + player.themeSuffix
            hintText: qsTr("Play next")
            onClicked: karctrl.next()
        }

        ButtonImage {
            anchors.verticalCenter: parent.verticalCenter
            source: "images/rewind" + player.themeSuffix
            hintText: qsTr("Rewind to start")
            onClicked: karctrl.rewind()
        }

        Rectangle {
            id: songPanel
            anchors.verticalCenter: parent.verticalCenter
            width: 400
            height: songColumn.height + 3 + 8
            color: colorTheme.item.listViewBgColor
            border.width: 1
            border.color: colorTheme.item.inputControlBorderColor

            Column {
                id: songColumn
                y: 3
                width: parent.width
                spacing: 5

                Text {
                    id: title
                    textFormat: Text.PlainText
                    width: songPanel.width - 40
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    font.pointSize: 10
                    font.bold: true
                    color: colorTheme.item.textColor
                }

                Item {
                    width: parent.width
                    height: Math.max(elapsed.implicitHeight, 14)

                    Text {
                        id: elapsed
                        textFormat: Text.PlainText
                        x: 10
                        width: 40
                        anchors.verticalCenter: parent.verticalCenter
                        font.pointSize: 10
                        font.bold: true
                        color: colorTheme.item.textColor
                    }

                    Rectangle {
                        id: progressBar

                        property real value: 0
                        property real maximum: 0

                        anchors.left: elapsed.right
                        anchors.leftMargin: 20
                        anchors.right: remaining.left
                        anchors.rightMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        height: 8
                        visible: false
                        // The light groove would glare on the black theme.
                        color: colorTheme.dark ? colorTheme.item.inactiveColor : "#E6E6E6"

                        Rectangle {
                            width: progressBar.maximum > 0
                                   ? Math.round(parent.width * progressBar.value / progressBar.maximum) : 0
                            height: parent.height
                            color: colorTheme.item.redTextColor
                        }
                    }

                    Text {
                        id: remaining
                        textFormat: Text.PlainText
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        width: 40
                        horizontalAlignment: Text.AlignRight
                        anchors.verticalCenter: parent.verticalCenter
                        font.pointSize: 10
                        font.bold: true
                        color: colorTheme.item.textColor
                    }
                }
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Row {
                spacing: 4

                OptionField {
                    id: tempoField
                    width: Helpers.scalePixels(scalingFactor, 120)
                    minusSource: "images/left"
                    plusSource: "images/right"
                    value: qsTr("Tempo")
                    onValueUp: karctrl.tempUp()
                    onValueDown: karctrl.tempDown()
                }

                OptionField {
                    id: keyField
                    width: Helpers.scalePixels(scalingFactor, 120)
                    minusSource: "images/left"
                    plusSource: "images/right"
                    value: qsTr("Key")
                    onValueUp: karctrl.toneUp()
                    onValueDown: karctrl.toneDown()
                }
            }

            OptionField {
                id: melodyField
                width: Helpers.scalePixels(scalingFactor, 120)
                anchors.horizontalCenter: parent.horizontalCenter
                minusSource: "images/left"
                plusSource: "images/right"
                value: qsTr("Melody")
                onValueUp: karctrl.melodyUp()
                onValueDown: karctrl.melodyDown()
            }
        }
    }

    DropArea {
        anchors.fill: parent
        keys: ["opts"]
        onDropped: {
            var data = drop.source ? drop.source.dragData : undefined
            if (!data || !data.opts)
                return
            var o = data.opts
            player.playDropped(o.num, o.key, o.tempo, o.melody, o.lineCount || 0)
            drop.accept()
        }
    }
}
