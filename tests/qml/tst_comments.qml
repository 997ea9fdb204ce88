import QtQuick 2.4
import QtTest 1.1
import VynManager 1.0
import "../../qml/VynManager"

// Song comments: the editor, a comment edited on a search row reaching the
// reserve rows of the same song, and the comments store behind them (the
// program's own, on the test's storage folder).
Item {
    id: top
    width: 1100
    height: 600

    ColorTheme { id: colorTheme }
    HintPopup { id: hintPopup }
    Component { id: customComboBoxStyle; CustomComboBoxStyle {} }
    Component { id: editorComponent; Comment { width: 400 } }

    Queue {
        id: queue
        width: parent.width
    }

    FilterSimple {
        id: filter
        anchors.top: queue.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        onCommentChanged: queue.commentChanged(songNumber, value)
    }

    TestCase {
        name: "Comments"
        when: windowShown

        function test_storedCommentRoundTrip_data() {
            return [
                { tag: "text", num: 31001, text: "duet with Anna" },
                { tag: "empty text", num: 31002, text: "" },
                { tag: "quotes and semicolons", num: 31003, text: "it's \"fast\"; key -1" }
            ]
        }

        function test_storedCommentRoundTrip(data) {
            compare(commentsStore.comment(data.num), "")
            commentsStore.setComment(data.num, "first")
            commentsStore.setComment(data.num, data.text)
            compare(commentsStore.comment(data.num), data.text)
        }

        function test_importReplacesAnEditedComment() {
            commentsStore.setComment(12345, "edited")
            // The import hands the numbers over as decimal texts.
            compare(commentsStore.importComments({ "12345": "imported" }), 1)
            compare(commentsStore.comment(12345), "imported")
        }

        function test_editor_data() {
            return [
                { tag: "return", accept: function(editor) { keyClick(Qt.Key_Return) }, signals: ["changed"] },
                { tag: "ok button", accept: function(editor) { mouseClick(findChild(editor, "okButton")) },
                  signals: ["changed"] },
                { tag: "escape", accept: function(editor) { keyClick(Qt.Key_Escape) }, signals: [] },
                { tag: "cancel button", accept: function(editor) { mouseClick(findChild(editor, "cancelButton")) },
                  signals: [] }
            ]
        }

        function test_editor(data) {
            var editor = createTemporaryObject(editorComponent, top, { "y": 500 })
            var values = []
            editor.inputTextChanged.connect(function(value) { values.push(value) })
            verify(!editor.isOpen())
            editor.open("old")
            verify(editor.isOpen())
            var field = findChild(editor, "commentField")
            compare(field.text, "old")
            tryVerify(function() { return field.activeFocus })
            keyClick(Qt.Key_X)
            waitForRendering(editor)
            data.accept(editor)
            verify(!editor.isOpen())
            compare(values, data.signals.length > 0 ? ["oldx"] : [])
        }

        // The first two songs the search shows are queued as first,
        // second, first.
        function test_editedCommentReachesTheReserveRows() {
            verify(device.reset())
            karctrl.songSearch.search("", SearchFlag.All)
            var first = fullModel.getItem(0, "num")
            var second = fullModel.getItem(1, "num")
            commentsStore.setComment(first, "")
            commentsStore.setComment(second, "")
            karctrl.queue.add(first, 0, 0, 0, 0)
            karctrl.queue.add(second, 0, 0, 0, 0)
            karctrl.queue.add(first, 0, 0, 0, 0)
            tryCompare(queueModel, "count", 3, 10000)
            filter.list.forceLayout()
            queue.list.forceLayout()
            filter.list.currentIndex = 0
            var searchRow = filter.list.currentItem
            searchRow.editComment()
            var editor = findChild(searchRow, "commentEditor")
            verify(editor.isOpen())
            var edited = []
            filter.commentChanged.connect(function(num, value) { edited.push(num + ":" + value) })
            editor.inputTextChanged("sing it low")
            compare(edited, [first + ":sing it low"])
            compare(commentsStore.comment(first), "sing it low")
            compare(findChild(searchRow, "commentText").text, "sing it low")
            compare(findChild(queue.list.itemAtIndex(0), "commentText").text, "sing it low")
            compare(findChild(queue.list.itemAtIndex(1), "commentText").text, "")
            compare(findChild(queue.list.itemAtIndex(2), "commentText").text, "sing it low")
            commentsStore.setComment(first, "")
            verify(device.reset())
        }
    }
}
