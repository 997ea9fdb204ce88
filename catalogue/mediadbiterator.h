#ifndef MEDIADBITERATOR_H
#define MEDIADBITERATOR_H

#include "catalogueapi.h"

#include <cstddef>
#include <iterator>

// Walks the songs of a catalogue handle in position (number) order.
//
// Two iterators are equal when they stand on the same position of the same
// handle, which for positions inside the catalogue is the same as standing on
// the same record.  Comparing positions instead of records matters for the
// end iterator: its position is the song count, where there is no record to
// look at.  Only positions below the song count may be dereferenced.
struct vyn_media_db_iterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = vyn_song_info_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const vyn_song_info_t *;
    using reference = const vyn_song_info_t &;

    vyn_media_db_iterator(vyn_media_db_t *handle, std::size_t position)
        : m_handle(handle)
        , m_position(position)
    { }

    // The record, or null for a slot the catalogue could not fill.
    pointer get() const { return vyn_song_info_by_index(m_handle, m_position); }
    reference operator*() const { return *get(); }
    pointer operator->() const { return get(); }

    vyn_media_db_iterator &operator++()
    {
        ++m_position;
        return *this;
    }

    vyn_media_db_iterator operator++(int)
    {
        vyn_media_db_iterator before = *this;
        ++m_position;
        return before;
    }

    friend bool operator==(const vyn_media_db_iterator &a, const vyn_media_db_iterator &b)
    {
        return a.m_handle == b.m_handle && a.m_position == b.m_position;
    }

    friend bool operator!=(const vyn_media_db_iterator &a, const vyn_media_db_iterator &b)
    {
        return !(a == b);
    }

private:
    vyn_media_db_t *m_handle;
    std::size_t m_position;
};

// The first song of a handle, and the position just past its last one.
inline vyn_media_db_iterator vyn_media_db_begin(vyn_media_db_t *handle)
{
    return vyn_media_db_iterator(handle, 0);
}

inline vyn_media_db_iterator vyn_media_db_end(vyn_media_db_t *handle)
{
    return vyn_media_db_iterator(handle, vyn_song_info_count(handle));
}

#endif // MEDIADBITERATOR_H
