/* The connection engine: the one client of the process, its lifecycle, the
 * error and online transitions, keepalive, the silence watchdog and the
 * event pull that turns the private loop.
 *
 * The loop never runs on its own: every vyn_event_pull gives it exactly one
 * non-blocking turn, so all handlers of the client run inside the caller's
 * pull, on the caller's thread.  Discovery lives in vynapi_discovery.c, the
 * stream plumbing in vynapi_stream.c, the handshake and catalogue steps in
 * vynapi_sync.c and the notification parsers in vynapi_parse.c. */
#include "vynapi_internal.h"

#include <assert.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

vyn__client_t *vyn__client;

int vyn__set_clock(time_t (*now)(void))
{
    if (!vyn__client)
        return VYN_ERR_NO_CLIENT;
    vyn__client->clock = now;
    return 0;
}

int vyn__set_ports(int discovery_port, int control_port)
{
    if (!vyn__client)
        return VYN_ERR_NO_CLIENT;
    vyn__client->discovery_port = discovery_port ? discovery_port : VYN_DISCOVERY_PORT;
    vyn__client->control_port = control_port ? control_port : VYN_CONTROL_PORT;
    return 0;
}

int vyn__set_intervals(uint64_t discovery_ms, uint64_t keepalive_ms)
{
    if (!vyn__client)
        return VYN_ERR_NO_CLIENT;
    vyn__client->discovery_interval_ms = discovery_ms ? discovery_ms : VYN_DISCOVERY_INTERVAL_MS;
    vyn__client->keepalive_interval_ms = keepalive_ms ? keepalive_ms : VYN_KEEPALIVE_INTERVAL_MS;
    return 0;
}

int vyn__set_stage_deadline(uint64_t ms)
{
    if (!vyn__client)
        return VYN_ERR_NO_CLIENT;
    vyn__client->stage_deadline_ms = ms ? ms : VYN_STAGE_DEADLINE_MS;
    return 0;
}

int vyn__set_interface_source(vyn__interface_lister list, vyn__interface_releaser release)
{
    if (!vyn__client)
        return VYN_ERR_NO_CLIENT;
    vyn__client->list_interfaces = list ? list : uv_interface_addresses;
    vyn__client->release_interfaces = release ? release : uv_free_interface_addresses;
    return 0;
}

int vyn__set_datagram_sender(vyn__datagram_sender sender)
{
    if (!vyn__client)
        return VYN_ERR_NO_CLIENT;
    vyn__client->send_datagram = sender;
    return 0;
}

time_t vyn__now(void)
{
    return vyn__client && vyn__client->clock ? vyn__client->clock() : time(NULL);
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

static void free_client(vyn__client_t *c)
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

static int same_text(const char *a, const char *b)
{
    return strcmp(a, b) == 0;
}

/* A second init names the folder of another user of the one client (a
 * tool's own data folder).  Keeping the first paths silently would make it
 * download into the wrong folder, so they are taken over while the client
 * is idle and refused while it works. */
static int reinit(const char *db_path, const char *db_crc_path, const char *alt_path,
                  const char *alt_crc_path)
{
    vyn__client_t *c = vyn__client;
    if (same_text(c->db_path, db_path) && same_text(c->db_crc_path, db_crc_path) &&
        same_text(c->alt_path, alt_path) && same_text(c->alt_crc_path, alt_crc_path))
        return 0;
    if (c->state != VYN_STATE_OFFLINE && c->state != VYN_STATE_ERROR)
        return VYN_ERR_BUSY;
    char *paths[4] = {copy_text(db_path), copy_text(db_crc_path), copy_text(alt_path),
                      copy_text(alt_crc_path)};
    if (!paths[0] || !paths[1] || !paths[2] || !paths[3]) {
        for (int i = 0; i < 4; ++i)
            free(paths[i]);
        return VYN_ERR_NO_MEMORY;
    }
    free(c->db_path);
    free(c->db_crc_path);
    free(c->alt_path);
    free(c->alt_crc_path);
    c->db_path = paths[0];
    c->db_crc_path = paths[1];
    c->alt_path = paths[2];
    c->alt_crc_path = paths[3];
    return 0;
}

int vyn_api_init(const char *db_path, const char *db_crc_path, const char *alt_path,
                 const char *alt_crc_path)
{
    assert(db_path && db_crc_path && alt_path && alt_crc_path && "vynapi/vynapi");
    if (vyn__client)
        return reinit(db_path, db_crc_path, alt_path, alt_crc_path);
    vyn__client_t *c = calloc(1, sizeof *c);
    if (!c)
        return VYN_ERR_NO_MEMORY;
    c->db_path = copy_text(db_path);
    c->db_crc_path = copy_text(db_crc_path);
    c->alt_path = copy_text(alt_path);
    c->alt_crc_path = copy_text(alt_crc_path);
    if (!c->db_path || !c->db_crc_path || !c->alt_path || !c->alt_crc_path) {
        free_client(c);
        return VYN_ERR_NO_MEMORY;
    }
    int r = uv_loop_init(&c->loop);
    if (r < 0) {
        free_client(c);
        return r;
    }
    uv_timer_init(&c->loop, &c->reconnect_timer);
    uv_timer_init(&c->loop, &c->keepalive_timer);
    uv_timer_init(&c->loop, &c->silence_timer);
    c->discovery_port = VYN_DISCOVERY_PORT;
    c->control_port = VYN_CONTROL_PORT;
    c->discovery_interval_ms = VYN_DISCOVERY_INTERVAL_MS;
    c->keepalive_interval_ms = VYN_KEEPALIVE_INTERVAL_MS;
    c->stage_deadline_ms = VYN_STAGE_DEADLINE_MS;
    c->list_interfaces = uv_interface_addresses;
    c->release_interfaces = uv_free_interface_addresses;
    c->state = VYN_STATE_OFFLINE;
    vyn__client = c;
    return 0;
}

int vyn_api_init_v(const char *db_path, const char *db_crc_path, const char *alt_path,
                   const char *alt_crc_path, const vyn_fw_version_t *minimum)
{
    assert(minimum && "vynapi/vynapi");
    int r = vyn_api_init(db_path, db_crc_path, alt_path, alt_crc_path);
    if (r < 0)
        return r;
    vyn__client->minimum = *minimum;
    vyn__client->has_minimum = 1;
    return 0;
}

static void close_any_handle(uv_handle_t *handle, void *arg)
{
    (void)arg;
    if (!uv_is_closing(handle))
        uv_close(handle, NULL);
}

int vyn_api_free(void)
{
    if (vyn__client) {
        vyn_disconnect();
        uv_close((uv_handle_t *)&vyn__client->reconnect_timer, NULL);
        uv_close((uv_handle_t *)&vyn__client->keepalive_timer, NULL);
        uv_close((uv_handle_t *)&vyn__client->silence_timer, NULL);
        /* Let every close and cancelled request finish so that nothing of
         * the loop refers to memory released below. */
        uv_run(&vyn__client->loop, UV_RUN_DEFAULT);
        uv_walk(&vyn__client->loop, close_any_handle, NULL);
        uv_run(&vyn__client->loop, UV_RUN_DEFAULT);
        uv_loop_close(&vyn__client->loop);
        vyn__discard_event_list();
        free_client(vyn__client);
        vyn__client = NULL;
    }
    return 0;
}

int vyn__is_api_started(void)
{
    return vyn__client &&
           (vyn__client->state == VYN_STATE_CONNECTING || vyn__client->state == VYN_STATE_SYNCING ||
            vyn__client->state == VYN_STATE_ONLINE);
}

int vyn_connect(const char *host)
{
    assert(host && "vynapi/vynapi");
    if (!vyn__client)
        return VYN_ERR_NO_CLIENT;
    /* An address the loop cannot read would make every discovery pass send
     * nothing, silently and for ever. */
    struct sockaddr_in parsed;
    if (host[0] && uv_ip4_addr(host, 0, &parsed) < 0)
        return VYN_ERR_ADDRESS;
    char *copy = copy_text(host);
    if (!copy)
        return VYN_ERR_NO_MEMORY;
    free(vyn__client->host);
    vyn__client->host = copy;
    vyn__client->state = VYN_STATE_DISCOVERING;

    vyn__close_discovery();
    uv_udp_t *udp = malloc(sizeof *udp);
    if (!udp)
        return VYN_ERR_NO_MEMORY;
    uv_udp_init(&vyn__client->loop, udp);
    vyn__client->discovery = udp;

    struct sockaddr_in any;
    uv_ip4_addr("0.0.0.0", 0, &any);
    int r = uv_udp_bind(udp, (const struct sockaddr *)&any, 0);
    if (r < 0) {
        vyn__state_error(VYN_ERR_BIND);
        return r;
    }
    /* The first pass runs on the next loop turn. */
    uv_timer_start(&vyn__client->reconnect_timer, vyn__on_reconnect_timeout, 0, 0);
    return 0;
}

void vyn__close_download_file(void)
{
    if (vyn__client->download_file) {
        fclose(vyn__client->download_file);
        vyn__client->download_file = NULL;
    }
}

int vyn_disconnect(void)
{
    if (!vyn__client)
        return VYN_ERR_NO_CLIENT;
    uv_timer_stop(&vyn__client->reconnect_timer);
    vyn__stop_silence_deadline();
    if (vyn__is_api_started()) {
        vyn__unsubscribe();
        vyn__stop_reading();
    }
    /* An interrupted download leaves its checksum file empty, so the next
     * connection fetches the file again. */
    vyn__close_download_file();
    vyn__client->state = VYN_STATE_OFFLINE;
    vyn__queue_simple_event(VYN_EVENT_OFFLINE);
    vyn__close_stream();
    vyn__close_discovery();
    return 0;
}

int vyn_state(void)
{
    return vyn__client ? vyn__client->state : 0;
}

const char *vyn_hostname(void)
{
    return vyn__client ? vyn__client->host : NULL;
}

const char *vyn_clientname(void)
{
    return vyn__client ? vyn__client->client_name : NULL;
}

static void on_keepalive_timeout(uv_timer_t *timer)
{
    (void)timer;
    vyn__send_msg("player-state\r\n");
}

static void subscribe(void)
{
    vyn__send_msg("subscribe\r\n");
    uv_timer_start(&vyn__client->keepalive_timer, on_keepalive_timeout,
                   vyn__client->keepalive_interval_ms, vyn__client->keepalive_interval_ms);
    vyn__client->last_message_time = vyn__now();
}

void vyn__unsubscribe(void)
{
    uv_timer_stop(&vyn__client->keepalive_timer);
    if (vyn__client->stream && vyn__client->stream_connected)
        vyn__send_msg("unsubscribe\r\n");
}

/* A device that accepts the connection and then says nothing, or stops in
 * the middle of a download, would otherwise hold the client in connecting
 * or syncing for ever: the online watchdog does not run yet.  Silence is
 * treated as a lost connection, so discovery resumes. */
static void on_stage_silence(uv_timer_t *timer)
{
    (void)timer;
    if (vyn__client->state == VYN_STATE_CONNECTING || vyn__client->state == VYN_STATE_SYNCING)
        vyn__state_error(VYN_ERR_CONNECTION);
}

void vyn__arm_silence_deadline(void)
{
    uv_timer_start(&vyn__client->silence_timer, on_stage_silence, vyn__client->stage_deadline_ms,
                   0);
}

void vyn__stop_silence_deadline(void)
{
    uv_timer_stop(&vyn__client->silence_timer);
}

void vyn__state_online(void)
{
    vyn__stop_silence_deadline();
    vyn__client->state = VYN_STATE_ONLINE;
    vyn__queue_simple_event(VYN_EVENT_ONLINE);
    subscribe();
    if (vyn__start_line_reader() < 0)
        vyn__state_error(VYN_ERR_CONNECTION);
}

void vyn__state_error(int code)
{
    vyn__stop_silence_deadline();
    vyn__unsubscribe();
    vyn__stop_reading();
    vyn__close_download_file();
    vyn__client->state = VYN_STATE_ERROR;
    vyn__queue_error_event(code);
    if (code == VYN_ERR_CONNECTION) {
        /* Discovery passes resume from the error state; the first accepted
         * reply reconnects. */
        uv_timer_start(&vyn__client->reconnect_timer, vyn__on_reconnect_timeout,
                       vyn__client->discovery_interval_ms, 0);
    }
}

/* The device answers every keepalive, so a silent stream means a lost
 * device even when the socket has not noticed yet. */
static void watchdog(void)
{
    if (vyn__client->state == VYN_STATE_ONLINE &&
        difftime(vyn__now(), vyn__client->last_message_time) > VYN_WATCHDOG_SECONDS)
        vyn__state_error(VYN_ERR_CONNECTION);
}

int vyn_event_pull(vyn_event **out)
{
    assert(out && "vynapi/vynapi");
    *out = NULL;
    if (!vyn__client)
        return 0;
    watchdog();
    uv_run(&vyn__client->loop, UV_RUN_NOWAIT);
    vyn_event *e = vyn__client->queue;
    if (!e)
        return 0;
    vyn__client->queue = e->next;
    e->next = NULL;
    *out = e;
    return 1;
}
