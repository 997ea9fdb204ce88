import QtQuick 2.4
import QtTest 1.1
import VynManager 1.0
import SceneTest 1.0
import "../../qml/VynManager"

// The player panel: song title, progress, the play button's meaning,
// blinking while paused, and songs dropped to be played at once.  The
// panel's texts are checked on a player status of the test's own, fed
// with the reports' values by hand (the device's own state reports would
// overwrite them on the shared one); its buttons and drops act on the real
// playback part, and the device's lines and reports are checked.
Item {
    id: top
    width: 1200
    height: 200

    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }

    PlayerStatus { id: fedStatus }
    readonly property QtObject status: fedStatus

    Player {
        id: player
        playback: QtObject { property QtObject status: fedStatus }
    }

    Player {
        id: livePlayer
        y: player.height
    }

    // A song row being dragged, as the lists offer it.
    Item {
        id: dragged
        width: 10
        height: 10
        property var dragData: ({})
        Drag.keys: ["opts"]
    }

    TestCase {
        name: "Player"
        when: windowShown

        function findButton(name) {
            var button = findChild(player, name)
            verify(button !== null, name)
            return button
        }

        function init() {
            top.status.setConnected(true)
            top.status.setQueueLength(0)
            top.status.setPlayerState(KarPlayback.Idle)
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
            top.status.setPosition(10, 100)
            top.status.setPosition(data.pos, data.duration)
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
            top.status.setSong(12345, data.artist, data.title)
            compare(player.titleText, data.text)
        }

        function findLiveButton(name) {
            var button = findChild(livePlayer, name)
            verify(button !== null, name)
            return button
        }

        function test_dynamicButtonFollowsTheReserveList() {
            var button = findButton("playButton")
            compare(top.status.playAction, PlayerStatus.PlayLast)
            compare(player.playHint, "Play last")
            verify(button.source.indexOf("images/play") === 0)
            top.status.setQueueLength(2)
            compare(top.status.playAction, PlayerStatus.PlayQueued)
            compare(player.playHint, "Play reserved")
        }

        function test_playingAndPausedToggleThroughPause() {
            var button = findButton("playButton")
            top.status.setPlayerState(KarPlayback.Playing)
            compare(top.status.playAction, PlayerStatus.Pause)
            compare(player.playHint, "Pause")
            verify(button.source.indexOf("images/pause") === 0)
            top.status.setPlayerState(KarPlayback.Paused)
            compare(top.status.playAction, PlayerStatus.Resume)
            compare(player.playHint, "Continue")
            verify(button.source.indexOf("images/play") === 0)
        }

        // The real panel's play button through a whole turn: the queued
        // song is played, paused and resumed, each as the device reports.
        function test_playButtonActsOnTheDevice() {
            verify(device.reset())
            var status = karctrl.playback.status
            var button = findLiveButton("playButton")
            compare(status.playAction, PlayerStatus.PlayLast)
            compare(livePlayer.playHint, "Play last")
            karctrl.queue.add(device.songs[3], 0, 0, 0, 0)
            karctrl.queue.add(device.songs[4], 0, 0, 0, 0)
            tryCompare(status, "playAction", PlayerStatus.PlayQueued, 10000)
            compare(livePlayer.playHint, "Play reserved")

            var mark = device.mark()
            button.activate()
            verify(device.waitForLine("player-play", mark))
            tryCompare(status, "playAction", PlayerStatus.Pause, 10000)
            compare(livePlayer.playHint, "Pause")
            verify(button.source.indexOf("images/pause") === 0)
            verify(livePlayer.titleText.length > 0)

            mark = device.mark()
            button.activate()
            tryCompare(status, "playAction", PlayerStatus.Resume, 10000)
            compare(livePlayer.playHint, "Continue")
            verify(livePlayer.blinking)
            button.activate()
            tryCompare(status, "playAction", PlayerStatus.Pause, 10000)
            compare(device.sentSince(mark), ["player-pause", "player-pause"])

            // Stopped with nothing queued: the button asks the device to
            // play its last song.
            verify(device.reset())
            tryCompare(status, "playAction", PlayerStatus.PlayLast, 10000)
            mark = device.mark()
            button.activate()
            compare(device.sentSince(mark), ["player-play"])
            verify(device.reset())
        }

        function test_idleClearsTheSong() {
            top.status.setSong(1, "Choir", "Kalinka")
            top.status.setPosition(20, 100)
            top.status.setOptions("Am (+1)", "120", "Loud", 0)
            compare(player.keyText, "Am (+1)")
            compare(player.tempoText, "120")
            compare(player.melodyText, "Loud")
            top.status.setPlayerState(KarPlayback.Paused)
            verify(player.blinking)
            top.status.setPlayerState(KarPlayback.Idle)
            compare(player.titleText, "")
            verify(!player.progressVisible)
            compare(player.keyText, "Key")
            compare(player.tempoText, "Tempo")
            compare(player.melodyText, "Melody")
            verify(!player.blinking)
            compare(player.titleColor, colorTheme.item.textColor)
        }

        function test_blinkingAlternatesWhilePaused() {
            top.status.setSong(1, "Choir", "Kalinka")
            top.status.setPlayerState(KarPlayback.Paused)
            compare(player.blinkTick, 0)
            compare(player.titleColor, colorTheme.item.textColor)
            tryCompare(player, "blinkTick", 1, 2000)
            compare(player.titleColor, colorTheme.item.redTextColor)
            tryCompare(player, "blinkTick", 2, 2000)
            compare(player.titleColor, colorTheme.item.textColor)
            top.status.setPlayerState(KarPlayback.Playing)
            verify(!player.blinking)
            compare(player.titleColor, colorTheme.item.textColor)
        }

        function test_droppedSongIsPlayedAtOnce_data() {
            return [
                { tag: "without a line count", lineCount: undefined, lines: "_" },
                { tag: "four lines", lineCount: 4, lines: "lines:4" }
            ]
        }

        // Dropped on the real panel: the device plays the song at once.
        function test_droppedSongIsPlayedAtOnce(data) {
            verify(device.reset())
            var num = device.songs[5]
            dragged.dragData = { "opts": { "num": num, "key": 1, "tempo": -1, "melody": 2,
                                           "lineCount": data.lineCount } }
            var mark = device.mark()
            var p = livePlayer.mapToItem(top, livePlayer.width / 2, livePlayer.height / 2)
            dragged.x = p.x
            dragged.y = p.y
            dragged.Drag.active = true
            dragged.Drag.drop()
            dragged.Drag.active = false
            compare(device.sentSince(mark), ["player-play " + num + " 1 -1 2 " + data.lines + " "])
            tryCompare(karctrl.playback, "playerState", KarPlayback.Playing, 10000)
            compare(karctrl.playback.status.songNumber, num)
            verify(device.reset())
        }
    }
}
