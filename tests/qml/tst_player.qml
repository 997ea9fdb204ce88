import QtQuick 2.4
import QtTest 1.1
import VynManager 1.0
import "standins"
import "../../qml/VynManager"

// The player panel: song title, progress, the play button's meaning,
// blinking while paused, and songs dropped to be played at once.
Item {
    id: top
    width: 1200
    height: 200

    RecordingKarCtrl { id: karctrl }
    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }

    Player {
        id: player
    }

    TestCase {
        name: "Player"
        when: windowShown

        function init() {
            karctrl.clearCalls()
            karctrl.reserveRows = 0
            karctrl.playerState = KarPlayback.Idle
            player.onPlayerStateChanged(KarPlayback.Idle)
        }

        function test_updatePosition_data() {
            return [
                { tag: "no duration", pos: 30, duration: 0, visible: false, elapsed: "",
                  remaining: "", value: 0 },
                { tag: "negative duration", pos: 30, duration: -5, visible: false, elapsed: "",
                  remaining: "", value: 0 },
                { tag: "middle", pos: 65, duration: 200, visible: true, elapsed: "01:05",
                  remaining: "02:15", value: 65 },
                { tag: "start", pos: 0, duration: 1, visible: true, elapsed: "00:00",
                  remaining: "00:01", value: 0 },
                { tag: "past the end", pos: 250, duration: 200, visible: true, elapsed: "04:10",
                  remaining: "00:00", value: 200 }
            ]
        }

        function test_updatePosition(data) {
            player.updatePosition(10, 100)
            player.updatePosition(data.pos, data.duration)
            compare(player.progressVisible, data.visible)
            compare(player.elapsedText, data.elapsed)
            compare(player.remainingText, data.remaining)
            compare(player.progressValue, data.value)
        }

        function test_changeSong_data() {
            return [
                { tag: "both", title: "Kalinka", artist: "Choir", text: "Kalinka - Choir" },
                { tag: "no artist", title: "Kalinka", artist: "", text: "Kalinka" },
                { tag: "no title", title: "", artist: "Choir", text: "Choir" },
                { tag: "nothing", title: "", artist: "", text: "" }
            ]
        }

        function test_changeSong(data) {
            player.changeSong(12345, data.artist, data.title)
            compare(player.titleText, data.text)
        }

        function test_dynamicButtonFollowsTheReserveList() {
            karctrl.reserveRows = 0
            player.updateDynamicButton()
            compare(player.action, "playlast")
            compare(player.playHint, "Play last")
            player.dynamic()
            karctrl.reserveRows = 2
            player.updateDynamicButton()
            compare(player.action, "playreserv")
            compare(player.playHint, "Play reserved")
            player.dynamic()
            compare(karctrl.calls, ["playLast()", "next()"])
        }

        function test_playingAndPausedToggleThroughPause() {
            player.onPlayerStateChanged(KarPlayback.Playing)
            compare(player.action, "pause")
            compare(player.playHint, "Pause")
            verify(!player.playImage)
            player.dynamic()
            player.onPlayerStateChanged(KarPlayback.Paused)
            compare(player.action, "resume")
            compare(player.playHint, "Continue")
            verify(player.playImage)
            player.dynamic()
            compare(karctrl.calls, ["pause()", "pause()"])
        }

        function test_idleClearsTheSong() {
            player.changeSong(1, "Choir", "Kalinka")
            player.updatePosition(20, 100)
            player.updateOptions({ "melodyText": "Loud", "toneText": "Am (+1)", "tempoText": "120" })
            compare(player.keyText, "Am (+1)")
            compare(player.tempoText, "120")
            compare(player.melodyText, "Loud")
            player.onPlayerStateChanged(KarPlayback.Paused)
            verify(player.blinking)
            player.onPlayerStateChanged(KarPlayback.Idle)
            compare(player.titleText, "")
            verify(!player.progressVisible)
            compare(player.keyText, "Key")
            compare(player.tempoText, "Tempo")
            compare(player.melodyText, "Melody")
            verify(!player.blinking)
            compare(player.titleColor, colorTheme.item.textColor)
        }

        function test_blinkingAlternatesWhilePaused() {
            player.changeSong(1, "Choir", "Kalinka")
            player.blinkTick = 0
            player.onPlayerStateChanged(KarPlayback.Paused)
            tryCompare(player, "blinkTick", 1, 2000)
            compare(player.titleColor, colorTheme.item.redTextColor)
            tryCompare(player, "blinkTick", 2, 2000)
            compare(player.titleColor, colorTheme.item.textColor)
            player.onPlayerStateChanged(KarPlayback.Playing)
            verify(!player.blinking)
            compare(player.titleColor, colorTheme.item.textColor)
        }

        function test_droppedSongStopsThePlayingOne() {
            karctrl.playerState = KarPlayback.Playing
            player.playDropped(777, 1, -1, 2, 4)
            compare(karctrl.calls, ["stop()", "play(777,1,-1,2,4)"])
        }

        function test_droppedSongPlaysWhenIdle() {
            karctrl.playerState = KarPlayback.Paused
            player.playDropped(777, 0, 0, 0, 0)
            compare(karctrl.calls, ["play(777,0,0,0,0)"])
        }
    }
}
