import QtQuick 2.4
import "helpers.js" as Helpers

// One line of song facts: number, background vocal mark, type, title,
// artist, optionally the duration, and the user's comment.  Reads the
// roles of the list row it is placed in.
Item {
    id: paramsRow

    property int songNumber: 0
    property int songType: 0
    property string songTitle: ""
    property string songArtist: ""
    property int songDuration: 0
    property bool backVocal: false
    property string commentTextValue: ""
    property bool showSongDuration: false

    height: numberText.height + 10

    Text {
        id: numberText
        textFormat: Text.PlainText
        x: 16
        width: 50
        anchors.verticalCenter: parent.verticalCenter
        text: paramsRow.songNumber
        color: colorTheme.item.redTextColor
        font.pointSize: 10
        font.bold: true
    }

    // An empty gap of the mark's width keeps titles aligned.
    Item {
        id: vocalMark
        anchors.left: numberText.right
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: paramsRow.backVocal ? vocalImage.width : 16
        height: vocalImage.height

        Image {
            id: vocalImage
            visible: paramsRow.backVocal
            source: "images/backvocalnormal.png"
        }
    }

    SongTypeImage {
        id: typeImage
        anchors.left: vocalMark.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        fillMode: Image.PreserveAspectFit
        songType: paramsRow.songType
    }

    Text {
        id: titleText
        textFormat: Text.PlainText
        objectName: "titleText"
        anchors.left: typeImage.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 380
        elide: Text.ElideRight
        text: paramsRow.songTitle
        color: colorTheme.item.textColor
        font.pointSize: 10
        font.bold: true
    }

    Text {
        id: artistText
        textFormat: Text.PlainText
        anchors.left: titleText.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 240
        elide: Text.ElideRight
        text: paramsRow.songArtist
        color: colorTheme.item.textColor
        font.pointSize: 10
    }

    Text {
        id: durationText
        textFormat: Text.PlainText
        anchors.left: artistText.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        visible: paramsRow.showSongDuration
        width: visible ? implicitWidth : 0
        text: Helpers.minutesSeconds(paramsRow.songDuration)
        color: colorTheme.item.textColor
        font.pointSize: 10
        font.bold: true
    }

    Text {
        textFormat: Text.PlainText
        anchors.left: durationText.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        objectName: "commentText"
        elide: Text.ElideRight
        text: paramsRow.commentTextValue
        color: colorTheme.item.textColor
        font.pointSize: 9
    }
}
