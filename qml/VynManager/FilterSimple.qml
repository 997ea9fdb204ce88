import QtQuick 2.9
import QtQuick.Controls 1.3
import VynManager 1.0

// The search area: the search text and three filters over the list of
// matching songs.  Typing is throttled: at most one search every 250 ms
// while the user types, and the final text is always searched.
Rectangle {
    id: filter

    property bool selected: true
    property alias searchText: searchField.text
    property alias throttleInterval: throttle.interval
    readonly property alias list: songList
    readonly property alias fieldCombo: fieldCombo
    readonly property alias typeCombo: typeCombo
    readonly property alias genreCombo: genreCombo

    // Scene-wide: a comment was edited, a favourite added or removed.
    signal commentChanged(int songNumber, string value)
    signal favouriteChanged()
    // A row was pressed: this section becomes the selected one.
    signal rowPressed()

    // Where the search looks, per entry of the field combo box.
    readonly property var fieldFlags: [
        SearchFlag.Artist | SearchFlag.Title | SearchFlag.Text | SearchFlag.Movie,
        SearchFlag.Artist | SearchFlag.Title | SearchFlag.Movie,
        SearchFlag.Title | SearchFlag.Movie,
        SearchFlag.Artist,
        SearchFlag.Text
    ]
    readonly property var typeFlags: [
        SearchFlag.Midi | SearchFlag.Live,
        SearchFlag.Midi,
        SearchFlag.Live
    ]

    property bool ready: false
    property int rememberedIndex: -1
    property bool rememberedSelected: true

    function genreFlag(index) {
        return index <= 0 ? SearchFlag.AllGenres : (1 << index)
    }

    function searchFlags() {
        return fieldFlags[Math.max(fieldCombo.currentIndex, 0)]
                | typeFlags[Math.max(typeCombo.currentIndex, 0)]
                | genreFlag(genreCombo.currentIndex)
    }

    function filterChanged() {
        karctrl.songSearch.search(searchField.text, searchFlags())
    }

    // The search field takes the keys, its text selected so that typing
    // starts a new search.
    function focusSearch() {
        searchField.forceActiveFocus()
        searchField.selectAll()
    }

    // Typing a letter in the results starts a new search with it; Space,
    // "/" and "?" keep their meaning for the window.
    function startsSearch(event) {
        return event.text.length > 0 && event.text > " " && event.text !== "/" && event.text !== "?"
                && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
    }

    function typeSearch(text) {
        searchField.forceActiveFocus()
        searchField.text = text
        searchField.cursorPosition = searchField.text.length
    }

    function enterResults() {
        if (songList.count === 0)
            return
        if (songList.currentIndex < 0)
            songList.currentIndex = 0
        songList.forceActiveFocus()
        filter.rowPressed()
    }

    // Return queues the current row with its options; with Ctrl it plays
    // the row at once.
    function chooseCurrent(modifiers) {
        if (!songList.currentItem)
            return
        if (modifiers & Qt.ControlModifier)
            songList.currentItem.playNow()
        else
            songList.currentItem.queue()
    }

    function comboChanged() {
        if (ready)
            filterChanged()
    }

    color: colorTheme.item.borderColor
    onFocusChanged: if (focus) searchField.forceActiveFocus()
    Component.onCompleted: ready = true

    Timer {
        id: throttle
        interval: 250
        repeat: false
        onTriggered: filter.filterChanged()
    }

    Connections {
        target: fullModel
        function onModelAboutToBeReset() {
            filter.rememberedIndex = songList.currentIndex
            filter.rememberedSelected = filter.selected
            // The rows go with their items: nothing of theirs to reset.
            songList.previousItem = null
        }
        // A song sent to the black list leaves the result while its row is
        // still current.  The row's delegate is being destroyed: calling
        // into it when the list moves on would be a script error.
        function onRowsAboutToBeRemoved(parent, first, last) {
            if (songList.currentIndex >= first && songList.currentIndex <= last)
                songList.previousItem = null
        }
    }

    Connections {
        target: karctrl.songSearch
        function onSearchResultChanged() {
            // The same row position stays current and highlighted in the
            // new result.
            songList.currentIndex = -1
            songList.currentIndex = Math.min(filter.rememberedIndex, songList.count - 1)
            filter.selected = filter.rememberedSelected
        }
    }
    Connections {
        target: karctrl
        function onMelodyLevelChanged() {
            if (songList.currentItem)
                songList.currentItem.refreshMelodyLevel(karctrl.melodyLevel)
        }
    }

    onFavouriteChanged: {
        if (songList.currentItem)
            songList.currentItem.refreshFavourite()
    }

    Rectangle {
        id: header
        width: parent.width
        height: 34
        color: colorTheme.item.bgColor

        Row {
            x: 6
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter

            // The search field gives the combo boxes room in a narrow
            // window.
            CustomTextField {
                id: searchField
                width: Math.max(120, Math.min(240, header.width - 2 * parent.x - 3 * parent.spacing
                                              - fieldCombo.width - typeCombo.width - genreCombo.width))
                height: 26
                focus: true
                Accessible.name: qsTr("Search")
                onTextChanged: if (!throttle.running) throttle.start()
                Keys.onReturnPressed: filter.chooseCurrent(event.modifiers)
                Keys.onEnterPressed: filter.chooseCurrent(event.modifiers)
                Keys.onUpPressed: {
                    songList.decrementCurrentIndex()
                    event.accepted = true
                }
                // Down leaves the field for the results, at the row that
                // is current (the first when none is).
                Keys.onDownPressed: {
                    filter.enterResults()
                    event.accepted = true
                }
                Keys.onEscapePressed: {
                    event.accepted = searchField.text.length > 0
                    searchField.text = ""
                }
            }

            ComboBox {
                id: fieldCombo
                width: 210
                height: 26
                style: customComboBoxStyle
                Accessible.name: qsTr("Search in") + ": " + currentText
                model: [qsTr("All"), qsTr("Title and singer"), qsTr("Title"), qsTr("Singer"),
                    qsTr("Text")]
                onCurrentIndexChanged: filter.comboChanged()
            }

            ComboBox {
                id: typeCombo
                width: 140
                height: 26
                style: customComboBoxStyle
                Accessible.name: qsTr("Song type") + ": " + currentText
                model: [qsTr("MIDI and LIVE"), qsTr("MIDI only"), qsTr("LIVE only")]
                onCurrentIndexChanged: filter.comboChanged()
            }

            ComboBox {
                id: genreCombo
                width: 145
                height: 26
                style: customComboBoxStyle
                Accessible.name: qsTr("Genre") + ": " + currentText
                model: [qsTr("All"), qsTr("Children"), qsTr("Patriotic"), qsTr("Romances"),
                    qsTr("Chanson"), qsTr("Folk"), qsTr("OST"), qsTr("Pop"), qsTr("Rock"),
                    qsTr("Rap"), qsTr("Retro")]
                onCurrentIndexChanged: filter.comboChanged()
            }
        }
    }

    Rectangle {
        anchors.fill: scrollView
        color: colorTheme.item.listViewBgColor
    }

    ScrollView {
        id: scrollView
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        frameVisible: false
        style: CustomScrollBarStyle {}

        ListView {
            id: songList
            objectName: "resultsList"

            property bool sectionSelected: filter.selected
            property Item previousItem: null

            model: fullModel
            clip: true
            activeFocusOnTab: count > 0
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Search results")
            boundsBehavior: Flickable.StopAtBounds
            maximumFlickVelocity: 700
            highlightFollowsCurrentItem: true
            highlightMoveDuration: 0

            // Choices are not kept when the user moves on: the row left
            // behind is reset, and so is the one arriving.
            function resetRow(row) {
                if (row)
                    row.resetOptions()
            }

            onCurrentItemChanged: {
                if (previousItem !== currentItem) {
                    resetRow(previousItem)
                    resetRow(currentItem)
                }
                previousItem = currentItem
            }

            // Up from the first row and Escape go back to the search field.
            Keys.onUpPressed: {
                if (currentIndex <= 0)
                    filter.focusSearch()
                else
                    decrementCurrentIndex()
            }
            // The list with the keys is the selected section: its current
            // row shows its controls, which Tab reaches next.
            onActiveFocusChanged: if (activeFocus && currentIndex >= 0) filter.rowPressed()
            Keys.onEscapePressed: filter.focusSearch()
            Keys.onReturnPressed: filter.chooseCurrent(event.modifiers)
            Keys.onEnterPressed: filter.chooseCurrent(event.modifiers)
            Keys.onPressed: {
                var page = Math.max(1, Math.floor(height / 26) - 1)
                if (event.key === Qt.Key_PageDown)
                    currentIndex = Math.min(count - 1, currentIndex + page)
                else if (event.key === Qt.Key_PageUp)
                    currentIndex = Math.max(0, currentIndex - page)
                else if (event.key === Qt.Key_Home)
                    currentIndex = count > 0 ? 0 : -1
                else if (event.key === Qt.Key_End)
                    currentIndex = count - 1
                else if (filter.startsSearch(event))
                    filter.typeSearch(event.text)
                else
                    return
                event.accepted = true
            }

            delegate: SongItemDelegate {
                onRowPressed: filter.rowPressed()
                onCommentEdited: filter.commentChanged(songNumber, value)
            }
        }
    }
}
