import QtQuick 2.4

// Holds the active colour theme as its item.  The white theme is there from
// the start, so every binding has colours before a theme is chosen.
Loader {
    id: loader

    // The theme asked for, "black" or "white"; the window binds it to the
    // stored theme, so that a new choice shows at once.
    property string themeName: "white"
    // Any other name falls back to white.
    readonly property string currentThemeName: knownTheme(themeName)

    function knownTheme(name) {
        if (name === "black" || name === "white")
            return name
        console.warn("unknown theme passed:", name)
        return "white"
    }

    function changeTheme(name) {
        themeName = name
    }

    readonly property bool dark: currentThemeName === "black"

    asynchronous: false
    source: dark ? "BlackTheme.qml" : "WhiteTheme.qml"
}
