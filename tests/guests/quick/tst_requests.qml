import QtQuick 2.4
import QtTest 1.1
import "../../qml/standins"
import "../../../qml/VynManager"

// The Requests section: a guest's request is listed with the singer's name
// as typed, Accept sends the song with the guest's key through the program,
// Decline sends nothing, and a decided request has no buttons left; an
// accepted one says it waits for the device until the device lists it.
Item {
    id: top
    width: 390
    height: 600

    ColorTheme { id: colorTheme }
    Requests { id: section; width: 390; height: 600; sectionVisible: true }

    TestCase {
        name: "Requests"
        when: windowShown

        function rows() {
            var found = []
            var list = findChild(section, "requestList")
            for (var i = 0; i < list.contentItem.children.length; ++i) {
                var row = list.contentItem.children[i]
                if (row.objectName === "requestRow")
                    found.push(row)
            }
            found.sort(function(a, b) { return a.y - b.y })
            return found
        }

        function test_acceptAndDecline() {
            var first = fixture.addRequest(101, "<b>Anna</b>", -2)
            var second = fixture.addRequest(102, "Boris", 0)
            tryCompare(section, "pendingCount", 2)
            tryVerify(function() { return rows().length === 2 })
            var shown = rows()
            compare(shown[0].requestSinger, "<b>Anna</b>")
            // The name is drawn as text: no markup reaches the window.
            var accept = findChild(shown[0], "acceptRequest")
            var decline = findChild(shown[1], "declineRequest")
            verify(accept.visible)
            compare(fixture.reserved().length, 0)

            accept.clicked()
            compare(fixture.reserved(), [[101, -2]])
            tryCompare(accept, "visible", false)
            decline.clicked()
            compare(fixture.reserved(), [[101, -2]])
            compare(section.pendingCount, 0)
            compare(rows()[1].requestState, "declined")
            verify(first !== second)
        }

        function stateText(row) {
            var texts = []
            for (var i = 0; i < row.children.length; ++i) {
                var column = row.children[i]
                for (var j = 0; j < column.children.length; ++j) {
                    if (column.children[j].textFormat !== undefined)
                        texts.push(column.children[j].text)
                }
            }
            return texts[texts.length - 1]
        }

        function test_acceptedWaitsForTheDevice() {
            fixture.setDeviceTakes(false)
            var count = rows().length
            var id = fixture.addRequest(104, "Gleb", 1)
            tryVerify(function() { return rows().length === count + 1 })
            var row = rows()[rows().length - 1]
            var before = fixture.reserved().length
            findChild(row, "acceptRequest").clicked()
            compare(row.requestState, "waiting")
            verify(stateText(row).indexOf("waiting for the device") >= 0, stateText(row))
            compare(fixture.reserved().length, before)
            fixture.setDeviceTakes(true)
            compare(fixture.reserved().length, before + 1)
            compare(row.requestState, "waiting")
            fixture.showOnList(104, "Gleb")
            compare(row.requestState, "accepted")
            verify(stateText(row).indexOf("accepted") >= 0, stateText(row))
            verify(id > 0)
        }

        function test_singerIsPlainText() {
            var count = rows().length
            fixture.addRequest(103, "<i>Vera</i>", 0)
            tryVerify(function() { return rows().length === count + 1 })
            var shown = rows()
            var row = shown[shown.length - 1]
            var texts = []
            for (var i = 0; i < row.children.length; ++i) {
                var column = row.children[i]
                for (var j = 0; j < column.children.length; ++j) {
                    if (column.children[j].textFormat !== undefined)
                        texts.push(column.children[j])
                }
            }
            verify(texts.length > 0)
            compare(texts[0].textFormat, Text.PlainText)
            compare(texts[0].text, "<i>Vera</i>")
        }
    }
}
