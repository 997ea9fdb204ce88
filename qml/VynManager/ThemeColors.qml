import QtQuick 2.4

// The colours of a theme.  The views read them as colorTheme.item.<name>.
QtObject {
    property color bgColor
    property color listViewBgColor
    property color borderColor
    property color buttonTextColor
    property color textColor
    property color redTextColor
    property color inactiveColor
    property color selectionColor
    property color inputControlBorderColor
    // The frame around the control that has the keyboard focus.
    property color focusColor
    // The name carries a Cyrillic capital Es in place of the Latin C; it is
    // kept for anything that looks the colour up by that name.  The views
    // use the plain ASCII spelling below.
    property color inputControlBgHighligtСolor
    readonly property color inputControlBgHighlightColor: inputControlBgHighligtСolor
}
