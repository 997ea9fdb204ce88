#include "accessibilitywalk.h"

#include <QAccessible>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Roles of things a person acts on: pressed, typed into, chosen, moved.
bool actionableRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::Grip:
        return true;
    default:
        return false;
    }
}

QString roleName(QAccessible::Role role)
{
    const QMetaEnum e = QMetaEnum::fromType<QAccessible::Role>();
    const char* key = e.valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(role);
}

// Where an item sits, by the object names (or types) of it and its parents.
QString path(const QQuickItem* item)
{
    QStringList parts;
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        const QString name = i->objectName();
        if (!name.isEmpty())
            parts.prepend(name);
        else if (parts.isEmpty())
            parts.prepend(QString::fromLatin1(i->metaObject()->className()));
    }
    return parts.join(QLatin1Char('/'));
}

bool shown(const QQuickItem* item)
{
    return item->isVisible() && item->opacity() > 0 && item->width() > 0 && item->height() > 0;
}

// The scroll bars of the stock scroll view are drawn by Qt Quick Controls
// and scroll what the list's keys reach as well.
bool insideScrollBar(const QQuickItem* item)
{
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        const QByteArray type = i->metaObject()->className();
        if (type.startsWith("ScrollBar_QMLTYPE"))
            return true;
    }
    return false;
}

// A clickable area: a mouse area that takes buttons.
bool clickable(const QQuickItem* item)
{
    if (!item->inherits("QQuickMouseArea") || !item->isEnabled())
        return false;
    return item->property("acceptedButtons").toInt() != Qt::NoButton;
}

void walkInterfaces(QAccessibleInterface* iface, QStringList* out, int depth)
{
    // Deep enough for any scene; a cycle would otherwise never end.
    if (!iface || depth > 200)
        return;
    const QAccessible::State state = iface->state();
    const QAccessible::Role role = iface->role();
    // The stock scroll bars carry no name of their own; the list they
    // scroll is named and moves with the keys.
    if (!state.invisible && role != QAccessible::ScrollBar) {
        const bool acts =
            actionableRole(role) ||
            (iface->actionInterface() && !iface->actionInterface()->actionNames().isEmpty());
        if (acts) {
            const QQuickItem* item = qobject_cast<QQuickItem*>(iface->object());
            const QString where = item ? path(item) : QStringLiteral("?");
            if (role == QAccessible::NoRole || role == QAccessible::Client)
                out->append(where + QStringLiteral(": no role"));
            else if (iface->text(QAccessible::Name).trimmed().isEmpty())
                out->append(where + QStringLiteral(": a ") + roleName(role) +
                            QStringLiteral(" without a name"));
        }
    }
    for (int i = 0; i < iface->childCount(); ++i)
        walkInterfaces(iface->child(i), out, depth + 1);
}

void walkItems(QQuickItem* item, QStringList* out)
{
    // A list's content item has no size of its own: only the hidden prune
    // the walk.
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (shown(item) && clickable(item) && !insideScrollBar(item)) {
        // The nearest item the accessibility layer knows answers for it.
        QAccessibleInterface* owner = nullptr;
        QQuickItem* ownerItem = nullptr;
        for (QQuickItem* i = item; i && !owner; i = i->parentItem()) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(i);
            if (iface && iface->role() != QAccessible::NoRole &&
                iface->role() != QAccessible::Client) {
                owner = iface;
                ownerItem = i;
            }
        }
        // A named container answers only for an area that covers it whole
        // (a backdrop that keeps clicks from what lies below); a click
        // target inside it must be a control of its own.
        const bool covers =
            ownerItem && item->mapRectToItem(ownerItem, QRectF(0, 0, item->width(), item->height()))
                             .contains(QRectF(0, 0, ownerItem->width(), ownerItem->height()));
        if (!owner)
            out->append(path(item) + QStringLiteral(": clickable, unknown to a screen reader"));
        else if (owner->text(QAccessible::Name).trimmed().isEmpty())
            out->append(path(item) + QStringLiteral(": clickable, in a ") +
                        roleName(owner->role()) + QStringLiteral(" without a name"));
        else if (!actionableRole(owner->role()) && !covers)
            out->append(path(item) + QStringLiteral(": clickable, inside a ") +
                        roleName(owner->role()) + QStringLiteral(" but no control of its own"));
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        walkItems(child, out);
}

void collectNames(QAccessibleInterface* iface, QAccessible::Role role, QStringList* out, int depth)
{
    if (!iface || depth > 200)
        return;
    if (!iface->state().invisible && iface->role() == role)
        out->append(iface->text(QAccessible::Name));
    for (int i = 0; i < iface->childCount(); ++i)
        collectNames(iface->child(i), role, out, depth + 1);
}

} // namespace

QStringList AccessibilityWalk::problems(QQuickItem* root) const
{
    QStringList out;
    if (!root)
        return {QStringLiteral("no scene")};
    // From the window, as a screen reader starts; a window holds the one
    // scene under test.
    walkInterfaces(root->window() ? QAccessible::queryAccessibleInterface(root->window())
                                  : QAccessible::queryAccessibleInterface(root),
                   &out, 0);
    walkItems(root, &out);
    out.removeDuplicates();
    return out;
}

QStringList AccessibilityWalk::names(QQuickItem* root, const QString& role) const
{
    QStringList out;
    const QMetaEnum e = QMetaEnum::fromType<QAccessible::Role>();
    bool ok = false;
    const int value = e.keyToValue(role.toLatin1().constData(), &ok);
    if (root && ok)
        collectNames(root->window() ? QAccessible::queryAccessibleInterface(root->window())
                                    : QAccessible::queryAccessibleInterface(root),
                     static_cast<QAccessible::Role>(value), &out, 0);
    return out;
}
