/* The control stream: writing messages, collecting one handshake reply, and
 * the line reader that cuts notifications out of the byte stream.
 *
 * Lines end with CR LF.  A read may end anywhere, even between the CR and
 * the LF, so the bytes after the last line end are kept as the partial line
 * and joined to the next read.  The partial line has a hard limit: a device
 * that never ends its line would otherwise make it grow without bound. */
#include "vynapi_internal.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

typedef struct write_req {
    uv_write_t req;
    vyn__write_cb completion;
    char data[];
} write_req;

static int stream_usable(const vyn_client *c)
{
    return c->stream && !uv_is_closing((uv_handle_t *)&c->stream->tcp);
}

static int is_current_stream(const vyn_client *c, const uv_stream_t *stream)
{
    return stream_usable(c) && stream == (uv_stream_t *)&c->stream->tcp;
}

static void on_written(uv_write_t *req, int status)
{
    write_req *w = (write_req *)req;
    vyn_client *c = VYN__CLIENT_OF(req->handle);
    /* Completions of a replaced stream, or arriving after the handshake was
     * abandoned, must not drive the handshake any further. */
    if (w->completion && status != UV_ECANCELED && is_current_stream(c, req->handle) &&
        vyn__is_api_started(c))
        w->completion(c, status);
    free(w);
}

int vyn__send_request(vyn_client *c, const char *text, vyn__write_cb completion)
{
    assert(text && "vynapi/vynapi");
    if (!c)
        return VYN_ERR_NO_CLIENT;
    if (!stream_usable(c))
        return VYN_ERR_NO_STREAM;
    size_t len = strlen(text);
    write_req *w = malloc(sizeof *w + len);
    if (!w)
        return VYN_ERR_NO_MEMORY;
    memcpy(w->data, text, len);
    w->completion = completion;
    uv_buf_t buf = uv_buf_init(w->data, (unsigned)len);
    int r = uv_write(&w->req, (uv_stream_t *)&c->stream->tcp, &buf, 1, on_written);
    if (r < 0)
        free(w);
    return r;
}

int vyn__send_msg(vyn_client *c, const char *text)
{
    return vyn__send_request(c, text, NULL);
}

void vyn__stop_reading(vyn_client *c)
{
    c->reply_cb = NULL;
    if (stream_usable(c))
        uv_read_stop((uv_stream_t *)&c->stream->tcp);
}

static int start_reading(vyn_client *c, uv_read_cb cb)
{
    if (!stream_usable(c))
        return VYN_ERR_NO_STREAM;
    uv_stream_t *s = (uv_stream_t *)&c->stream->tcp;
    uv_read_stop(s);
    return uv_read_start(s, vyn__custom_alloc, cb);
}

/* ------------------------------------------------------------------------ */
/* Handshake replies */

static void finish_reply(vyn_client *c, int status, const char *reply)
{
    vyn__reply_cb cb = c->reply_cb;
    vyn__stop_reading(c);
    if (cb)
        cb(c, status, reply);
}

static const char *find_line_end(const char *data, size_t len)
{
    for (size_t i = 1; i < len; ++i)
        if (data[i] == '\n' && data[i - 1] == '\r')
            return data + i - 1;
    return NULL;
}

/* A reply may come in several reads; it is complete at its CR LF.  Bytes
 * after the CR LF are not part of any reply and are dropped. */
static void on_reply_read(uv_stream_t *stream, ssize_t nread, const uv_buf_t *buf)
{
    vyn_client *c = VYN__CLIENT_OF(stream);
    if (!is_current_stream(c, stream) || !c->reply_cb) {
        free(buf->base);
        return;
    }
    if (nread < 0) {
        free(buf->base);
        finish_reply(c, (int)nread, NULL);
        return;
    }
    size_t n = (size_t)nread;
    if (n)
        vyn__arm_silence_deadline(c);
    size_t room = VYN_REPLY_MAX - c->reply_len;
    size_t take = n < room ? n : room;
    if (take)
        memcpy(c->reply + c->reply_len, buf->base, take);
    free(buf->base);
    /* Search from one byte back: the CR may have ended the previous read. */
    size_t from = c->reply_len ? c->reply_len - 1 : 0;
    c->reply_len += take;
    const char *end = find_line_end(c->reply + from, c->reply_len - from);
    if (end) {
        c->reply[end - c->reply] = '\0';
        finish_reply(c, 0, c->reply);
    } else if (n > take) {
        finish_reply(c, UV_ENOBUFS, NULL);
    }
}

int vyn__read_reply(vyn_client *c, vyn__reply_cb cb)
{
    assert(cb && "vynapi/vynapi");
    c->reply_len = 0;
    c->reply_cb = cb;
    vyn__arm_silence_deadline(c);
    int r = start_reading(c, on_reply_read);
    if (r < 0)
        c->reply_cb = NULL;
    return r;
}

/* ------------------------------------------------------------------------ */
/* Notification lines */

void vyn__reset_partial_line(vyn_client *c)
{
    free(c->partial);
    c->partial = NULL;
    c->partial_len = 0;
    c->partial_cap = 0;
}

static int append_partial(vyn_client *c, const char *data, size_t n)
{
    if (n > VYN_LINE_MAX - c->partial_len) {
        vyn__reset_partial_line(c);
        return VYN_ERR_CONNECTION;
    }
    size_t need = c->partial_len + n;
    if (need > c->partial_cap) {
        size_t cap = c->partial_cap ? c->partial_cap : 256;
        while (cap < need)
            cap *= 2;
        char *grown = realloc(c->partial, cap);
        if (!grown) {
            vyn__reset_partial_line(c);
            return VYN_ERR_CONNECTION;
        }
        c->partial = grown;
        c->partial_cap = cap;
    }
    if (n)
        memcpy(c->partial + c->partial_len, data, n);
    c->partial_len += n;
    return 0;
}

int vyn__process_received(vyn_client *c, const char *data, size_t len)
{
    assert((data || !len) && "vynapi/vynapi");
    size_t start = 0;
    for (size_t i = 0; i < len; ++i) {
        if (data[i] != '\n')
            continue;
        int joined = start == 0 && c->partial_len > 0;
        int cr_before =
            i > start ? data[i - 1] == '\r' : (joined && c->partial[c->partial_len - 1] == '\r');
        if (!cr_before)
            continue;
        if (joined) {
            if (append_partial(c, data, i) < 0)
                return VYN_ERR_CONNECTION;
            /* The line is the partial line without its CR. */
            size_t line_len = c->partial_len - 1;
            c->partial_len = 0;
            vyn__process_message(c, c->partial, line_len);
        } else {
            vyn__process_message(c, data + start, i - 1 - start);
        }
        start = i + 1;
    }
    if (start < len && append_partial(c, data + start, len - start) < 0)
        return VYN_ERR_CONNECTION;
    return 0;
}

static void on_message_read(uv_stream_t *stream, ssize_t nread, const uv_buf_t *buf)
{
    vyn_client *c = VYN__CLIENT_OF(stream);
    if (!is_current_stream(c, stream) || c->state != VYN_STATE_ONLINE) {
        free(buf->base);
        return;
    }
    if (nread < 0) {
        free(buf->base);
        vyn__state_error(c, VYN_ERR_CONNECTION);
        return;
    }
    c->last_message_time = vyn__now(c);
    int r = vyn__process_received(c, buf->base, (size_t)nread);
    free(buf->base);
    if (r < 0)
        vyn__state_error(c, VYN_ERR_CONNECTION);
}

int vyn__start_line_reader(vyn_client *c)
{
    return start_reading(c, on_message_read);
}
