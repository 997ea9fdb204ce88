import QtQuick 2.4

// A song item with the stepping rules of the real one and plain texts.
QtObject {
    property int num: 0
    property int songType: 2
    property int key: 0
    property int tempo: 0
    property int melody: 0
    property int lineCount: 0
    readonly property int value: (tempo & 0xFF) | ((key & 0xFF) << 8) | ((melody & 0xFF) << 16)

    function clamp(v, low, high) { return Math.max(low, Math.min(high, v)) }
    function resetValue() { key = 0; tempo = 0; melody = 0; lineCount = 0 }
    function tempoUp() { tempo = clamp(tempo + 1, -7, 7) }
    function tempoDown() { tempo = clamp(tempo - 1, -7, 7) }
    function toneUp() { key = clamp(key + 1, -6, 6) }
    function toneDown() { key = clamp(key - 1, -6, 6) }
    function melodyUp() { melody = clamp(melody + 1, 0, 3) }
    function melodyDown() { melody = clamp(melody - 1, 0, 3) }
    function nextLineCountValue() { lineCount = clamp(lineCount + 2, 0, 4) }
    function prevLineCountValue() { lineCount = clamp(lineCount - 2, 0, 4) }
    function showLineCountParameter() {
        return (num >= 78000 && num <= 99999) || (num >= 11000 && num <= 11699)
    }
    function tempoText() { return "tempo " + tempo }
    function toneText() { return "key " + key }
    function melodyText() { return "melody " + melody }
    function lineCountText() { return lineCount === 0 ? "Default" : lineCount + " lines" }
}
