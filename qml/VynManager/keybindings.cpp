// The one table of the window's keyboard shortcuts.  The scene's Shortcut
// items take their sequences from here by name, so the help overlay, the
// README and the keys that act cannot drift apart.
#include "keybindings.h"

#include <QCoreApplication>
#include <iterator>

namespace {

// The name that sequences() and keys() look a binding up by. It is compared exactly and
// case-sensitively against the whole string, so "Help" finds nothing.
struct Binding {
    const char* id;
    // This is a translation source text, not shown as it stands: data() and markdownTable() pass
    // it through translated() each time they read it.
    const char* group;
    // Portable sequences separated by "|"; the first is the one read out.
    const char* sequences;
    // This is also a source text of the context "KeyBindings". It is what both DescriptionRole and
    // DisplayRole return once translated.
    const char* description;
};

// Groups and descriptions are translated in the context "KeyBindings".
// Keys that a list or a field handles itself (Up, Down, Enter in a list)
// are listed for the reader; their sequences are what the list reacts to.
const Binding Table[] = {
    {"help", QT_TRANSLATE_NOOP("KeyBindings", "Window"), "F1|?",
     QT_TRANSLATE_NOOP("KeyBindings", "Show or hide this list of keys")},
    {"sections", QT_TRANSLATE_NOOP("KeyBindings", "Window"), "Tab|Shift+Tab",
     QT_TRANSLATE_NOOP("KeyBindings", "Go to the next or previous control")},
    {"queueSection", QT_TRANSLATE_NOOP("KeyBindings", "Window"), "Alt+1",
     QT_TRANSLATE_NOOP("KeyBindings", "Go to the queue")},
    {"resultsSection", QT_TRANSLATE_NOOP("KeyBindings", "Window"), "Alt+2",
     QT_TRANSLATE_NOOP("KeyBindings", "Go to the search results")},
    {"blacklistSection", QT_TRANSLATE_NOOP("KeyBindings", "Window"), "Alt+3",
     QT_TRANSLATE_NOOP("KeyBindings", "Go to the black list")},
    {"topSongsSection", QT_TRANSLATE_NOOP("KeyBindings", "Window"), "Alt+4",
     QT_TRANSLATE_NOOP("KeyBindings", "Go to the top songs")},
    {"favouritesSection", QT_TRANSLATE_NOOP("KeyBindings", "Window"), "Alt+5",
     QT_TRANSLATE_NOOP("KeyBindings", "Go to the favourites")},
    {"backgroundSection", QT_TRANSLATE_NOOP("KeyBindings", "Window"), "Alt+6",
     QT_TRANSLATE_NOOP("KeyBindings", "Go to the background audio")},
    {"toggleSection", QT_TRANSLATE_NOOP("KeyBindings", "Window"), "Space|Return",
     QT_TRANSLATE_NOOP("KeyBindings",
                       "On a section title: open or close the section; on a button: press it")},
    {"focusSearch", QT_TRANSLATE_NOOP("KeyBindings", "Search"), "Ctrl+F|/",
     QT_TRANSLATE_NOOP("KeyBindings", "Go to the search field")},
    {"clearSearch", QT_TRANSLATE_NOOP("KeyBindings", "Search"), "Esc",
     QT_TRANSLATE_NOOP("KeyBindings", "Clear the search field")},
    {"enterResults", QT_TRANSLATE_NOOP("KeyBindings", "Search"), "Down",
     QT_TRANSLATE_NOOP("KeyBindings", "From the search field: go to the results")},
    {"moveRow", QT_TRANSLATE_NOOP("KeyBindings", "Lists"), "Up|Down|PgUp|PgDown|Home|End",
     QT_TRANSLATE_NOOP("KeyBindings", "Move through the list")},
    {"queueRow", QT_TRANSLATE_NOOP("KeyBindings", "Lists"), "Return|Enter",
     QT_TRANSLATE_NOOP("KeyBindings",
                       "Search results: queue the song with its options; queue: play the song")},
    {"playRow", QT_TRANSLATE_NOOP("KeyBindings", "Lists"), "Ctrl+Return|Ctrl+Enter",
     QT_TRANSLATE_NOOP("KeyBindings", "Play the song at once")},
    {"editOptions", QT_TRANSLATE_NOOP("KeyBindings", "Lists"), "Tab",
     QT_TRANSLATE_NOOP(
         "KeyBindings",
         "From a row: its key, tempo, melody and line fields (Left and Right change a value)")},
    {"removeRow", QT_TRANSLATE_NOOP("KeyBindings", "Queue"), "Del",
     QT_TRANSLATE_NOOP("KeyBindings", "Remove the song from the queue")},
    {"moveUp", QT_TRANSLATE_NOOP("KeyBindings", "Queue"), "Alt+Up",
     QT_TRANSLATE_NOOP("KeyBindings", "Move the song one place up")},
    {"moveDown", QT_TRANSLATE_NOOP("KeyBindings", "Queue"), "Alt+Down",
     QT_TRANSLATE_NOOP("KeyBindings", "Move the song one place down")},
    {"undo", QT_TRANSLATE_NOOP("KeyBindings", "Queue"), "Ctrl+Z",
     QT_TRANSLATE_NOOP("KeyBindings", "Undo the last change of the queue")},
    {"redo", QT_TRANSLATE_NOOP("KeyBindings", "Queue"), "Ctrl+Shift+Z|Ctrl+Y",
     QT_TRANSLATE_NOOP("KeyBindings", "Redo it")},
    {"pause", QT_TRANSLATE_NOOP("KeyBindings", "Player"), "Space|Media Play",
     QT_TRANSLATE_NOOP("KeyBindings", "Pause or resume (play when nothing plays)")},
    {"next", QT_TRANSLATE_NOOP("KeyBindings", "Player"), "Ctrl+N|Media Next",
     QT_TRANSLATE_NOOP("KeyBindings", "Play the next song of the queue")},
    {"stop", QT_TRANSLATE_NOOP("KeyBindings", "Player"), "Ctrl+.|Media Stop",
     QT_TRANSLATE_NOOP("KeyBindings", "Stop")},
};

// The model's row count and the upper bound that data() checks row numbers against.
constexpr int TableSize = int(std::size(Table));

// A linear scan in table order where the first match wins. If an id appeared twice, the later row
// would still be listed by the model but never reached by sequences() or keys(). Returns null for
// an unknown id, and both callers turn that into an empty result.
const Binding* find(const QString& id)
{
    for (const Binding& b : Table) {
        if (id == QLatin1String(b.id))
            return &b;
    }
    return nullptr;
}

QStringList split(const Binding& b)
{
    // Splitting keeps the written order, so element 0 is the sequence read out first. For example
    // "Ctrl+Shift+Z|Ctrl+Y" gives ["Ctrl+Shift+Z", "Ctrl+Y"]. Because "|" is the separator, a
    // sequence containing "|" cannot be written in the table.
    return QString::fromLatin1(b.sequences).split(QLatin1Char('|'));
}

QString translated(const char* text)
{
    // The context must be the same one the table's QT_TRANSLATE_NOOP marks use. When no
    // translation is found, Qt returns the source text, so an untranslated build shows the
    // English.
    return QCoreApplication::translate("KeyBindings", text);
}

} // namespace

KeyBindings::KeyBindings(QObject* parent)
    : QAbstractListModel(parent)
{ }

int KeyBindings::rowCount(const QModelIndex& parent) const
{
    // The model is a flat list: a valid parent has no children.
    return parent.isValid() ? 0 : TableSize;
}

QVariant KeyBindings::data(const QModelIndex& index, int role) const
{
    // Rejects indexes from another model or a stale row before the table is indexed.
    if (!index.isValid() || index.row() < 0 || index.row() >= TableSize)
        return QVariant();
    const Binding& b = Table[index.row()];
    switch (role) {
    case IdRole:
        return QString::fromLatin1(b.id);
    case GroupRole:
        return translated(b.group);
    case KeysRole:
        // Gives the same text as keys(): "Ctrl+F|/" becomes "Ctrl+F, /".
        return split(b).join(QStringLiteral(", "));
    // Falls through, so a view that only asks for the display role shows the translated
    // description.
    case Qt::DisplayRole:
    case DescriptionRole:
        return translated(b.description);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> KeyBindings::roleNames() const
{
    // The names QML delegates read. The id role is published as "bindingId", and delegates must
    // use that name.
    return {{IdRole, "bindingId"},
            {GroupRole, "group"},
            {KeysRole, "keys"},
            {DescriptionRole, "description"}};
}

QStringList KeyBindings::sequences(const QString& id) const
{
    const Binding* b = find(id);
    // An unknown name yields an empty list, so a Shortcut bound to it reacts to no key.
    return b ? split(*b) : QStringList();
}

QString KeyBindings::keys(const QString& id) const
{
    const Binding* b = find(id);
    return b ? split(*b).join(QStringLiteral(", ")) : QString();
}

QString KeyBindings::markdownTable() const
{
    // The header row plus the separator row that Markdown needs before any data row.
    QString out = QStringLiteral("| Keys | Where | What they do |\n|---|---|---|\n");
    for (const Binding& b : Table) {
        QStringList keys = split(b);
        // Each key is wrapped in backticks so it renders as code: "Ctrl+F|/" becomes "`Ctrl+F`,
        // `/`".
        for (QString& k : keys)
            k = QLatin1Char('`') + k + QLatin1Char('`');
        // One row per binding in table order. Group and description are translated at call time,
        // so the table follows whichever translator is installed when this runs.
        out += QStringLiteral("| %1 | %2 | %3 |\n")
                   .arg(keys.join(QStringLiteral(", ")), translated(b.group),
                        translated(b.description));
    }
    return out;
}
