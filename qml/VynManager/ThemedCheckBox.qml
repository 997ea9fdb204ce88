import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3

// A check box whose label takes the theme's text colour: the system style
// draws it black, which cannot be read on the black theme.
CheckBox {
    id: box

    FocusFrame {}

    style: CheckBoxStyle {
        label: Text {
            textFormat: Text.PlainText
            text: control.text
            font.pointSize: 10
            color: control.enabled ? colorTheme.item.textColor : colorTheme.item.inactiveColor
        }
    }
}
