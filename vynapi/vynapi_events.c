/* Event records and the event queue.
 *
 * Every event is one allocation: the fixed record, followed by whatever
 * variable part its type needs (numbers, queue entries, texts), so
 * that the user releases it with a single free whatever its type.  The
 * queue is a singly linked list appended by walking from the head; it only
 * ever holds the handful of events of one pump tick. */
#include "vynapi_internal.h"

#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static vyn_event *event_alloc(int type, size_t extra)
{
    /* Catch size_t overflow of the trailing part. */
    if (extra > SIZE_MAX - sizeof(vyn_event))
        return NULL;
    vyn_event *e = calloc(1, sizeof(vyn_event) + extra);
    if (!e)
        return NULL;
    e->type = type;
    e->next = NULL;
    return e;
}

vyn_event *vyn_event_new(int type)
{
    return event_alloc(type, 0);
}

vyn_event *vyn_queue_event_new(int count)
{
    assert(count >= 0 && "vynapi/vynapi");
    if ((size_t)count > SIZE_MAX / sizeof(vyn_song_params_t))
        return NULL;
    vyn_event *e = event_alloc(VYN_EVENT_QUEUE, (size_t)count * sizeof(vyn_song_params_t));
    if (!e)
        return NULL;
    e->data.queue.count = count;
    e->data.queue.entries = count ? (vyn_song_params_t *)(e + 1) : NULL;
    return e;
}

vyn_event *vyn_toplist_event_new(int count)
{
    assert(count >= 0 && "vynapi/vynapi");
    if ((size_t)count > SIZE_MAX / sizeof(int32_t))
        return NULL;
    vyn_event *e = event_alloc(VYN_EVENT_TOPLIST, (size_t)count * sizeof(int32_t));
    if (!e)
        return NULL;
    e->data.list.count = count;
    e->data.list.numbers = count ? (int32_t *)(e + 1) : NULL;
    return e;
}

vyn_event *vyn_device_list_event_new(int count)
{
    assert(count >= 0 && "vynapi/vynapi");
    if ((size_t)count > SIZE_MAX / sizeof(vyn_device_t))
        return NULL;
    vyn_event *e = event_alloc(VYN_EVENT_DEVICES, (size_t)count * sizeof(vyn_device_t));
    if (!e)
        return NULL;
    e->data.device_list.count = count;
    e->data.device_list.devices = count ? (vyn_device_t *)(e + 1) : NULL;
    return e;
}

vyn_event *vyn_player_state_long_event_new(int running, int number, const char *title,
                                           size_t title_len, const char *artist, size_t artist_len)
{
    assert((title || !title_len) && "vynapi/vynapi");
    assert((artist || !artist_len) && "vynapi/vynapi");
    if (title_len > SIZE_MAX / 2 - 1 || artist_len > SIZE_MAX / 2 - 1)
        return NULL;
    vyn_event *e = event_alloc(VYN_EVENT_PLAYER_STATE_LONG, title_len + 1 + artist_len + 1);
    if (!e)
        return NULL;
    char *text = (char *)(e + 1);
    e->data.player_long.running = running;
    e->data.player_long.number = number;
    e->data.player_long.title = text;
    if (title_len)
        memcpy(text, title, title_len);
    text[title_len] = '\0';
    text += title_len + 1;
    e->data.player_long.artist = text;
    if (artist_len)
        memcpy(text, artist, artist_len);
    text[artist_len] = '\0';
    return e;
}

void vyn_event_delete(vyn_event *e)
{
    free(e);
}

int vyn_event_free(vyn_event **p)
{
    assert(p && "vynapi/vynapi");
    if (*p) {
        vyn_event_delete(*p);
        *p = NULL;
    }
    return 0;
}

void vyn__add_to_event_list(vyn_client *c, vyn_event *event)
{
    assert(c && event && "vynapi/vynapi");
    event->next = NULL;
    vyn_event **link = &c->queue;
    while (*link)
        link = &(*link)->next;
    *link = event;
}

/* Ordinary events that cannot be allocated are dropped: the user learns the
 * same facts from the next notification or from vyn_state. */
void vyn__queue_simple_event(vyn_client *c, int type)
{
    vyn_event *e = vyn_event_new(type);
    if (e)
        vyn__add_to_event_list(c, e);
}

void vyn__queue_error_event(vyn_client *c, int code)
{
    vyn_event *e = vyn_event_new(VYN_EVENT_ERROR);
    if (!e)
        return;
    e->data.error = code;
    vyn__add_to_event_list(c, e);
}

void vyn__discard_event_list(vyn_client *c)
{
    while (c->queue) {
        vyn_event *e = c->queue;
        c->queue = e->next;
        vyn_event_delete(e);
    }
}
