import QtQuick 2.4
import QtTest 1.1
import "standins"
import "../../qml/VynManager"
import "../../qml/VynManager/helpers.js" as Helpers

// Shared pieces of the scene: scaling and time helpers, the colour themes,
// the hint popup, image buttons and option fields.
Item {
    id: top
    width: 600
    height: 300

    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }

    ButtonImage {
        id: button
        x: 100
        y: 100
        source: "images/itemplay"
        text: "Play"
        hintText: "Play the song"
    }

    Component {
        id: buttonComponent
        ButtonImage {
            source: "images/itemadd"
            hintText: "Add"
        }
    }

    OptionField {
        id: field
        x: 100
        y: 200
        width: 126
        value: "Default"
    }

    SignalSpy { id: upSpy; target: field; signalName: "valueUp" }
    SignalSpy { id: downSpy; target: field; signalName: "valueDown" }
    SignalSpy { id: clickSpy; target: button; signalName: "clicked" }
    SignalSpy { id: doubleClickSpy; target: button; signalName: "doubleClicked" }

    TestCase {
        name: "Basics"
        when: windowShown

        function test_scaling_data() {
            return [
                { tag: "unscaled", factor: 1.0, px: 26, dpi: 96, pt: 9, spx: 26, spt: 12 },
                { tag: "half rounds up", factor: 1.5, px: 5, dpi: 72, pt: 10, spx: 8, spt: 10 },
                { tag: "below half rounds down", factor: 1.25, px: 10, dpi: 120, pt: 9, spx: 13,
                  spt: 15 },
                { tag: "large dpi", factor: 2, px: 56, dpi: 144, pt: 10, spx: 112, spt: 20 }
            ]
        }

        function test_scaling(data) {
            compare(Helpers.scalePixels(data.factor, data.px), data.spx)
            compare(Helpers.scaleFont(data.dpi, data.pt), data.spt)
        }

        function test_times_data() {
            return [
                { tag: "zero", seconds: 0, ms: "00:00", day: "00:00:00" },
                { tag: "200 s", seconds: 200, ms: "03:20", day: "00:03:20" },
                { tag: "hour dropped", seconds: 3725, ms: "02:05", day: "01:02:05" },
                { tag: "a day wraps", seconds: 86400 + 61, ms: "01:01", day: "00:01:01" },
                { tag: "negative", seconds: -5, ms: "00:00", day: "00:00:00" }
            ]
        }

        function test_times(data) {
            compare(Helpers.minutesSeconds(data.seconds), data.ms)
            compare(Helpers.timeOfDay(data.seconds), data.day)
        }

        function test_storedSwitch_data() {
            return [
                { tag: "true", value: true, fallback: false, result: true },
                { tag: "text false", value: "false", fallback: true, result: false },
                { tag: "missing", value: undefined, fallback: true, result: true },
                { tag: "garbage", value: "yes", fallback: false, result: false }
            ]
        }

        function test_storedSwitch(data) {
            compare(Helpers.toBool(data.value, data.fallback), data.result)
        }

        function test_theme_data() {
            return [
                { tag: "black", name: "black", loaded: "black", bg: "#2d2d30" },
                { tag: "white", name: "white", loaded: "white", bg: "#efeff0" },
                { tag: "unknown falls back to white", name: "dark", loaded: "white", bg: "#efeff0" },
                { tag: "names are case-sensitive", name: "Black", loaded: "white", bg: "#efeff0" },
                { tag: "empty", name: "", loaded: "white", bg: "#efeff0" }
            ]
        }

        function test_theme(data) {
            colorTheme.changeTheme(data.name === "white" ? "black" : "white")
            if (data.loaded === "white" && data.name !== "white")
                ignoreWarning(new RegExp("unknown theme passed:"))
            colorTheme.changeTheme(data.name)
            compare(colorTheme.currentThemeName, data.loaded)
            compare(String(colorTheme.item.bgColor), data.bg)
        }

        function test_themesHaveAllColours() {
            var names = ["bgColor", "listViewBgColor", "borderColor", "buttonTextColor", "textColor",
                         "redTextColor", "inactiveColor", "selectionColor",
                         "inputControlBorderColor", "inputControlBgHighlightColor"]
            var themes = { "white": ["#efeff0", "#f7f7f7", "#e0e0e0", "#434f55", "#4d4d4d",
                                     "#ea2026", "#b0b0b0", "#dedede", "#dbdbdb", "#fafafa"],
                           "black": ["#2d2d30", "#1e1e1e", "#252526", "#b0c4de", "#7f7f7f",
                                     "#e85a5f", "#545454", "#264f78", "#434346", "#282828"] }
            for (var theme in themes) {
                colorTheme.changeTheme(theme)
                for (var i = 0; i < names.length; ++i)
                    compare(String(colorTheme.item[names[i]]), themes[theme][i], theme + " " + names[i])
            }
            colorTheme.changeTheme("white")
        }

        function test_hintOnlyAfterRest() {
            hintPopup.close()
            tryCompare(hintPopup, "opacity", 0)
            mouseMove(button, 5, 5)
            wait(300)
            mouseMove(top, 5, 5) // left before 500 ms
            wait(400)
            compare(hintPopup.opacity, 0)

            mouseMove(button, 5, 5)
            tryCompare(hintPopup, "opacity", 1, 1500)
            compare(hintPopup.hintText, "Play the song")
            var p = button.mapToItem(null, 5, 5)
            compare(hintPopup.x, p.x + 10)
            compare(hintPopup.y, p.y)
            mouseMove(top, 5, 5)
            tryCompare(hintPopup, "opacity", 0, 1500)
        }

        function test_buttonGoneUnderThePointerDropsItsHint() {
            var other = buttonComponent.createObject(top, { "x": 300, "y": 40 })
            mouseMove(top, 280, 20)
            hintPopup.close()
            tryCompare(hintPopup, "opacity", 0)
            mouseMove(other, 5, 5)
            verify(other.hovered)
            verify(hintPopup.pending)
            other.destroy()
            wait(0)
            verify(!hintPopup.pending)
            wait(700)
            compare(hintPopup.opacity, 0)
        }

        function test_buttonStates() {
            mouseMove(top, 1, 1)
            verify(!button.hovered)
            compare(button.overlay, "")
            mouseMove(button, 5, 5)
            verify(button.hovered)
            compare(button.overlay, "hover")
            compare(button.textColor, colorTheme.item.redTextColor)
            mousePress(button, 5, 5)
            compare(button.overlay, "pressed")
            mouseRelease(button, 5, 5)
            compare(button.overlay, "")
            compare(button.textColor, colorTheme.item.redTextColor)
            mouseMove(top, 1, 1)
            verify(!button.hovered)
            compare(button.textColor, colorTheme.item.buttonTextColor)
            compare(button.normalSource, "images/itemplay_normal.png")
            compare(button.enterSource, "images/itemplay_hover.png")
            compare(button.pressedSource, "images/itemplay_pressed.png")
        }

        function test_doubleClicksCountOnTheTextOnly() {
            clickSpy.clear()
            doubleClickSpy.clear()
            mouseDoubleClickSequence(button, 5, 5)        // on the icon
            compare(doubleClickSpy.count, 0)
            mouseDoubleClickSequence(button, button.width - 3, 5) // on the text
            compare(doubleClickSpy.count, 1)
        }

        function test_optionFieldSteps() {
            upSpy.clear()
            downSpy.clear()
            mouseClick(field, 8, field.height / 2)
            mouseClick(field, field.width - 8, field.height / 2)
            mouseClick(field, field.width - 8, field.height / 2)
            compare(downSpy.count, 1)
            compare(upSpy.count, 2)
            // 1.8 times the pixel height of 9 pt at 96 dpi.
            compare(field.height, Math.round(1.8 * 12))
        }
    }
}
