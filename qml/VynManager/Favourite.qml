import QtQuick 2.4
import QtQuick.Controls 1.3
import "helpers.js" as Helpers

// Favourite songs of named singers.  The section lists the users; a double
// click on a user shows that user's songs.  Songs dropped on a user, or on
// the song list of the shown user, become favourites with the key, tempo
// and melody they were dragged with.
Rectangle {
    id: favouriteSection

    readonly property int minimumHeight: header.minimizedSectionHeight
    readonly property int defaultSectionHeight: 300
    property alias sectionVisible: header.sectionVisible
    property bool selected: false
    property bool detailsMode: false
    property int userId: -1
    property string userName: ""
    property alias sortIndex: sortCombo.currentIndex
    readonly property alias userList: userList
    readonly property alias songList: songList
    // Song numbers have up to five digits: the number column is as wide as
    // the widest number in the font at hand.
    readonly property int numberWidth: Math.ceil(numberMetrics.advanceWidth)

    signal rowPressed()
    // A favourite was added or removed.
    signal favouriteChanged()

    function isFavourite(songnum) {
        return detailsMode && favouritesStore.isFavourite(userId, songnum)
    }

    function toggle(num, opts) {
        if (isFavourite(num))
            removeFavourite(userId, num)
        else if (userId >= 0)
            addFavourite(userId, num, opts)
    }

    // After the users change the final user is the current one, the one
    // "Delete" acts on, until another row is clicked.
    function followUsers() {
        var last = favouritesStore.users.get(favouritesStore.users.count - 1)
        userId = last.userid !== undefined ? last.userid : -1
        userName = last.username !== undefined ? last.username : ""
    }

    function showUser(row) {
        userList.currentIndex = row
        userId = favouritesStore.users.get(row).userid
        userName = favouritesStore.users.get(row).username
    }

    function openUser(row) {
        showUser(row)
        favouritesStore.songs.showUser(userId)
        detailsMode = true
    }

    function showUsers() {
        detailsMode = false
    }

    function askForNewUser() {
        var answer = karctrl.askForUserName(qsTr("Enter user name:"))
        if (answer.accepted && answer.text !== "")
            newUser(answer.text)
    }

    function newUser(name) {
        if (favouritesStore.addUser(name) < 0)
            return
        followUsers()
        var row = favouritesStore.users.lastRowStartingWith(name)
        if (row >= 0) {
            userList.positionViewAtIndex(row, ListView.Beginning)
            userList.currentIndex = row
        }
    }

    function removeUser(id) {
        if (id < 0)
            return
        if (!karctrl.confirm(qsTr("Remove %1?").arg(userName)))
            return
        if (favouritesStore.removeUser(id)) {
            followUsers()
            userList.currentIndex = favouritesStore.users.count - 1
        }
    }

    function addFavourite(user, num, songopts) {
        if (favouritesStore.addSong(user, num, songopts))
            favouriteChanged()
    }

    function removeFavourite(user, num) {
        if (favouritesStore.removeSong(user, num))
            favouriteChanged()
    }

    // A song dropped on the user list goes to the user under the point.
    function dropOnUsers(x, y, opts) {
        var row = userList.indexAt(x + userList.contentX, y + userList.contentY)
        if (row < 0 || !opts)
            return false
        addFavourite(favouritesStore.users.get(row).userid, opts.num, opts.value)
        return true
    }

    function dropOnSongs(opts) {
        if (userId < 0 || !opts)
            return false
        addFavourite(userId, opts.num, opts.value)
        return true
    }

    color: colorTheme.item.listViewBgColor
    clip: true

    Component.onCompleted: {
        favouritesStore.open()
        // The song list's titles come from the catalogue, through the search part.
        favouritesStore.songs.catalogue = karctrl.songSearch
        sectionVisible = karsettings.favouriteSectionVisible
        var sortBy = karsettings.songViewSortBy
        sortCombo.currentIndex = isNaN(sortBy) ? 0 : Helpers.clamp(sortBy, 0, 2)
        favouritesStore.users.reload()
        followUsers()
    }
    Component.onDestruction: {
        karsettings.favouriteSectionVisible = sectionVisible
        karsettings.songViewSortBy = sortCombo.currentIndex
    }

    TextMetrics {
        id: numberMetrics
        font.pointSize: 10
        font.bold: true
        text: "00000"
    }

    SectionHeader {
        id: header
        width: parent.width
        title: qsTr("Favourites")

        Text {
            id: userNameText
            textFormat: Text.PlainText
            objectName: "userNameText"
            anchors.left: header.caption.right
            anchors.leftMargin: 26
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: favouriteSection.detailsMode
            text: favouriteSection.userName
            font.bold: true
            color: "gray"
            elide: Text.ElideRight
        }

        Row {
            id: userButtons

            // Right of the title, 16 apart.  Where the texts do not fit
            // (a narrow panel, longer words in a translation) the icons
            // stand alone and show their texts as hints: first "Delete",
            // whose cross speaks for itself, then "Add".
            readonly property real room: header.width - header.caption.x - header.caption.width
                                         - 16 - anchors.rightMargin
            readonly property real deleteWidth: deleteButton.visible ? spacing + deleteButton.fullWidth : 0
            readonly property real compactDeleteWidth: deleteButton.visible
                                                       ? spacing + deleteButton.implicitWidth : 0

            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16
            visible: !favouriteSection.detailsMode

            ButtonImage {
                id: addButton
                objectName: "addButton"
                source: "images/useradd"
                text: qsTr("Add")
                textShown: fullWidth + userButtons.compactDeleteWidth <= userButtons.room
                font.pointSize: 10
                spacing: 4
                onClicked: favouriteSection.askForNewUser()
            }

            ButtonImage {
                id: deleteButton
                objectName: "deleteButton"
                visible: favouriteSection.userId >= 0
                source: "images/itemremove"
                text: qsTr("Delete")
                textShown: addButton.fullWidth + userButtons.deleteWidth <= userButtons.room
                font.pointSize: 10
                spacing: 4
                onClicked: {
                    favouriteSection.removeUser(favouriteSection.userId)
                    favouriteSection.showUsers()
                }
            }
        }
    }

    ScrollView {
        id: userScroll
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        frameVisible: false
        visible: !favouriteSection.detailsMode
        style: CustomScrollBarStyle {}

        ListView {
            id: userList
            objectName: "userList"
            model: favouritesStore.users
            clip: true
            activeFocusOnTab: count > 0
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Singers")
            // The list with the keys is the selected section: its current
            // row shows its controls, which Tab reaches next.
            onActiveFocusChanged: if (activeFocus && currentIndex >= 0) favouriteSection.rowPressed()
            Keys.onReturnPressed: if (currentIndex >= 0) favouriteSection.openUser(currentIndex)
            Keys.onEnterPressed: if (currentIndex >= 0) favouriteSection.openUser(currentIndex)
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            maximumFlickVelocity: 700

            delegate: Rectangle {
                id: userRow
                objectName: "userRow"
                Accessible.role: Accessible.ListItem
                Accessible.name: model.username
                width: userList.width
                height: 24
                color: ListView.isCurrentItem && favouriteSection.selected
                       ? colorTheme.item.selectionColor : "transparent"

                ButtonImage {
                    x: 5
                    // A long name is cut short at the row's end.
                    width: Math.min(implicitWidth, parent.width - x - 5)
                    anchors.verticalCenter: parent.verticalCenter
                    source: "images/favopen"
                    text: model.username
                    font.pointSize: 10
                    onClicked: {
                        favouriteSection.showUser(index)
                        favouriteSection.rowPressed()
                    }
                    onDoubleClicked: favouriteSection.openUser(index)
                }

                FocusFrame {
                    anchors.margins: 1
                    shown: userRow.ListView.isCurrentItem && userList.activeFocus
                }

                MouseArea {
                    anchors.fill: parent
                    z: -1
                    onClicked: {
                        favouriteSection.showUser(index)
                        favouriteSection.rowPressed()
                    }
                    onDoubleClicked: favouriteSection.openUser(index)
                }
            }
        }
    }

    DropArea {
        anchors.fill: userScroll
        enabled: !favouriteSection.detailsMode
        keys: ["opts"]
        onDropped: {
            var data = drop.source ? drop.source.dragData : undefined
            if (data && favouriteSection.dropOnUsers(drop.x, drop.y, data.opts))
                drop.accept()
        }
    }

    Item {
        id: songArea
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: favouriteSection.detailsMode

        Rectangle {
            id: songBar
            width: parent.width
            height: 34
            color: colorTheme.item.bgColor

            ButtonImage {
                objectName: "backButton"
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                source: "images/favback"
                text: qsTr("Back")
                font.pointSize: 10
                onClicked: favouriteSection.showUsers()
            }

            ComboBox {
                id: sortCombo
                objectName: "sortCombo"
                anchors.right: parent.right
                anchors.rightMargin: 5
                anchors.verticalCenter: parent.verticalCenter
                width: 130
                height: 26
                style: customComboBoxStyle
                model: [qsTr("By number"), qsTr("By singer"), qsTr("By title")]
                onCurrentIndexChanged: favouritesStore.songs.sortOrder = currentIndex
            }
        }

        ScrollView {
            id: songScroll
            anchors.top: songBar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            frameVisible: false
            style: CustomScrollBarStyle {}

            ListView {
                id: songList
                objectName: "songList"
                model: favouritesStore.songs
                clip: true
                activeFocusOnTab: count > 0
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Favourite songs")
                onActiveFocusChanged: if (activeFocus && currentIndex >= 0) favouriteSection.rowPressed()
                Keys.onReturnPressed: if (currentItem) currentItem.play()
                Keys.onEnterPressed: if (currentItem) currentItem.play()
                Keys.onDeletePressed: if (currentItem) currentItem.remove()
                highlightFollowsCurrentItem: false
                boundsBehavior: Flickable.StopAtBounds
                maximumFlickVelocity: 700

                delegate: Item {
                    id: songRow
                    objectName: "favouriteRow"

                    readonly property bool selected: ListView.isCurrentItem && favouriteSection.selected
                    // What a drop target reads from a dragged row: the song
                    // with its own key, tempo and melody.
                    readonly property var dragData: ({ "opts": { "num": model.songnum, "key": 0,
                                                                 "tempo": 0, "melody": 0 } })

                    readonly property real endMargin: selected ? removeSongButton.width + 10 : 6

                    function play() {
                        karctrl.playback.playOrQueue(model.songnum, model.songopts, 0)
                    }

                    function remove() {
                        favouriteSection.removeFavourite(favouriteSection.userId, model.songnum)
                    }

                    Accessible.role: Accessible.ListItem
                    Accessible.name: [model.songnum, model.title, model.artist].join(", ")

                    width: songList.width
                    height: 24

                    Rectangle {
                        anchors.fill: parent
                        visible: songRow.selected
                        color: colorTheme.item.selectionColor
                    }

                    FocusFrame {
                        anchors.margins: 1
                        shown: songRow.ListView.isCurrentItem && songList.activeFocus
                    }

                    MouseArea {
                        id: songMouse
                        anchors.fill: parent
                        drag.target: dragProxy
                        onPressed: {
                            songList.currentIndex = index
                            favouriteSection.rowPressed()
                            songRow.grabToImage(function(result) { dragProxy.Drag.imageSource = result.url })
                        }
                        onReleased: dragProxy.x = dragProxy.y = 0
                        onDoubleClicked: songRow.play()
                    }

                    Item {
                        id: dragProxy
                        width: songRow.width
                        height: songRow.height
                        Drag.active: songMouse.drag.active
                        Drag.dragType: Drag.Automatic
                        Drag.supportedActions: Qt.CopyAction
                        Drag.source: songRow
                        Drag.hotSpot.x: 0
                        Drag.hotSpot.y: 0
                        Drag.mimeData: { "opts": String(model.songnum) }
                    }

                    Text {
                        id: songNumberText
                        textFormat: Text.PlainText
                        x: 6
                        width: favouriteSection.numberWidth
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignRight
                        text: model.songnum
                        font.pointSize: 10
                        font.bold: true
                        color: colorTheme.item.redTextColor
                    }
                    // Title and artist share the rest of the row, three
                    // parts to two, and give way to the remove button of
                    // the selected row.
                    Text {
                        id: songTitleText
                        textFormat: Text.PlainText
                        anchors.left: songNumberText.right
                        anchors.leftMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, (songRow.width - x - 4 - songRow.endMargin) * 3 / 5)
                        text: model.title
                        font.pointSize: 10
                        font.bold: true
                        elide: Text.ElideRight
                        color: colorTheme.item.textColor
                    }
                    Text {
                        id: songArtistText
                        textFormat: Text.PlainText
                        anchors.left: songTitleText.right
                        anchors.leftMargin: 4
                        anchors.right: parent.right
                        anchors.rightMargin: songRow.endMargin
                        anchors.verticalCenter: parent.verticalCenter
                        text: model.artist
                        font.pointSize: 10
                        elide: Text.ElideRight
                        color: colorTheme.item.textColor
                    }

                    ButtonImage {
                        id: removeSongButton
                        objectName: "removeSongButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 5
                        anchors.verticalCenter: parent.verticalCenter
                        visible: songRow.selected
                        source: "images/itemremove"
                        accessibleName: qsTr("Remove from favourites")
                        onClicked: songRow.remove()
                    }
                }
            }
        }

        DropArea {
            anchors.fill: songScroll
            enabled: favouriteSection.detailsMode
            keys: ["opts"]
            onDropped: {
                var data = drop.source ? drop.source.dragData : undefined
                if (data && favouriteSection.dropOnSongs(data.opts))
                    drop.accept()
            }
        }
    }
}
