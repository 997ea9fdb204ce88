import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3

// The look of every combo box.  The stock style offers no colours for the
// drop-down list, so the list's own style (the combo box's menu style) is
// replaced too: same background, border and selection as the field.
ComboBoxStyle {
    id: comboStyle

    font.pointSize: 10
    textColor: colorTheme.item.textColor
    selectedTextColor: colorTheme.item.redTextColor
    selectionColor: colorTheme.item.selectionColor
    padding.right: 24

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 26
        color: colorTheme.item.listViewBgColor
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? colorTheme.item.focusColor
                                          : colorTheme.item.inputControlBorderColor

        Item {
            width: 20
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right

            Image {
                anchors.centerIn: parent
                source: "images/combobox_arrow.png"
                opacity: colorTheme.dark ? 0.8 : 1
            }
        }
    }

    label: Text {
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: control.currentText
        color: colorTheme.item.textColor
        font.pointSize: 10
    }

    __dropDownStyle: MenuStyle {
        font.pointSize: 10
        __maxPopupHeight: 600
        __menuItemType: "comboboxitem"

        frame: Rectangle {
            color: colorTheme.item.listViewBgColor
            border.width: 1
            border.color: colorTheme.item.inputControlBorderColor
        }

        itemDelegate.background: Rectangle {
            color: styleData.selected ? colorTheme.item.selectionColor : "transparent"
        }

        itemDelegate.label: Text {
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            text: styleData.text
            color: styleData.selected ? colorTheme.item.redTextColor : colorTheme.item.textColor
            font.pointSize: 10
        }
    }
}
