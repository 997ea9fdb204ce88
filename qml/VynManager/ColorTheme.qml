import QtQuick 2.4

// Holds the active colour theme as its item.  The white theme is there from
// the start, so every binding has colours before a theme is chosen.
Loader {
    id: loader

    property string currentThemeName: "white"

    // Loads "black" or "white"; any other name falls back to white.
    function changeTheme(name) {
        if (name !== "black" && name !== "white") {
            console.warn("unknown theme passed:", name)
            name = "white"
        }
        source = name === "black" ? "BlackTheme.qml" : "WhiteTheme.qml"
        currentThemeName = name
    }

    readonly property bool dark: currentThemeName === "black"

    asynchronous: false
    source: "WhiteTheme.qml"
}
