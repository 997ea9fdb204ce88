import QtQuick 2.4

// Stands in for the background audio server: commands are recorded as
// "name(arg,...)" (a started item as its file path), the reports are plain
// signals the tests emit, and buildFileList hands out `entries`.
QtObject {
    property var calls: []
    property var entries: []

    signal progress(real current, real total)
    signal finished()
    signal error(string message)

    function clearCalls() { calls = [] }
    function buildFileList(urls) { calls.push("buildFileList(" + urls.length + ")"); return entries }
    function start(item) { calls.push("start(" + item.filepath + ")") }
    function pause() { calls.push("pause()") }
    function resume() { calls.push("resume()") }
    function stop() { calls.push("stop()") }
    function setVolume(value) { calls.push("setVolume(" + value + ")") }
}
