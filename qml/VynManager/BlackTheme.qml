import QtQuick 2.4

ThemeColors {
    bgColor: "#2D2D30"
    listViewBgColor: "#1E1E1E"
    borderColor: "#252526"
    buttonTextColor: "lightsteelblue"
    textColor: "#7F7F7F"
    redTextColor: "#E85A5F"
    inactiveColor: "#545454"
    selectionColor: "#264F78"
    focusColor: "#4FB3FF"
    inputControlBorderColor: "#434346"
    inputControlBgHighligtСolor: "#282828"
}
