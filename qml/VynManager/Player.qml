import QtQuick 2.4
import VynManager 1.0
import "helpers.js" as Helpers

// The song being played: its title and progress, the player buttons, and
// the sound steps.  A song dropped here is played at once.
Item {
    id: player

    // The playback part: its status says what to show and what the play
    // button does, its calls act.
    property QtObject playback: karctrl.playback
    readonly property QtObject status: playback.status
    // Counts the blinks of the title while paused; even shows the usual
    // colour, odd the red one.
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
    readonly property alias playHint: playButton.hintText
    readonly property string themeSuffix: colorTheme.dark ? "_dark" : ""

    width: layout.width
    height: layout.height

    Timer {
        id: blinkTimer
        interval: 500
        repeat: true
        running: player.status.blinking
        onRunningChanged: if (running) player.blinkTick = 0
        onTriggered: ++player.blinkTick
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
            onClicked: karctrl.playback.stop()
        }

        ButtonImage {
            id: playButton
            objectName: "playButton"
            anchors.verticalCenter: parent.verticalCenter
            source: (player.status.playActionPauses ? "images/pause" : "images/play")
                    + player.themeSuffix
            hintText: player.status.playActionText
            onClicked: player.playback.triggerPlayAction()
        }

        ButtonImage {
            objectName: "nextButton"
            anchors.verticalCenter: parent.verticalCenter
            source: "images/next" + player.themeSuffix
            hintText: qsTr("Play next")
            onClicked: karctrl.playback.next()
        }

        ButtonImage {
            anchors.verticalCenter: parent.verticalCenter
            source: "images/rewind" + player.themeSuffix
            hintText: qsTr("Rewind to start")
            onClicked: karctrl.playback.rewind()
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
                    text: player.status.titleText
                    textFormat: Text.PlainText
                    width: songPanel.width - 40
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    font.pointSize: 10
                    font.bold: true
                    color: blinkTimer.running && player.blinkTick % 2 === 1
                           ? colorTheme.item.redTextColor : colorTheme.item.textColor
                }

                Item {
                    width: parent.width
                    height: Math.max(elapsed.implicitHeight, 14)

                    Text {
                        id: elapsed
                        text: player.status.elapsedText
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

                        readonly property real value: player.status.progressValue
                        readonly property real maximum: player.status.duration

                        anchors.left: elapsed.right
                        anchors.leftMargin: 20
                        anchors.right: remaining.left
                        anchors.rightMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        height: 8
                        visible: player.status.progressVisible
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
                        text: player.status.remainingText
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
                    value: player.status.tempoText
                    onValueUp: karctrl.playback.tempUp()
                    onValueDown: karctrl.playback.tempDown()
                }

                OptionField {
                    id: keyField
                    width: Helpers.scalePixels(scalingFactor, 120)
                    minusSource: "images/left"
                    plusSource: "images/right"
                    value: player.status.keyText
                    onValueUp: karctrl.playback.toneUp()
                    onValueDown: karctrl.playback.toneDown()
                }
            }

            OptionField {
                id: melodyField
                width: Helpers.scalePixels(scalingFactor, 120)
                anchors.horizontalCenter: parent.horizontalCenter
                minusSource: "images/left"
                plusSource: "images/right"
                value: player.status.melodyText
                onValueUp: karctrl.playback.melodyUp()
                onValueDown: karctrl.playback.melodyDown()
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
            player.playback.playNow(o.num, o.key, o.tempo, o.melody, o.lineCount || 0)
            drop.accept()
        }
    }
}
