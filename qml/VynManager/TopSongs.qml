import QtQuick 2.4
import QtQuick.Controls 1.3

// The device's most sung songs.  A double click plays one (or queues it
// when a song is playing); rows can be dragged to the other lists.
Rectangle {
    id: topSongs

    readonly property int minimumHeight: header.minimizedSectionHeight
    readonly property int defaultSectionHeight: 300
    property alias sectionVisible: header.sectionVisible
    property bool selected: false
    readonly property alias list: topList
    readonly property alias model: topModel
    // Song numbers have up to five digits: the number column is as wide as
    // the widest number in the font at hand.
    readonly property int numberWidth: Math.max(40, Math.ceil(numberMetrics.advanceWidth))

    signal rowPressed()

    // Numbers 11000 to 11699 are the device's user songs and songs played
    // from a USB stick: not catalogue songs to offer here.
    function isListed(num) {
        return num < 11000 || num > 11699
    }

    function updateList(list) {
        topModel.clear()
        for (var i = 0; i < list.length; ++i) {
            if (isListed(list[i].num))
                topModel.append({ "num": list[i].num, "title": list[i].title,
                                  "artist": list[i].artist })
        }
    }

    function artistText(artist) {
        return karctrl.capitalizeArtists ? String(artist).toLocaleUpperCase() : artist
    }

    function playCurrent() {
        if (topList.currentIndex >= 0)
            karctrl.playback.playOrQueue(topModel.get(topList.currentIndex).num, 0, 0)
    }

    color: colorTheme.item.listViewBgColor
    clip: true

    Component.onCompleted: sectionVisible = karsettings.top100SectionVisible
    Component.onDestruction: karsettings.top100SectionVisible = sectionVisible

    ListModel { id: topModel }

    TextMetrics {
        id: numberMetrics
        font.pointSize: 10
        font.bold: true
        text: "00000"
    }

    SectionHeader {
        id: header
        width: parent.width
        title: qsTr("Top-100")
    }

    ScrollView {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        frameVisible: false
        style: CustomScrollBarStyle {}

        ListView {
            id: topList
            objectName: "topList"
            model: topModel
            clip: true
            activeFocusOnTab: count > 0
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Top-100")
            // The list with the keys is the selected section: its current
            // row shows its controls, which Tab reaches next.
            onActiveFocusChanged: if (activeFocus && currentIndex >= 0) topSongs.rowPressed()
            Keys.onReturnPressed: topSongs.playCurrent()
            Keys.onEnterPressed: topSongs.playCurrent()
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            maximumFlickVelocity: 700

            delegate: Item {
                id: row

                readonly property bool selected: ListView.isCurrentItem && topSongs.selected
                // What a drop target reads from a dragged row: the song with
                // its own key, tempo and melody.
                readonly property var dragData: ({ "opts": { "num": model.num, "key": 0,
                                                             "tempo": 0, "melody": 0 } })

                Accessible.role: Accessible.ListItem
                Accessible.name: [model.num, model.title, model.artist].join(", ")
                width: topList.width
                height: 25

                FocusFrame {
                    anchors.margins: 1
                    shown: row.ListView.isCurrentItem && topList.activeFocus
                }

                Rectangle {
                    anchors.fill: parent
                    visible: row.selected
                    color: colorTheme.item.selectionColor
                }

                MouseArea {
                    id: mouseArea
                    anchors.fill: parent
                    drag.target: dragProxy
                    onPressed: {
                        topList.currentIndex = index
                        topSongs.rowPressed()
                        row.grabToImage(function(result) { dragProxy.Drag.imageSource = result.url })
                    }
                    onReleased: dragProxy.x = dragProxy.y = 0
                    onDoubleClicked: topSongs.playCurrent()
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

                Text {
                    id: numberText
                    textFormat: Text.PlainText
                    x: 16
                    width: topSongs.numberWidth
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: model.num
                    font.pointSize: 10
                    font.bold: true
                    color: colorTheme.item.redTextColor
                }

                Text {
                    id: titleText
                    textFormat: Text.PlainText
                    anchors.left: numberText.right
                    anchors.leftMargin: 6
                    // Title and artist share what the number leaves, three
                    // parts to two, so that both end inside the row however
                    // narrow the panel.
                    width: Math.max(0, (row.width - x - 12) * 3 / 5)
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.title
                    font.pointSize: 10
                    font.bold: true
                    elide: Text.ElideRight
                    color: colorTheme.item.textColor
                }

                Text {
                    textFormat: Text.PlainText
                    objectName: "artistText"
                    anchors.left: titleText.right
                    anchors.leftMargin: 6
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: topSongs.artistText(model.artist)
                    font.pointSize: 10
                    elide: Text.ElideRight
                    color: colorTheme.item.textColor
                }
            }
        }
    }
}
