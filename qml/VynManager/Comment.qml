import QtQuick 2.4

// A one-line editor for a song's comment.  Return or the OK button hands
// the text on; Escape or the cancel button just closes.
Item {
    id: editor

    property alias text: field.text

    signal inputTextChanged(string value)

    function open(comment) {
        field.text = comment
        visible = true
        field.forceActiveFocus()
        Qt.inputMethod.show()
    }

    function close() {
        field.focus = false
        visible = false
        Qt.inputMethod.hide()
    }

    function isOpen() {
        return visible
    }

    function accept() {
        var value = field.text
        close()
        inputTextChanged(value)
    }

    visible: false
    height: field.height

    CustomTextField {
        id: field
        objectName: "commentField"
        width: editor.width - 30
        anchors.verticalCenter: parent.verticalCenter
        Keys.onReturnPressed: editor.accept()
        Keys.onEnterPressed: editor.accept()
        Keys.onEscapePressed: editor.close()
    }

    ButtonImage {
        id: okButton
        objectName: "okButton"
        width: 14
        height: 14
        anchors.left: field.right
        anchors.leftMargin: 1
        anchors.verticalCenter: parent.verticalCenter
        normalSource: "images/comment_plus_normal.png"
        pressedSource: "images/comment_plus_pressed.png"
        enterSource: "images/comment_plus_hover.png"
        onClicked: editor.accept()
    }

    ButtonImage {
        objectName: "cancelButton"
        width: 14
        height: 14
        anchors.left: okButton.right
        anchors.leftMargin: 1
        anchors.verticalCenter: parent.verticalCenter
        normalSource: "images/comment_cancel_normal.png"
        pressedSource: "images/comment_cancel_pressed.png"
        enterSource: "images/comment_cancel_hover.png"
        onClicked: editor.close()
    }
}
