#ifndef ABSTRACTSONGMODEL_H
#define ABSTRACTSONGMODEL_H

#include "catalogueapi.h"

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>

#include <vector>

class MediaDB;

// The common base of every song list: the role names the scene binds to, the
// values of a song record for each role, and a few services for the scene and
// the controller.  Subclasses hold the rows.
//
// Rows keep pointers to catalogue records.  The model follows the catalogue:
// when MediaDB releases a handle every row is pointed at its placeholder, and
// when a catalogue is opened every row fetches its song again by number.
// Should MediaDB go first, the model empties itself and takes no more rows.
class AbstractSongModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool capitalizedArtists READ capitalizedArtists WRITE setCapitalizedArtists)

public:
    enum Roles {
        NumRole = Qt::UserRole + 1,
        TypeRole,
        TitleRole,
        ArtistRole,
        DateRole,
        VoiceRole,
        KeyRole,
        TempoRole,
        BvocalRole,
        GenreRole,
        DurationRole,
        OptsRole,
    };

    AbstractSongModel(QObject *parent, MediaDB *mediaDB);

    virtual void clear() = 0;
    virtual QVariant dataForRow(int role, int row) const;
    virtual const vyn_song_info_t *songForRow(int row) const = 0;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const;
    bool capitalizedArtists() const { return m_capitalizedArtists; }
    Q_INVOKABLE QVariant getItem(int rowIndex, const QString &role) const;
    virtual std::vector<int> songNumbers() const;
    MediaDB *mediaDB() const { return m_mediaDB; }

public slots:
    void setCapitalizedArtists(bool value);

signals:
    void countChanged();

protected:
    // Points every row at the record MediaDB now gives for its number and
    // tells the views.  Called when a catalogue closes (opened false) and when
    // one has opened (opened true), whose ranks may order the rows anew.
    virtual void refreshSongs(bool opened) = 0;
    // Row changes that the views must hear of for every row at once.
    void emitAllRowsChanged();

private:
    MediaDB *m_mediaDB;
    bool m_capitalizedArtists = false;
    QHash<int, QByteArray> m_roleNames;
};

#endif // ABSTRACTSONGMODEL_H
