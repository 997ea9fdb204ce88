import QtQuick 2.4

// An icon with an optional text to its right.  The icon shows three images:
// normal, hover (laid over the normal one) and pressed.  Setting `source`
// to a base name fills all three from the "_normal", "_hover" and
// "_pressed" PNG files.
Item {
    id: button

    property string source: ""
    property string normalSource: ""
    property string enterSource: ""
    property string pressedSource: ""
    property alias text: label.text
    property alias font: label.font
    property string hintText: ""
    property bool hovered: false
    property int spacing: 11
    property alias textColor: label.color
    // Where room is short the text may be left out; the icon remains, and
    // a button without a hint of its own shows its text as the hint.
    property bool textShown: true
    // The width with the text in full, whether or not it is shown.
    readonly property real fullWidth: icon.width + (label.text.length > 0 ? spacing + label.implicitWidth : 0)

    readonly property bool hasText: label.text.length > 0 && textShown
    readonly property string shownHint: hintText.length > 0 || textShown ? hintText : label.text

    // What a screen reader calls the button: its hint, else its text.
    // Buttons with neither (a plain arrow) give one of their own.
    property string accessibleName: hintText.length > 0 ? hintText : label.text
    // Whether Tab stops here; buttons inside a field that takes the arrow
    // keys leave it to the field.
    property bool tabStop: true

    signal clicked(var mouse)
    signal doubleClicked(var mouse)

    // Which overlay image is shown over the normal one: "", "hover" or
    // "pressed".
    property string overlay: ""

    function showHint(mouse) {
        if (shownHint.length === 0 || typeof hintPopup === "undefined")
            return
        var p = mouseArea.mapToItem(null, mouse.x, mouse.y)
        hintPopup.show(p.x, p.y, shownHint)
    }

    function moveHint(mouse) {
        if (shownHint.length === 0 || typeof hintPopup === "undefined")
            return
        var p = mouseArea.mapToItem(null, mouse.x, mouse.y)
        hintPopup.setPosition(p.x, p.y)
    }

    // Space, Return and a screen reader's press act as a click at the
    // button's centre.
    function activate() {
        button.clicked({ "x": width / 2, "y": height / 2, "button": Qt.LeftButton,
                         "modifiers": Qt.NoModifier, "accepted": true })
    }

    function closeHint() {
        if (shownHint.length > 0 && typeof hintPopup !== "undefined")
            hintPopup.close()
    }

    // A button destroyed under the pointer (a row that goes away) gets no
    // exit event; its hint must not show up later on its own.
    Component.onDestruction: if (hovered) closeHint()

    onSourceChanged: {
        if (source.length === 0)
            return
        normalSource = source + "_normal.png"
        enterSource = source + "_hover.png"
        pressedSource = source + "_pressed.png"
    }

    activeFocusOnTab: tabStop && visible && enabled
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.focusable: tabStop
    Accessible.onPressAction: activate()
    Keys.onSpacePressed: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()

    implicitWidth: icon.width + (hasText ? spacing + label.implicitWidth : 0)
    implicitHeight: Math.max(icon.height, hasText ? label.implicitHeight : 0)
    width: implicitWidth
    height: implicitHeight

    Image {
        id: icon
        x: button.hasText ? 0 : Math.round((button.width - width) / 2)
        anchors.verticalCenter: parent.verticalCenter
        source: button.normalSource
    }

    Image {
        anchors.fill: icon
        visible: button.overlay.length > 0
        source: button.overlay === "pressed" ? button.pressedSource
                                             : button.overlay === "hover" ? button.enterSource : ""
    }

    // Given less than its full width, the button cuts its text short.
    Text {
        id: label
        textFormat: Text.PlainText
        anchors.left: icon.right
        anchors.leftMargin: button.spacing
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, button.width - icon.width - button.spacing)
        elide: Text.ElideRight
        visible: button.hasText
        color: colorTheme.item.buttonTextColor
        font.pointSize: 10
    }

    FocusFrame {}

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true

        onEntered: {
            button.overlay = "hover"
            label.color = colorTheme.item.redTextColor
            button.hovered = true
            button.showHint({ "x": mouseX, "y": mouseY })
        }
        onExited: {
            button.overlay = ""
            label.color = Qt.binding(function() { return colorTheme.item.buttonTextColor })
            button.closeHint()
            button.hovered = false
        }
        onPressed: {
            button.overlay = "pressed"
            label.color = colorTheme.item.redTextColor
            button.closeHint()
        }
        // The text stays red until the pointer leaves.
        onReleased: button.overlay = ""
        onPositionChanged: {
            if (button.hovered)
                button.moveHint(mouse)
        }
        onClicked: button.clicked(mouse)
        // Double clicks only count on the text, so that quick clicks on an
        // icon (stepping a value) stay single clicks.
        onDoubleClicked: {
            if (button.hasText && mouse.x >= label.x)
                button.doubleClicked(mouse)
            else
                button.clicked(mouse)
        }
    }
}
