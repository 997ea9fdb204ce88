#ifndef KEYBINDINGS_H
#define KEYBINDINGS_H

#include <QAbstractListModel>
#include <QStringList>

// The window's keyboard shortcuts, defined once: the scene binds its
// shortcuts to the sequences named here, the help overlay lists the rows,
// and the README's table is written from them.  The keys are the same in
// every language; the group and the description are translated.
class KeyBindings : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        GroupRole,
        KeysRole,
        DescriptionRole
    };
    Q_ENUM(Role)

    explicit KeyBindings(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The portable key sequences of the binding named `id` ("Ctrl+F", "/"),
    // for a Shortcut's `sequences`; empty for an unknown name.
    Q_INVOKABLE QStringList sequences(const QString& id) const;
    // The keys of a binding as a person reads them ("Ctrl+F, /").
    Q_INVOKABLE QString keys(const QString& id) const;

    // The table as Markdown, in the language of the installed translator:
    // what the README shows.
    QString markdownTable() const;
};

#endif // KEYBINDINGS_H
