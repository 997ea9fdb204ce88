import QtQuick 2.4

// The settings store as the scene sees it, held in memory.
QtObject {
    property var store: ({})

    function value(name, defaultValue) {
        return store.hasOwnProperty(name) ? store[name] : defaultValue
    }

    function setValue(name, value) {
        store[name] = value
    }
}
