import QtQuick 2.4
import VynManager 1.0
import "helpers.js" as Helpers

// The controls of a selected song row: queue it, step its tempo, key,
// melody and lyrics line count, edit its comment, toggle it as a favourite.
// Works on the row's song item; the device hears nothing until the song is
// played or queued.  When the history knows the key and tempo the singer
// in the singer field chose the last time they sang this song, a line
// under the fields offers them; one click sets the fields.
Column {
    id: bar

    property var opts: null
    property int songType: 0
    property bool showAuxiliaryButtons: true

    signal tempoChanged()
    signal keyChanged()
    signal melodyChanged()
    signal lineCountChanged()
    signal addClicked()
    signal editClicked()

    readonly property bool favouritesAvailable: typeof favourite !== "undefined" && favourite !== null
    readonly property bool settingsAvailable: typeof karsettings !== "undefined" && karsettings !== null
    readonly property var history: typeof historyModel !== "undefined" ? historyModel : null
    readonly property int fieldWidth: Helpers.scalePixels(scalingFactor, 126)
    // The fields' own height, for a row that centres them on its play
    // button whether or not the offer line is shown below.
    readonly property real fieldsHeight: fields.height
    // {key, tempo} the singer used last time, while it differs from what
    // the fields hold; null otherwise.
    property var lastUsed: null
    readonly property bool offerShown: lastUsed !== null

    // Shows the item's four texts.
    function reset() {
        if (!opts)
            return
        tempoField.value = opts.tempoText()
        keyField.value = opts.toneText()
        melodyField.value = opts.melodyText()
        lineCountField.value = opts.lineCountText()
        updateStatus()
        updateOffer()
    }

    // Asks the history again: the singer, the song or the fields changed.
    function updateOffer() {
        var singer = singerField.visible ? singerField.text.trim() : ""
        var found = opts && history && singer !== "" ? history.lastParameters(singer, opts.num) : null
        if (found && found.key !== undefined && (found.key !== opts.key || found.tempo !== opts.tempo))
            lastUsed = { "key": found.key, "tempo": found.tempo }
        else
            lastUsed = null
    }

    // Steps the item to the offered key and tempo, as the field buttons
    // would, so the song's own limits hold.
    function useLastParameters() {
        if (!opts || !lastUsed)
            return
        var key = lastUsed.key
        var tempo = lastUsed.tempo
        var oldKey = opts.key
        var oldTempo = opts.tempo
        var before
        do {
            before = opts.key
            if (opts.key < key)
                opts.toneUp()
            else if (opts.key > key)
                opts.toneDown()
        } while (opts.key !== before)
        do {
            before = opts.tempo
            if (opts.tempo < tempo)
                opts.tempoUp()
            else if (opts.tempo > tempo)
                opts.tempoDown()
        } while (opts.tempo !== before)
        keyField.value = opts.toneText()
        tempoField.value = opts.tempoText()
        if (opts.key !== oldKey)
            keyChanged()
        if (opts.tempo !== oldTempo)
            tempoChanged()
        // Taken: the line goes, even where a limit of this song kept a
        // value short of the old one.
        lastUsed = null
    }

    // Queues the song with the chosen options and the singer in the field:
    // the add button and the Return key of the row.
    function queue() {
        if (!opts)
            return
        // The device queues songs, not people: the program notes the singer
        // field's name for every song queued, however it is queued.
        karctrl.queue.add(opts.num, opts.key, opts.tempo, opts.melody, opts.lineCount)
        addClicked()
    }

    // Re-evaluates the favourite button.
    function updateStatus() {
        if (!opts || !favouriteButton.visible)
            return
        var isFavourite = favourite.isFavourite(opts.num)
        favouriteButton.source = isFavourite ? "images/favremove" : "images/favadd"
        favouriteButton.hintText = isFavourite ? qsTr("Remove from favourites")
                                               : qsTr("Add to favourites")
    }

    function refreshMelodyLevel() {
        if (opts)
            melodyField.value = opts.melodyText()
    }

    onVisibleChanged: if (visible) reset()
    onOptsChanged: reset()

    // A song that ends goes into the history: the offer may change.
    Connections {
        target: bar.history
        ignoreUnknownSignals: true
        function onModelReset() { bar.updateOffer() }
    }

    Row {
        id: fields
        spacing: 1

        ButtonImage {
            id: addButton
            objectName: "addButton"
            visible: bar.showAuxiliaryButtons
            width: 25
            anchors.verticalCenter: parent.verticalCenter
            source: "images/itemadd"
            hintText: qsTr("Add to reserved")
            onClicked: bar.queue()
        }

        // Who sings the songs queued from the window, by this button or any
        // other way; kept for the next song, since one singer often queues
        // several in a row.
        CustomTextField {
            id: singerField
            objectName: "singerField"
            visible: bar.showAuxiliaryButtons
            width: bar.fieldWidth
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: qsTr("Singer")
            Accessible.name: qsTr("Singer")
            text: bar.settingsAvailable ? karsettings.queueLastSinger : ""
            onTextChanged: {
                if (bar.settingsAvailable && karsettings.queueLastSinger !== text)
                    karsettings.queueLastSinger = text
                bar.updateOffer()
            }
        }

        OptionField {
            id: tempoField
            objectName: "tempoField"
            width: bar.fieldWidth
            anchors.verticalCenter: parent.verticalCenter
            onValueDown: { bar.opts.tempoDown(); value = bar.opts.tempoText(); bar.tempoChanged(); bar.updateOffer() }
            onValueUp: { bar.opts.tempoUp(); value = bar.opts.tempoText(); bar.tempoChanged(); bar.updateOffer() }
        }

        OptionField {
            id: keyField
            objectName: "keyField"
            width: bar.fieldWidth
            anchors.verticalCenter: parent.verticalCenter
            onValueDown: { bar.opts.toneDown(); value = bar.opts.toneText(); bar.keyChanged(); bar.updateOffer() }
            onValueUp: { bar.opts.toneUp(); value = bar.opts.toneText(); bar.keyChanged(); bar.updateOffer() }
        }

        OptionField {
            id: melodyField
            objectName: "melodyField"
            width: bar.fieldWidth
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.songType === MediaType.Midi
            onValueDown: { bar.opts.melodyDown(); value = bar.opts.melodyText(); bar.melodyChanged() }
            onValueUp: { bar.opts.melodyUp(); value = bar.opts.melodyText(); bar.melodyChanged() }
        }

        OptionField {
            id: lineCountField
            objectName: "lineCountField"
            width: bar.fieldWidth
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.opts !== null && !bar.opts.showLineCountParameter()
            onValueDown: {
                bar.opts.prevLineCountValue()
                value = bar.opts.lineCountText()
                bar.lineCountChanged()
            }
            onValueUp: {
                bar.opts.nextLineCountValue()
                value = bar.opts.lineCountText()
                bar.lineCountChanged()
            }
        }

        ButtonImage {
            id: editButton
            objectName: "editButton"
            visible: bar.showAuxiliaryButtons
            width: 25
            anchors.verticalCenter: parent.verticalCenter
            source: "images/itemedit"
            hintText: qsTr("Edit comments")
            onClicked: bar.editClicked()
        }

        ButtonImage {
            id: favouriteButton
            objectName: "favouriteButton"
            visible: bar.favouritesAvailable && favourite.detailsMode
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            source: "images/favadd"
            onVisibleChanged: bar.updateStatus()
            onClicked: {
                favourite.toggle(bar.opts.num, bar.opts.value)
                bar.updateStatus()
            }
        }
    }

    // "Last time: key +2, tempo −1  Use", under the tempo and key fields.
    Row {
        id: offerLine
        objectName: "offerLine"
        x: tempoField.x
        height: visible ? Math.max(offerText.implicitHeight, useButton.height) + 2 : 0
        spacing: 10
        visible: bar.offerShown

        Text {
            id: offerText
            textFormat: Text.PlainText
            objectName: "offerText"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.lastUsed === null ? ""
                  : qsTr("Last time: key %1, tempo %2").arg(Helpers.signedStep(bar.lastUsed.key))
                                                        .arg(Helpers.signedStep(bar.lastUsed.tempo))
            color: colorTheme.item.textColor
            font.pointSize: 9
            font.italic: true
        }

        ButtonImage {
            id: useButton
            objectName: "useLastButton"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            text: qsTr("Use")
            font.pointSize: 9
            font.bold: true
            hintText: qsTr("Set the key and tempo of last time")
            onClicked: bar.useLastParameters()
        }
    }
}
