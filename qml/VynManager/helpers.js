.pragma library

// Pixel and time helpers shared by the views.  Stateless: every input is an
// argument, so the functions can be used from any component and tested alone.

// Rounds to the nearest integer, halves upward (2.5 -> 3, -2.5 -> -2).
function roundHalfUp(value) {
    return Math.floor(value + 0.5)
}

// A pixel size for the current scaling factor.
function scalePixels(scalingFactor, pixels) {
    return roundHalfUp(scalingFactor * pixels)
}

// The pixel height of a font point size at the given logical dpi.
function scaleFont(dpi, pointSize) {
    return roundHalfUp(pointSize * dpi / 72)
}

function clamp(value, low, high) {
    return Math.max(Math.min(value, high), low)
}

function twoDigits(n) {
    return (n < 10 ? "0" : "") + n
}

// "mm:ss" of a number of seconds; whole hours are dropped, as on a clock
// face that only shows minutes and seconds.
function minutesSeconds(seconds) {
    var s = Math.max(0, Math.floor(seconds))
    return twoDigits(Math.floor(s / 60) % 60) + ":" + twoDigits(s % 60)
}

// "hh:mm:ss" of a number of seconds read as a time of day from midnight.
// Computed directly rather than through Date, so no time zone can shift it.
function timeOfDay(seconds) {
    var s = Math.max(0, Math.floor(seconds))
    return twoDigits(Math.floor(s / 3600) % 24) + ":" + twoDigits(Math.floor(s / 60) % 60)
            + ":" + twoDigits(s % 60)
}

// A stored switch read back from the settings store: real booleans, and the
// texts "true" and "false"; anything else gives the fallback.
function toBool(value, fallback) {
    if (value === true || value === "true")
        return true
    if (value === false || value === "false")
        return false
    return fallback
}

// A key or tempo step as the window shows a change: "+2", "−1" (a true
// minus sign, as wide as the plus) or "0".
function signedStep(value) {
    if (value > 0)
        return "+" + value
    if (value < 0)
        return "\u2212" + (-value)
    return "0"
}

// The local path of a file URL from a file dialog, for messages; any other
// text comes back as it is.
function localPath(url) {
    var text = String(url)
    if (text.indexOf("file://") !== 0)
        return text
    try {
        return decodeURIComponent(text.substring(7))
    } catch (e) {
        return text.substring(7) // a lone "%" in a name the URL left as it is
    }
}
