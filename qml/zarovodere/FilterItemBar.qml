import QtQuick 2.4
import "helpers.js" as Helpers

// The controls of a selected song row: queue it, step its tempo, key,
// melody and lyrics line count, edit its comment, toggle it as a favourite.
// Works on the row's song item; the device hears nothing until the song is
// played or queued.
Row {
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
    readonly property int fieldWidth: Helpers.scalePixels(scalingFactor, 126)

    // Shows the item's four texts.
    function reset() {
        if (!opts)
            return
        tempoField.value = opts.tempoText()
        keyField.value = opts.toneText()
        melodyField.value = opts.melodyText()
        lineCountField.value = opts.lineCountText()
        updateStatus()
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

    function refreshVolume() {
        if (opts)
            melodyField.value = opts.melodyText()
    }

    spacing: 1
    onVisibleChanged: if (visible) reset()
    onOptsChanged: reset()

    ButtonImage {
        id: addButton
        objectName: "addButton"
        visible: bar.showAuxiliaryButtons
        width: 25
        anchors.verticalCenter: parent.verticalCenter
        source: "images/itemadd"
        hintText: qsTr("Add to reserved")
        onClicked: {
            // The device queues songs, not people: the program keeps who sings.
            karctrl.singers.noteAdded(bar.opts.num, singerField.text)
            karctrl.reserv(bar.opts.num, bar.opts.key, bar.opts.tempo, bar.opts.melody,
                           bar.opts.lineCount)
            bar.addClicked()
        }
    }

    // Who sings the songs queued with the button beside it; kept for the
    // next song, since one singer often queues several in a row.
    CustomTextField {
        id: singerField
        objectName: "singerField"
        visible: bar.showAuxiliaryButtons
        width: bar.fieldWidth
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: qsTr("Singer")
        text: bar.settingsAvailable ? karsettings.queueLastSinger : ""
        onEditingFinished: if (bar.settingsAvailable) karsettings.queueLastSinger = text
    }

    OptionField {
        id: tempoField
        objectName: "tempoField"
        width: bar.fieldWidth
        anchors.verticalCenter: parent.verticalCenter
        onValueDown: { bar.opts.tempoDown(); value = bar.opts.tempoText(); bar.tempoChanged() }
        onValueUp: { bar.opts.tempoUp(); value = bar.opts.tempoText(); bar.tempoChanged() }
    }

    OptionField {
        id: keyField
        objectName: "keyField"
        width: bar.fieldWidth
        anchors.verticalCenter: parent.verticalCenter
        onValueDown: { bar.opts.toneDown(); value = bar.opts.toneText(); bar.keyChanged() }
        onValueUp: { bar.opts.toneUp(); value = bar.opts.toneText(); bar.keyChanged() }
    }

    OptionField {
        id: melodyField
        objectName: "melodyField"
        width: bar.fieldWidth
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.songType === MEDIA_TYPE_MIDI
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
