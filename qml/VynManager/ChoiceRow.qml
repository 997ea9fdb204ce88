import QtQuick 2.4

// One of a few choices, side by side, the chosen one marked: the songbook's
// order and song types.  `choices` is a list of {value, text}.
Row {
    id: choiceRow

    property var choices: []
    property string value: ""

    spacing: -1 // neighbours share their border

    Repeater {
        model: choiceRow.choices

        Rectangle {
            readonly property bool chosen: modelData.value === choiceRow.value
            objectName: "choice_" + modelData.value
            // A radio button to the keyboard and a screen reader: Tab
            // stops on each, Space or Return chooses it.
            activeFocusOnTab: true
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.text
            Accessible.checkable: true
            Accessible.checked: chosen
            Accessible.onPressAction: choiceRow.value = modelData.value
            Keys.onSpacePressed: choiceRow.value = modelData.value
            Keys.onReturnPressed: choiceRow.value = modelData.value
            Keys.onEnterPressed: choiceRow.value = modelData.value
            width: Math.max(80, label.implicitWidth + 24)
            height: label.implicitHeight + 10
            color: chosen ? colorTheme.item.selectionColor
                          : mouseArea.containsMouse ? colorTheme.item.inputControlBgHighlightColor
                                                    : colorTheme.item.listViewBgColor
            border.width: 1
            border.color: colorTheme.item.inputControlBorderColor

            Text {
                id: label
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: modelData.text
                color: parent.chosen || mouseArea.containsMouse ? colorTheme.item.redTextColor
                                                                : colorTheme.item.textColor
                font.pointSize: 10
            }

            FocusFrame {}

            MouseArea {
                id: mouseArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: choiceRow.value = modelData.value
            }
        }
    }
}
