import QtQuick 2.4
import "helpers.js" as Helpers

// Favourite songs of named singers.  For now the section shows its header
// over an empty body and holds no favourites.
Rectangle {
    id: favouriteSection

    readonly property int minimumHeight: header.minimizedSectionHeight
    readonly property int defaultSectionHeight: 300
    property alias sectionVisible: header.sectionVisible
    property bool selected: false
    property bool detailsMode: false
    property int userId: -1
    property string userName: ""

    signal rowPressed()

    function isFavourite(songnum) {
        return false
    }

    function toggle(num, opts) {
    }

    color: colorTheme.item.listViewBgColor
    clip: true

    Component.onCompleted: {
        sectionVisible = Helpers.toBool(karsettings.value("favourite/sectionVisible", true), true)
    }
    Component.onDestruction: karsettings.setValue("favourite/sectionVisible", sectionVisible)

    SectionHeader {
        id: header
        width: parent.width
        title: qsTr("Favourites")
    }
}
