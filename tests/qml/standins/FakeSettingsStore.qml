import QtQuick 2.4

// The settings store as the scene sees it, held in memory: the calls by
// key, and the table's keys as properties.  Tests seed and read `store`,
// keyed by the INI keys; the properties follow it as the real store's do
// (stored value in the key's type, else the default).
QtObject {
    id: fake

    property var store: ({})

    // Scene name: [INI key, default] of the keys the scene reads as
    // properties.
    readonly property var table: ({
        "language": ["main/language", 96],
        "theme": ["main/theme", "white"],
        "reservSectionVisible": ["reserv/sectionVisible", true],
        "multicastSectionVisible": ["multicast/sectionVisible", true],
        "multicastRandom": ["multicast/random", false],
        "multicastVolume": ["multicast/volume", 50],
        "favouriteSectionVisible": ["favourite/sectionVisible", true],
        "songViewSortBy": ["songview/sortBy", 0],
        "blacklistSectionVisible": ["blacklist/sectionVisible", false],
        "blacklistSortBy": ["blacklist/sortBy", 0],
        "top100SectionVisible": ["top100/sectionVisible", true],
        "rightPanelWidth": ["rpanel/width", 290],
        "requestsSectionVisible": ["requests/sectionVisible", false],
        "queueRotation": ["queue/rotation", false],
        "queueLastSinger": ["queue/lastSinger", ""],
        "searchPopularity": ["search/popularity", true]
    })

    property var language
    property var theme
    property var reservSectionVisible
    property var multicastSectionVisible
    property var multicastRandom
    property var multicastVolume
    property var favouriteSectionVisible
    property var songViewSortBy
    property var blacklistSectionVisible
    property var blacklistSortBy
    property var top100SectionVisible
    property var rightPanelWidth
    property var requestsSectionVisible
    property var queueRotation
    property var queueLastSinger
    property var searchPopularity

    property bool loading: false

    function value(name, defaultValue) {
        return store.hasOwnProperty(name) ? store[name] : defaultValue
    }

    function setValue(name, value) {
        store[name] = value
    }

    function read(name) {
        var key = table[name][0]
        var fallback = table[name][1]
        if (!store.hasOwnProperty(key))
            return fallback
        var stored = store[key]
        if (typeof fallback === "boolean") {
            if (stored === true || stored === "true")
                return true
            return stored === false || stored === "false" ? false : fallback
        }
        if (typeof fallback === "number") {
            var number = parseInt(stored, 10)
            return isNaN(number) ? fallback : number
        }
        return String(stored)
    }

    function write(name) {
        if (!loading)
            store[table[name][0]] = fake[name]
    }

    onStoreChanged: {
        loading = true
        for (var name in table)
            fake[name] = read(name)
        loading = false
    }
    Component.onCompleted: storeChanged()

    onLanguageChanged: write("language")
    onThemeChanged: write("theme")
    onReservSectionVisibleChanged: write("reservSectionVisible")
    onMulticastSectionVisibleChanged: write("multicastSectionVisible")
    onMulticastRandomChanged: write("multicastRandom")
    onMulticastVolumeChanged: write("multicastVolume")
    onFavouriteSectionVisibleChanged: write("favouriteSectionVisible")
    onSongViewSortByChanged: write("songViewSortBy")
    onBlacklistSectionVisibleChanged: write("blacklistSectionVisible")
    onBlacklistSortByChanged: write("blacklistSortBy")
    onTop100SectionVisibleChanged: write("top100SectionVisible")
    onRightPanelWidthChanged: write("rightPanelWidth")
    onRequestsSectionVisibleChanged: write("requestsSectionVisible")
    onQueueRotationChanged: write("queueRotation")
    onQueueLastSingerChanged: write("queueLastSinger")
    onSearchPopularityChanged: write("searchPopularity")
}
