/* The connection engine: a client's lifecycle, the error and online
 * transitions, keepalive, the silence watchdog and the event pull that turns
 * the client's private loop.
 *
 * The loop never runs on its own: every vyn_event_pull gives it exactly one
 * non-blocking turn, so all handlers of a client run inside the caller's
 * pull of that client, on the caller's thread.  Each client has a loop of
 * its own, so pulling one never runs another's handlers.  Discovery lives in vynapi_discovery.c, the
 * stream plumbing in vynapi_stream.c, the handshake and catalogue steps in
 * vynapi_sync.c and the notification parsers in vynapi_parse.c. */
#include "vynapi_internal.h"

#include <assert.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int vyn__set_clock(vyn_client *c, time_t (*now)(void))
{
    if (!c)
        return VYN_ERR_NO_CLIENT;
    c->clock = now;
    return 0;
}

int vyn__set_ports(vyn_client *c, int discovery_port, int control_port)
{
    if (!c)
        return VYN_ERR_NO_CLIENT;
    c->discovery_port = discovery_port ? discovery_port : VYN_DISCOVERY_PORT;
    c->control_port = control_port ? control_port : VYN_CONTROL_PORT;
    return 0;
}

int vyn__set_intervals(vyn_client *c, uint64_t discovery_ms, uint64_t keepalive_ms)
{
    if (!c)
        return VYN_ERR_NO_CLIENT;
    c->discovery_interval_ms = discovery_ms ? discovery_ms : VYN_DISCOVERY_INTERVAL_MS;
    c->keepalive_interval_ms = keepalive_ms ? keepalive_ms : VYN_KEEPALIVE_INTERVAL_MS;
    return 0;
}

int vyn__set_discovery_window(vyn_client *c, uint64_t ms)
{
    if (!c)
        return VYN_ERR_NO_CLIENT;
    c->discovery_window_ms = ms ? ms : VYN_DISCOVERY_WINDOW_MS;
    return 0;
}

int vyn__set_stage_deadline(vyn_client *c, uint64_t ms)
{
    if (!c)
        return VYN_ERR_NO_CLIENT;
    c->stage_deadline_ms = ms ? ms : VYN_STAGE_DEADLINE_MS;
    return 0;
}

int vyn__set_interface_source(vyn_client *c, vyn__interface_lister list,
                              vyn__interface_releaser release)
{
    if (!c)
        return VYN_ERR_NO_CLIENT;
    c->list_interfaces = list ? list : uv_interface_addresses;
    c->release_interfaces = release ? release : uv_free_interface_addresses;
    return 0;
}

int vyn__set_datagram_sender(vyn_client *c, vyn__datagram_sender sender)
{
    if (!c)
        return VYN_ERR_NO_CLIENT;
    c->send_datagram = sender;
    return 0;
}

time_t vyn__now(vyn_client *c)
{
    return c->clock ? c->clock() : time(NULL);
}

const char *vyn_strerror(int code)
{
    switch (code) {
#define VYN_STRERROR_ROW(name, value, text)                                                        \
    case (value):                                                                                  \
        return (text);
        VYN_ERRNO_MAP(VYN_STRERROR_ROW)
#undef VYN_STRERROR_ROW
    default:
        return NULL;
    }
}

void vyn__custom_alloc(uv_handle_t *handle, size_t suggested, uv_buf_t *buf)
{
    (void)handle;
    /* A NULL base makes the loop report UV_ENOBUFS to the read handler. */
    buf->base = malloc(suggested);
    buf->len = buf->base ? suggested : 0;
}

void vyn_log_write(int level, const void *tag, const char *format, ...)
{
    (void)level;
    (void)tag;
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
    fputc('\n', stderr);
}

static char *copy_text(const char *text)
{
    assert(text && "vynapi/vynapi");
    size_t n = strlen(text) + 1;
    char *copy = malloc(n);
    if (copy)
        memcpy(copy, text, n);
    return copy;
}

static void free_client(vyn_client *c)
{
    free(c->partial);
    free(c->host);
    free(c->client_name);
    free(c->db_path);
    free(c->db_crc_path);
    free(c->alt_path);
    free(c->alt_crc_path);
    free(c);
}

static vyn_client *new_client(const char *db_path, const char *db_crc_path, const char *alt_path,
                              const char *alt_crc_path, int *result)
{
    vyn_client *c = calloc(1, sizeof *c);
    *result = VYN_ERR_NO_MEMORY;
    if (!c)
        return NULL;
    c->db_path = copy_text(db_path);
    c->db_crc_path = copy_text(db_crc_path);
    c->alt_path = copy_text(alt_path);
    c->alt_crc_path = copy_text(alt_crc_path);
    if (!c->db_path || !c->db_crc_path || !c->alt_path || !c->alt_crc_path) {
        free_client(c);
        return NULL;
    }
    int r = uv_loop_init(&c->loop);
    if (r < 0) {
        free_client(c);
        *result = r;
        return NULL;
    }
    c->loop.data = c;
    uv_timer_init(&c->loop, &c->reconnect_timer);
    uv_timer_init(&c->loop, &c->keepalive_timer);
    uv_timer_init(&c->loop, &c->silence_timer);
    uv_timer_init(&c->loop, &c->window_timer);
    c->discovery_port = VYN_DISCOVERY_PORT;
    c->control_port = VYN_CONTROL_PORT;
    c->discovery_interval_ms = VYN_DISCOVERY_INTERVAL_MS;
    c->discovery_window_ms = VYN_DISCOVERY_WINDOW_MS;
    c->keepalive_interval_ms = VYN_KEEPALIVE_INTERVAL_MS;
    c->stage_deadline_ms = VYN_STAGE_DEADLINE_MS;
    c->list_interfaces = uv_interface_addresses;
    c->release_interfaces = uv_free_interface_addresses;
    c->state = VYN_STATE_OFFLINE;
    *result = 0;
    return c;
}

int vyn_api_init(vyn_client **out, const char *db_path, const char *db_crc_path,
                 const char *alt_path, const char *alt_crc_path)
{
    assert(db_path && db_crc_path && alt_path && alt_crc_path && "vynapi/vynapi");
    if (!out)
        return VYN_ERR_NO_CLIENT;
    int r;
    *out = new_client(db_path, db_crc_path, alt_path, alt_crc_path, &r);
    return r;
}

int vyn_api_init_v(vyn_client **out, const char *db_path, const char *db_crc_path,
                   const char *alt_path, const char *alt_crc_path, const vyn_fw_version_t *minimum)
{
    assert(minimum && "vynapi/vynapi");
    int r = vyn_api_init(out, db_path, db_crc_path, alt_path, alt_crc_path);
    if (r < 0)
        return r;
    (*out)->minimum = *minimum;
    (*out)->has_minimum = 1;
    return 0;
}

static void close_any_handle(uv_handle_t *handle, void *arg)
{
    (void)arg;
    if (!uv_is_closing(handle))
        uv_close(handle, NULL);
}

int vyn_api_free(vyn_client *c)
{
    if (!c)
        return VYN_ERR_NO_CLIENT;
    vyn_disconnect(c);
    uv_close((uv_handle_t *)&c->reconnect_timer, NULL);
    uv_close((uv_handle_t *)&c->keepalive_timer, NULL);
    uv_close((uv_handle_t *)&c->silence_timer, NULL);
    uv_close((uv_handle_t *)&c->window_timer, NULL);
    /* Let every close and cancelled request finish so that nothing of the
     * loop refers to memory released below. */
    uv_run(&c->loop, UV_RUN_DEFAULT);
    uv_walk(&c->loop, close_any_handle, NULL);
    uv_run(&c->loop, UV_RUN_DEFAULT);
    uv_loop_close(&c->loop);
    vyn__discard_event_list(c);
    free_client(c);
    return 0;
}

int vyn__is_api_started(vyn_client *c)
{
    return c->state == VYN_STATE_CONNECTING || c->state == VYN_STATE_SYNCING ||
           c->state == VYN_STATE_ONLINE;
}

static int start_discovery(vyn_client *c, const char *host, int list_only)
{
    /* An address the loop cannot read would make every discovery pass send
     * nothing, silently and for ever. */
    struct sockaddr_in parsed;
    if (host[0] && uv_ip4_addr(host, 0, &parsed) < 0)
        return VYN_ERR_ADDRESS;
    char *copy = copy_text(host);
    if (!copy)
        return VYN_ERR_NO_MEMORY;
    free(c->host);
    c->host = copy;
    c->list_only = list_only;
    vyn__stop_discovery_window(c);
    c->state = VYN_STATE_DISCOVERING;

    vyn__close_discovery(c);
    uv_udp_t *udp = malloc(sizeof *udp);
    if (!udp)
        return VYN_ERR_NO_MEMORY;
    uv_udp_init(&c->loop, udp);
    c->discovery = udp;

    struct sockaddr_in any;
    uv_ip4_addr("0.0.0.0", 0, &any);
    int r = uv_udp_bind(udp, (const struct sockaddr *)&any, 0);
    if (r < 0) {
        vyn__state_error(c, VYN_ERR_BIND);
        return r;
    }
    /* The first pass runs on the next loop turn. */
    uv_timer_start(&c->reconnect_timer, vyn__on_reconnect_timeout, 0, 0);
    return 0;
}

int vyn_connect(vyn_client *c, const char *host)
{
    assert(host && "vynapi/vynapi");
    if (!c)
        return VYN_ERR_NO_CLIENT;
    return start_discovery(c, host, 0);
}

int vyn_discover(vyn_client *c)
{
    if (!c)
        return VYN_ERR_NO_CLIENT;
    return start_discovery(c, "", 1);
}

int vyn_set_discovery_targets(vyn_client *c, const char *const *addresses, size_t count)
{
    if (!c)
        return VYN_ERR_NO_CLIENT;
    if (count > VYN_DISCOVERY_MAX_DEVICES)
        return VYN_ERR_RANGE;
    assert((addresses || !count) && "vynapi/vynapi");
    struct sockaddr_in parsed[VYN_DISCOVERY_MAX_DEVICES];
    for (size_t i = 0; i < count; ++i) {
        if (!addresses[i] || uv_ip4_addr(addresses[i], 0, &parsed[i]) < 0)
            return VYN_ERR_ADDRESS;
    }
    memcpy(c->targets, parsed, count * sizeof parsed[0]);
    c->target_count = count;
    return 0;
}

void vyn__close_download_file(vyn_client *c)
{
    if (c->download_file) {
        fclose(c->download_file);
        c->download_file = NULL;
    }
    /* What an interrupted download wrote is no use to the next one. */
    if (c->download_path) {
        remove(c->download_path);
        free(c->download_path);
        c->download_path = NULL;
    }
}

int vyn_disconnect(vyn_client *c)
{
    if (!c)
        return VYN_ERR_NO_CLIENT;
    uv_timer_stop(&c->reconnect_timer);
    vyn__stop_discovery_window(c);
    vyn__stop_silence_deadline(c);
    if (vyn__is_api_started(c)) {
        vyn__unsubscribe(c);
        vyn__stop_reading(c);
    }
    /* An interrupted download leaves the files it was to replace alone;
     * the next connection fetches it again. */
    vyn__close_download_file(c);
    c->state = VYN_STATE_OFFLINE;
    vyn__queue_simple_event(c, VYN_EVENT_OFFLINE);
    vyn__close_stream(c);
    vyn__close_discovery(c);
    return 0;
}

int vyn_state(const vyn_client *c)
{
    return c ? c->state : VYN_ERR_NO_CLIENT;
}

const char *vyn_hostname(const vyn_client *c)
{
    return c ? c->host : NULL;
}

const char *vyn_clientname(const vyn_client *c)
{
    return c ? c->client_name : NULL;
}

static void on_keepalive_timeout(uv_timer_t *timer)
{
    vyn__send_msg(VYN__CLIENT_OF(timer), "player-state\r\n");
}

static void subscribe(vyn_client *c)
{
    vyn__send_msg(c, "subscribe\r\n");
    uv_timer_start(&c->keepalive_timer, on_keepalive_timeout, c->keepalive_interval_ms,
                   c->keepalive_interval_ms);
    c->last_message_time = vyn__now(c);
}

void vyn__unsubscribe(vyn_client *c)
{
    uv_timer_stop(&c->keepalive_timer);
    if (c->stream && c->stream_connected)
        vyn__send_msg(c, "unsubscribe\r\n");
}

/* A device that accepts the connection and then says nothing, or stops in
 * the middle of a download, would otherwise hold the client in connecting
 * or syncing for ever: the online watchdog does not run yet.  Silence is
 * treated as a lost connection, so discovery resumes. */
static void on_stage_silence(uv_timer_t *timer)
{
    vyn_client *c = VYN__CLIENT_OF(timer);
    if (c->state == VYN_STATE_CONNECTING || c->state == VYN_STATE_SYNCING)
        vyn__state_error(c, VYN_ERR_CONNECTION);
}

void vyn__arm_silence_deadline(vyn_client *c)
{
    uv_timer_start(&c->silence_timer, on_stage_silence, c->stage_deadline_ms, 0);
}

void vyn__stop_silence_deadline(vyn_client *c)
{
    uv_timer_stop(&c->silence_timer);
}

void vyn__state_online(vyn_client *c)
{
    vyn__stop_silence_deadline(c);
    c->state = VYN_STATE_ONLINE;
    vyn__queue_simple_event(c, VYN_EVENT_ONLINE);
    subscribe(c);
    if (vyn__start_line_reader(c) < 0)
        vyn__state_error(c, VYN_ERR_CONNECTION);
}

void vyn__state_error(vyn_client *c, int code)
{
    vyn__stop_silence_deadline(c);
    vyn__unsubscribe(c);
    vyn__stop_reading(c);
    vyn__close_download_file(c);
    c->state = VYN_STATE_ERROR;
    vyn__queue_error_event(c, code);
    if (code == VYN_ERR_CONNECTION) {
        /* Discovery passes resume from the error state; the first accepted
         * reply reconnects. */
        uv_timer_start(&c->reconnect_timer, vyn__on_reconnect_timeout, c->discovery_interval_ms, 0);
    }
}

/* The device answers every keepalive, so a silent stream means a lost
 * device even when the socket has not noticed yet. */
static void watchdog(vyn_client *c)
{
    if (c->state == VYN_STATE_ONLINE &&
        difftime(vyn__now(c), c->last_message_time) > VYN_WATCHDOG_SECONDS)
        vyn__state_error(c, VYN_ERR_CONNECTION);
}

int vyn_event_pull(vyn_client *c, vyn_event **out)
{
    assert(out && "vynapi/vynapi");
    *out = NULL;
    if (!c)
        return VYN_ERR_NO_CLIENT;
    watchdog(c);
    uv_run(&c->loop, UV_RUN_NOWAIT);
    vyn_event *e = c->queue;
    if (!e)
        return 0;
    c->queue = e->next;
    e->next = NULL;
    *out = e;
    return 1;
}
