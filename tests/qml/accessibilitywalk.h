#ifndef ACCESSIBILITYWALK_H
#define ACCESSIBILITYWALK_H

#include <QObject>
#include <QStringList>

class QQuickItem;

// What a screen reader would find wanting in a scene: walks the
// accessibility tree from an item (QAccessible's interfaces, children
// recursively) and the item tree beside it, and lists every shown control a
// person can act on that has no role or no name, including controls that are
// not in the accessibility tree at all (a clickable area whose item, and
// every item above it, is unknown to the accessibility layer).
class AccessibilityWalk : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // One line per fault: where it is and what is missing; empty when a
    // screen reader can name every control.
    Q_INVOKABLE QStringList problems(QQuickItem* root) const;
    // The names of the shown interfaces of a role ("Button", "ListItem"),
    // in tree order: what a reader would read out.
    Q_INVOKABLE QStringList names(QQuickItem* root, const QString& role) const;
};

#endif // ACCESSIBILITYWALK_H
