#ifndef FAKEGUESTBACKEND_H
#define FAKEGUESTBACKEND_H

// A backend over a handful of songs: searches by substring of title or
// artist, and keeps the queue and every reserve call for the test to
// look at.
#include "guestbackend.h"

#include <QVector>

// One reserve call as the backend received it.
struct Reserved {
    int number = 0;
    int key = 0;
    QString singer;
    bool operator==(const Reserved& other) const
    {
        return number == other.number && key == other.key && singer == other.singer;
    }
};

class FakeGuestBackend : public GuestBackend
{
public:
    FakeGuestBackend()
    {
        m_songs = {{101, QStringLiteral("Yesterday"), QStringLiteral("The Beatles"), 125, {}},
                   {102, QStringLiteral("Let It Be"), QStringLiteral("The Beatles"), 243, {}},
                   {103, QStringLiteral("Kalinka"), QStringLiteral("Folk"), 180, {}},
                   {104, QStringLiteral("<b>Bold</b>"), QStringLiteral("Tags & Co"), 60, {}}};
        for (int n = 0; n < 120; ++n)
            m_songs.append(
                {1000 + n, QStringLiteral("Love song %1").arg(n), QStringLiteral("Crooner"), 200, {}});
    }

    bool ready() const override { return isReady; }
    GuestSearchPage search(const QString& text, int offset, int limit) override
    {
        GuestSearchPage page;
        for (const GuestSong& song : m_songs) {
            if (!song.title.contains(text, Qt::CaseInsensitive) &&
                !song.artist.contains(text, Qt::CaseInsensitive))
                continue;
            if (page.total >= offset && page.rows.size() < limit)
                page.rows.append(song);
            ++page.total;
        }
        return page;
    }
    std::optional<GuestSong> song(int number) override
    {
        for (const GuestSong& song : m_songs) {
            if (song.number == number)
                return song;
        }
        return std::nullopt;
    }
    bool canQueue() const override { return takesSongs; }
    void queueSong(int number, int key, const QString& singer) override
    {
        reserved.append({number, key, singer});
    }
    QVector<GuestSong> queue() override
    {
        ++queueCalls;
        return onList;
    }

    // What the device reports back: the list as it now is, with the singer
    // the program knows for each row (none when `singers` is shorter).
    void setQueue(const QVector<int>& numbers, const QVector<QString>& singers = {})
    {
        onList.clear();
        int wait = 0;
        for (int i = 0; i < numbers.size(); ++i) {
            onList.append(*song(numbers.at(i)));
            onList.last().singer = singers.value(i);
            // The program's waits, told here as plain sums of the songs before.
            onList.last().wait = wait;
            wait += onList.last().duration;
        }
        queueChanged();
    }
    // The device starts or stops taking list changes.
    void setTakesSongs(bool on)
    {
        takesSongs = on;
        queueChanged();
    }

    bool isReady = true;
    bool takesSongs = true;
    QVector<Reserved> reserved;
    QVector<GuestSong> onList;
    int queueCalls = 0;

private:
    QVector<GuestSong> m_songs;
};

#endif // FAKEGUESTBACKEND_H
