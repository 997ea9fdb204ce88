import QtQuick 2.4
import QtQuick.Controls 1.3
import VynManager 1.0
import "helpers.js" as Helpers

// Songs hidden from the device's catalogue.  The device keeps the list and
// its switch; the section shows what the device reports and sends it the
// user's changes.
Rectangle {
    id: blackList

    readonly property int minimumHeight: header.minimizedSectionHeight
    readonly property int listViewHeight: 200
    property alias sectionVisible: header.sectionVisible
    property bool selected: false
    property alias sortIndex: sortCombo.currentIndex
    // Songs of the latest search that could still be hidden; 0: no offer.
    property int offeredCount: 0
    // Empty until the device first reports its switch.
    property string stateText: ""
    property color stateColor: colorTheme.item.textColor
    readonly property alias list: blackListView
    property bool ready: false
    // The order last asked of the controller; its own default is by number.
    property int sentSortIndex: 0

    signal rowPressed()

    // The combo box entries' sort flags, in entry order.
    function sortFlag(index) {
        return [SortBy.Number, SortBy.Artist, SortBy.Title][index]
    }

    // Offered only while the found songs and the hidden ones together are
    // fewer than the whole catalogue, and the search found something.
    function updateOffer(available, total) {
        offeredCount = (available > 0 && available + blacklistModel.count < total) ? available : 0
    }

    // The switch is shown once the device has reported it.  (A Connections
    // object cannot handle "enabledChanged": it has an enabled of its own.)
    function followSwitch() {
        showState(karctrl.blackList.enabled)
    }

    function showState(enabled) {
        stateText = enabled ? qsTr("On") : qsTr("Off")
        stateColor = enabled ? "green" : "red"
    }

    function dropped(opts) {
        if (!opts)
            return false
        karctrl.blackList.add(opts.num)
        return true
    }

    height: sectionVisible ? minimumHeight + listViewHeight : minimumHeight
    color: colorTheme.item.listViewBgColor
    clip: true

    Behavior on height {
        NumberAnimation { duration: 100 }
    }

    Component.onCompleted: {
        karctrl.blackList.enabledChanged.connect(followSwitch)
        sectionVisible = karsettings.blacklistSectionVisible
        var sortBy = karsettings.blacklistSortBy
        // A stored index other than 0 reaches the controller through the
        // change handler.
        ready = true
        sortCombo.currentIndex = isNaN(sortBy) ? 0 : Helpers.clamp(sortBy, 0, 2)
    }
    Component.onDestruction: {
        karctrl.blackList.enabledChanged.disconnect(followSwitch)
        karsettings.blacklistSectionVisible = sectionVisible
        karsettings.blacklistSortBy = sortCombo.currentIndex
    }

    Connections {
        target: karctrl.songSearch
        function onSearchResultChanged(available, total) { blackList.updateOffer(available, total) }
    }

    SectionHeader {
        id: header
        width: parent.width
        title: qsTr("Black List")

        Row {
            anchors.left: header.caption.right
            anchors.leftMargin: 25
            anchors.verticalCenter: parent.verticalCenter
            spacing: 20

            Text {
                id: stateSwitch
                textFormat: Text.PlainText
                objectName: "stateSwitch"
                anchors.verticalCenter: parent.verticalCenter
                text: blackList.stateText
                color: blackList.stateColor
                font.underline: true
                font.pointSize: 10

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: karctrl.blackList.setEnabled(!karctrl.blackList.enabled)
                }
            }

            ComboBox {
                id: sortCombo
                objectName: "sortCombo"
                width: 130
                height: 26
                visible: blackList.sectionVisible
                style: customComboBoxStyle
                model: [qsTr("By number"), qsTr("By singer"), qsTr("By title")]
                // The combo box passes through -1 and 0 while it fills: only a
                // real change of order is sent.
                onCurrentIndexChanged: {
                    if (blackList.ready && currentIndex >= 0 && currentIndex !== blackList.sentSortIndex) {
                        blackList.sentSortIndex = currentIndex
                        karctrl.blackList.sort(blackList.sortFlag(currentIndex))
                    }
                }
            }
        }

        ButtonImage {
            id: addResultButton
            objectName: "addResultButton"
            anchors.right: clearButton.visible ? clearButton.left : parent.right
            anchors.rightMargin: clearButton.visible ? 15 : 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            visible: blackList.sectionVisible && blackList.offeredCount > 0
            text: blackList.offeredCount > 0 ? qsTr("Add search result (%1)").arg(blackList.offeredCount)
                                             : qsTr("Add search result")
            onClicked: karctrl.blackList.addSearchResult()
        }

        ButtonImage {
            id: clearButton
            objectName: "clearButton"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            visible: blackList.sectionVisible && blacklistModel.count > 0
            text: qsTr("Clear list")
            onClicked: karctrl.blackList.clear()
        }
    }

    ScrollView {
        id: scrollView
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        frameVisible: false
        visible: blackList.sectionVisible
        style: CustomScrollBarStyle {}

        ListView {
            id: blackListView
            objectName: "blackListView"
            model: blacklistModel
            clip: true
            activeFocusOnTab: count > 0
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Black List")
            // The list with the keys is the selected section: its current
            // row shows its controls, which Tab reaches next.
            onActiveFocusChanged: if (activeFocus && currentIndex >= 0) blackList.rowPressed()
            Keys.onDeletePressed: {
                if (currentItem)
                    karctrl.blackList.remove(currentItem.number)
            }
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            maximumFlickVelocity: 700

            delegate: Item {
                id: row
                objectName: "blackRow"

                readonly property bool selected: ListView.isCurrentItem && blackList.selected
                readonly property int number: model.num

                Accessible.role: Accessible.ListItem
                Accessible.name: [model.num, model.title, model.artist].join(", ")
                width: blackListView.width
                height: 24

                Rectangle {
                    anchors.fill: parent
                    visible: row.selected
                    color: colorTheme.item.selectionColor
                }

                FocusFrame {
                    anchors.margins: 1
                    shown: row.ListView.isCurrentItem && blackListView.activeFocus
                }

                MouseArea {
                    anchors.fill: parent
                    onPressed: {
                        blackListView.currentIndex = index
                        blackList.rowPressed()
                    }
                }

                Text {
                    textFormat: Text.PlainText
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.num
                    font.pointSize: 10
                    font.bold: true
                    color: colorTheme.item.redTextColor
                }

                Text {
                    id: titleText
                    textFormat: Text.PlainText
                    x: 134
                    width: 380
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.title
                    font.pointSize: 10
                    font.bold: true
                    elide: Text.ElideRight
                    color: colorTheme.item.textColor
                }

                Text {
                    textFormat: Text.PlainText
                    anchors.left: titleText.right
                    anchors.leftMargin: 10
                    width: 380
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.artist
                    font.pointSize: 10
                    elide: Text.ElideRight
                    color: colorTheme.item.textColor
                }

                ButtonImage {
                    anchors.right: parent.right
                    anchors.rightMargin: 5
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.selected
                    source: "images/itemremove"
                    accessibleName: qsTr("Remove from the black list")
                    onClicked: karctrl.blackList.remove(model.num)
                }
            }
        }
    }

    DropArea {
        anchors.fill: scrollView
        keys: ["opts"]
        onDropped: {
            var data = drop.source ? drop.source.dragData : undefined
            if (data && blackList.dropped(data.opts))
                drop.accept()
        }
    }
}
