#ifndef SONGMODELITEM_H
#define SONGMODELITEM_H

#include "linecountoption.h"
#include "queueentry.h"

#include <QObject>
#include <QString>

#include "catalogueapi.h"

// One song as the user is about to play or queue it: the catalogue record and
// the four choices the scene can step through before the song goes to the
// device (key shift, tempo step, melody level, lyrics line count).
//
// The record belongs to the catalogue handle that produced it.  An item keeps
// its song number apart from the record so that whoever owns the item can
// point it at a fresh record (setSong) when the catalogue closes or reopens.
class SongModelItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int num READ num)
    Q_PROPERTY(int tempo READ tempo)
    Q_PROPERTY(int key READ key)
    Q_PROPERTY(int melody READ melody WRITE setMelody)
    Q_PROPERTY(int lineCount READ lineCount WRITE setLineCount)
    Q_PROPERTY(uint value READ value WRITE setValue NOTIFY valueChanged)

public:
    SongModelItem(const vyn_song_info_t *song, int key, int tempo, int melody,
                  LineCountOption lineCountOption);
    SongModelItem(const vyn_song_info_t *song, uint optionWord, LineCountOption lineCountOption);
    // A new object with the same record and choices, without connections.
    SongModelItem(const SongModelItem &other);
    SongModelItem &operator=(const SongModelItem &) = delete;

    const vyn_song_info_t *song() const { return m_song; }
    // Points the item at another record of the same song number, for instance
    // the same song in a reopened catalogue.  The choices stay.
    void setSong(const vyn_song_info_t *song);

    int num() const { return m_num; }
    int key() const { return m_key; }
    int tempo() const { return m_tempo; }
    int melody() const { return m_melody; }
    int lineCount() const;
    LineCountOption lineCountOption() const { return m_lineCount; }
    uint value() const;
    int duration() const;

public slots:
    void setValue(uint opt);
    void resetValue();
    void tempoUp();
    void tempoDown();
    void toneUp();
    void toneDown();
    void melodyUp();
    void melodyDown();
    void nextLineCountValue();
    void prevLineCountValue();
    void setMelody(int melody);
    void setLineCount(int lineCount);

    bool showLineCountParameter() const;
    QString toneText() const;
    QString tempoText() const;
    QString melodyText() const;
    QString typeText() const;
    QString lineCountText() const;

signals:
    void valueChanged();

private:
    void stepLineCount(int step);

    const vyn_song_info_t *m_song;
    int m_key;
    int m_tempo;
    int m_melody;
    LineCountOption m_lineCount;
    int m_num;
};

// A row is unchanged when the device's entry asks for the same song with the
// same choices; the queue model skips such rows.
bool operator==(const SongModelItem &item, const QueueEntry &entry);
bool operator!=(const SongModelItem &item, const QueueEntry &entry);

#endif // SONGMODELITEM_H
