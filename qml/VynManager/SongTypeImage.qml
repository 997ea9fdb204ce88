import QtQuick 2.4
import VynManager 1.0

// The type of a song as an icon: LIVE recording, MIDI, or lossless LIVE.
// Other combinations have no icon.
Image {
    property int songType: MediaType.Live

    source: songType === 1 ? "images/icon_mp3.png"
          : songType === 2 ? "images/icon_midi.png"
          : songType === 5 ? "images/icon_wav.png" : ""
    opacity: colorTheme.dark ? 0.8 : 1
}
