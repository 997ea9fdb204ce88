import QtQuick 2.4

ThemeColors {
    bgColor: "#EFEFF0"
    listViewBgColor: "#F7F7F7"
    borderColor: "#E0E0E0"
    buttonTextColor: "#434F55"
    textColor: "#4D4D4D"
    redTextColor: "#EA2026"
    inactiveColor: "#B0B0B0"
    selectionColor: "#DEDEDE"
    focusColor: "#1A6FD1"
    inputControlBorderColor: "#DBDBDB"
    inputControlBgHighligtСolor: "#FAFAFA"
}
