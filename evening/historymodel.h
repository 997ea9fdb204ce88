#ifndef HISTORYMODEL_H
#define HISTORYMODEL_H

#include "historyentry.h"
#include "historyevenings.h"

#include <QAbstractListModel>
#include <QVariantMap>
#include <QVector>

class HistoryStore;

// The songs of one evening, for the history view's right-hand list.
class HistorySongModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        TimeRole = Qt::UserRole + 1, // "HH:mm", local
        NumberRole,
        TitleRole,
        ArtistRole,
        SingerRole,
        KeyRole,
        TempoRole,
        CompletedRole,
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setPlays(const QVector<HistoryEntry> &plays);
    void appendPlays(const QVector<HistoryEntry> &plays);
    void replacePlay(int row, const HistoryEntry &play);
    const QVector<HistoryEntry> &plays() const { return songs; }

private:
    QVector<HistoryEntry> songs;
};

// The evenings of the history, newest first, and the songs of the one the
// view has selected.  It reads the store once, and then follows the
// recorder row by row (connect its playAdded and playUpdated): a new play
// is inserted where it goes, a new evening as the first row, so that a view
// keeps its place while songs are added.  reload() reads the store afresh.
class HistoryModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(HistorySongModel *songs READ songs CONSTANT)
    Q_PROPERTY(int selectedEvening READ selectedEvening NOTIFY selectedEveningChanged)
public:
    enum Roles {
        DateRole = Qt::UserRole + 1, // the evening's first play, local, as a date-time
        TitleRole,                   // its first play's date and time as text
        SongCountRole,
        SingerCountRole,
    };

    explicit HistoryModel(HistoryStore *store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    HistorySongModel *songs() { return &songModel; }
    int selectedEvening() const { return selected; }

    Q_INVOKABLE void reload();
    // A play the recorder has just written.
    void addPlay(const HistoryEntry &play);
    // A play whose row the recorder has changed (its title, its end).
    void updatePlay(const HistoryEntry &play);
    Q_INVOKABLE void selectEvening(int row);
    // Writes the selected evening (row, or the whole history when row is
    // -1) to a CSV file; path may be a file URL from a dialog.  Returns an
    // empty text on success, else what went wrong, for the window to show.
    Q_INVOKABLE QString exportCsv(const QString &path, int row) const;
    // The key and tempo the singer used the last time they sang number, as
    // {"key": K, "tempo": T}; empty when they never did.
    Q_INVOKABLE QVariantMap lastParameters(const QString &singer, int number) const;

signals:
    void selectedEveningChanged();

private:
    QVector<HistoryEntry> eveningPlays(int row) const;

    HistoryStore *store;
    QVector<HistoryEntry> all;
    QVector<HistoryEvening> evenings; // newest first
    HistorySongModel songModel;
    int selected = -1;
};

#endif // HISTORYMODEL_H
