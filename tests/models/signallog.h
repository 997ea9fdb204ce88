/*
 * Turns a model's reset, row insertion, row removal and data-change signals into short words
 * appended to one list, so a test can compare the whole sequence a change produced.
 */
#ifndef SIGNALLOG_H
#define SIGNALLOG_H

#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>

// Model signals in the order they came, as short words, so that a test can
// compare a whole sequence ("reset", "insert 0-2", "change 1-1 roles").
class SignalLog : public QObject
{
public:
    // Each connection uses this log as its context, so it ends when the log is destroyed, and a
    // log made after setup records only the signals that follow.
    explicit SignalLog(QAbstractItemModel *model)
    {
        connect(model, &QAbstractItemModel::modelReset, this, [this] { words << "reset"; });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    words << QStringLiteral("insert %1-%2").arg(first).arg(last);
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    words << QStringLiteral("remove %1-%2").arg(first).arg(last);
                });
        // The " roles" suffix appears only when the signal names roles, so "change 1-1" means row
        // 1 with no roles listed, which in Qt means any role may have changed.
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to, const QVector<int> &roles) {
                    words << QStringLiteral("change %1-%2%3")
                                 .arg(from.row())
                                 .arg(to.row())
                                 .arg(roles.isEmpty() ? QString() : QStringLiteral(" roles"));
                });
    }
    QStringList words;
};

#endif // SIGNALLOG_H
