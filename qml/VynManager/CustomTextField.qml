import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3

// A screen reader names the field by its placeholder unless the field
// names itself; the text typed is read as its value.
TextField {
    font.pointSize: 10
    Accessible.name: placeholderText
    style: TextFieldStyle {
        textColor: colorTheme.item.textColor
        background: Rectangle {
            color: colorTheme.item.listViewBgColor
            border.width: control.activeFocus ? 2 : 1
            border.color: control.activeFocus ? colorTheme.item.focusColor
                                              : colorTheme.item.inputControlBorderColor
        }
    }
}
