/* Discovery: finding a device by UDP and opening the control stream to it.
 *
 * A pass sends the 12-byte request either to the configured address or, with
 * no address, to the multicast group, the global broadcast and the /24
 * broadcast of every non-loopback IPv4 interface (or to the addresses set
 * with vyn_set_discovery_targets); it repeats every 5 s until a device
 * answers with a 60-byte reply of a supported protocol version.  Every
 * datagram has a send request of its own, so a pass never has to turn the
 * loop to reuse one.
 *
 * A configured address is connected to on its first answer.  A broadcast
 * pass may reach several devices (one per room of a venue), and connecting
 * to whichever answered first would pick one at random: it collects the
 * answers of a short window, each address once and a bounded number of
 * them, and then connects to a lone device or reports them all and waits
 * for the user's choice.  Replies are network input: one whose name is not
 * printable text is dropped like any malformed datagram. */
#include "vynapi_internal.h"

#include <assert.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const unsigned char discovery_request[VYN_DISCOVERY_REQUEST_SIZE] = {
    0xAB, 0xAA, 0xAC, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0};

static uint32_t read_le32(const unsigned char *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

int vyn__discovery_reply_check(const void *data, size_t len, uint32_t *version)
{
    assert(version && "vynapi/vynapi");
    if (!data || len != VYN_DISCOVERY_REPLY_SIZE)
        return 0;
    const unsigned char *p = data;
    if (read_le32(p) != VYN_DISCOVERY_MAGIC)
        return 0;
    *version = read_le32(p + 56);
    return 1;
}

int vyn__discovery_reply_name(const void *reply, char name[13])
{
    const unsigned char *p = (const unsigned char *)reply + 4;
    size_t length = 0;
    int ended = 0;
    for (size_t i = 0; i < 12; ++i) {
        const uint32_t word = read_le32(p + 4 * i);
        if (word == 0) {
            ended = 1;
            continue;
        }
        if (ended || word < 0x20 || word > 0x7E)
            return 0;
        name[length++] = (char)word;
    }
    name[length] = '\0';
    return 1;
}

static void on_datagram_sent(uv_udp_send_t *req, int status)
{
    /* A datagram that did not leave is not reported: the pass repeats. */
    (void)status;
    free(req);
}

static void send_datagram(vyn_client *c, const char *address)
{
    struct sockaddr_in dest;
    if (uv_ip4_addr(address, c->discovery_port, &dest) < 0)
        return;
    if (c->send_datagram) {
        c->send_datagram(&dest, discovery_request, sizeof discovery_request);
        return;
    }
    uv_udp_send_t *req = malloc(sizeof *req);
    if (!req)
        return;
    /* The request bytes are constant, so the loop may keep pointing at them. */
    uv_buf_t buf = uv_buf_init((char *)discovery_request, sizeof discovery_request);
    if (uv_udp_send(req, c->discovery, &buf, 1, (const struct sockaddr *)&dest, on_datagram_sent) <
        0)
        free(req);
}

/* The netmask is not consulted: the device sits in a /24 in every setup
 * this client knows, and the global broadcast covers the rest. */
static void send_to_interfaces(vyn_client *c)
{
    uv_interface_address_t *addresses = NULL;
    int count = 0;
    if (c->list_interfaces(&addresses, &count) < 0)
        return;
    for (int i = count - 1; i >= 0; --i) {
        const uv_interface_address_t *ifa = &addresses[i];
        if (ifa->is_internal || ifa->address.address4.sin_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = "";
        if (uv_ip4_name(&ifa->address.address4, text, sizeof text) < 0)
            continue;
        unsigned a, b, third, fourth;
        if (sscanf(text, "%u.%u.%u.%u", &a, &b, &third, &fourth) != 4 ||
            strcmp(text, "0.0.0.0") == 0)
            continue;
        char broadcast[INET_ADDRSTRLEN + 8];
        snprintf(broadcast, sizeof broadcast, "%u.%u.%u.255", a, b, third);
        send_datagram(c, broadcast);
    }
    c->release_interfaces(addresses, count);
}

static int is_broadcast(const vyn_client *c)
{
    return !c->host || !c->host[0];
}

static void send_info_request(vyn_client *c)
{
    if (!is_broadcast(c)) {
        send_datagram(c, c->host);
        return;
    }
    if (c->target_count) {
        for (size_t i = 0; i < c->target_count; ++i) {
            char text[INET_ADDRSTRLEN];
            if (uv_ip4_name(&c->targets[i], text, sizeof text) == 0)
                send_datagram(c, text);
        }
        return;
    }
    send_datagram(c, "239.0.0.1");
    uv_udp_set_broadcast(c->discovery, 1);
    send_datagram(c, "255.255.255.255");
    send_to_interfaces(c);
}

static void on_stream_closed(uv_handle_t *handle)
{
    free(handle->data);
}

void vyn__close_stream(vyn_client *c)
{
    vyn__stream *s = c->stream;
    if (!s)
        return;
    c->stream = NULL;
    c->stream_connected = 0;
    c->reply_cb = NULL;
    s->tcp.data = s;
    uv_close((uv_handle_t *)&s->tcp, on_stream_closed);
}

static void on_discovery_closed(uv_handle_t *handle)
{
    free(handle);
}

void vyn__close_discovery(vyn_client *c)
{
    if (!c->discovery)
        return;
    uv_close((uv_handle_t *)c->discovery, on_discovery_closed);
    c->discovery = NULL;
}

static void on_connect(uv_connect_t *req, int status)
{
    vyn_client *c = VYN__CLIENT_OF(req->handle);
    if (!c->stream || req != &c->stream->connect || status == UV_ECANCELED ||
        c->state != VYN_STATE_CONNECTING)
        return;
    if (status < 0) {
        vyn__state_error(c, VYN_ERR_CONNECTION);
        return;
    }
    c->stream_connected = 1;
    /* The window shows connecting from here: the stream is open and the
     * handshake under way. */
    vyn__queue_simple_event(c, VYN_EVENT_CONNECTING);
    vyn__ask_fw_info(c);
}

static void connect_to_device(vyn_client *c)
{
    vyn__close_stream(c);
    vyn__reset_partial_line(c);
    c->reply_len = 0;
    vyn__stream *s = calloc(1, sizeof *s);
    if (!s) {
        vyn__state_error(c, VYN_ERR_CONNECTION);
        return;
    }
    uv_tcp_init(&c->loop, &s->tcp);
    c->stream = s;
    vyn__arm_silence_deadline(c);
    struct sockaddr_in addr;
    int r = uv_ip4_addr(c->host, c->control_port, &addr);
    if (r == 0)
        r = uv_tcp_connect(&s->connect, &s->tcp, (const struct sockaddr *)&addr, on_connect);
    if (r < 0)
        vyn__state_error(c, VYN_ERR_CONNECTION);
}

static void refuse_version(vyn_client *c)
{
    uv_timer_stop(&c->reconnect_timer);
    vyn__stop_discovery_window(c);
    c->state = VYN_STATE_ERROR;
    vyn__queue_error_event(c, VYN_ERR_VERSION);
    if (c->discovery)
        uv_udp_recv_stop(c->discovery);
}

static void accept_device(vyn_client *c, const char *address)
{
    size_t n = strlen(address) + 1;
    char *host = malloc(n);
    if (!host)
        return;
    memcpy(host, address, n);
    free(c->host);
    c->host = host;
    c->state = VYN_STATE_CONNECTING;
    uv_timer_stop(&c->reconnect_timer);
    vyn__stop_discovery_window(c);
    if (c->discovery)
        uv_udp_recv_stop(c->discovery);
    connect_to_device(c);
}

/* Notes one answer of a broadcast pass: the same address once, and no more
 * than the list holds, whatever the network sends. */
static void note_answer(vyn_client *c, const char *data, const char *address, uint32_t version)
{
    vyn__answers *a = &c->answers;
    char name[13];
    if (!vyn__discovery_reply_name(data, name))
        return;
    for (int i = 0; i < a->count; ++i) {
        if (strcmp(a->devices[i].address, address) == 0)
            return;
    }
    if (!(version > VYN_VERSION_LOW && version < VYN_VERSION_HIGH)) {
        a->refused = 1;
        return;
    }
    if (a->count >= VYN_DISCOVERY_MAX_DEVICES)
        return;
    vyn_device_t *d = &a->devices[a->count++];
    snprintf(d->address, sizeof d->address, "%s", address);
    memcpy(d->name, name, sizeof d->name);
}

static void report_answers(vyn_client *c)
{
    const vyn__answers *a = &c->answers;
    vyn_event *e = vyn_device_list_event_new(a->count);
    if (!e)
        return;
    /* An empty list has no array to copy into. */
    if (a->count > 0)
        memcpy(e->data.device_list.devices, a->devices, (size_t)a->count * sizeof(vyn_device_t));
    vyn__add_to_event_list(c, e);
}

/* The end of a broadcast pass's window: what answered decides. */
static void on_window_end(uv_timer_t *timer)
{
    vyn_client *c = VYN__CLIENT_OF(timer);
    if (c->discovery)
        uv_udp_recv_stop(c->discovery);
    if (c->state != VYN_STATE_DISCOVERING && c->state != VYN_STATE_ERROR &&
        c->state != VYN_STATE_OFFLINE)
        return;
    const vyn__answers *a = &c->answers;
    if (c->list_only) {
        report_answers(c);
        return;
    }
    if (a->count == 0) {
        if (a->refused)
            refuse_version(c);
        return;
    }
    if (a->count == 1) {
        accept_device(c, a->devices[0].address);
        return;
    }
    /* Several rooms answered: the user chooses; no pass runs meanwhile, so
     * the list stays the one the user reads. */
    uv_timer_stop(&c->reconnect_timer);
    c->state = VYN_STATE_DISCOVERING;
    report_answers(c);
}

void vyn__stop_discovery_window(vyn_client *c)
{
    uv_timer_stop(&c->window_timer);
}

void vyn__discovery_reply_received(vyn_client *c, const char *data, size_t len,
                                   const struct sockaddr *from)
{
    uint32_t version = 0;
    if (!vyn__discovery_reply_check(data, len, &version) || !from || from->sa_family != AF_INET)
        return;
    int state = c->state;
    /* Duplicates answering the other datagrams of a pass end up here once
     * a reply has been accepted. */
    if (state != VYN_STATE_OFFLINE && state != VYN_STATE_DISCOVERING && state != VYN_STATE_ERROR)
        return;
    char text[INET_ADDRSTRLEN];
    if (uv_ip4_name((const struct sockaddr_in *)from, text, sizeof text) < 0)
        return;
    if (is_broadcast(c)) {
        note_answer(c, data, text, version);
        return;
    }
    if (!(version > VYN_VERSION_LOW && version < VYN_VERSION_HIGH)) {
        refuse_version(c);
        return;
    }
    accept_device(c, text);
}

static void on_info_read(uv_udp_t *handle, ssize_t nread, const uv_buf_t *buf,
                         const struct sockaddr *addr, unsigned flags)
{
    vyn_client *c = VYN__CLIENT_OF(handle);
    if (handle == c->discovery && nread > 0 && !(flags & UV_UDP_PARTIAL))
        vyn__discovery_reply_received(c, buf->base, (size_t)nread, addr);
    free(buf->base);
}

void vyn__on_reconnect_timeout(uv_timer_t *timer)
{
    vyn_client *c = VYN__CLIENT_OF(timer);
    if (!c->discovery)
        return;
    uv_udp_recv_stop(c->discovery);
    if (is_broadcast(c)) {
        memset(&c->answers, 0, sizeof c->answers);
        /* The window ends before the next pass starts. */
        uint64_t window = c->discovery_window_ms;
        if (window >= c->discovery_interval_ms)
            window = c->discovery_interval_ms / 2;
        uv_timer_start(&c->window_timer, on_window_end, window, 0);
    }
    send_info_request(c);
    uv_udp_recv_start(c->discovery, vyn__custom_alloc, on_info_read);
    uv_timer_start(&c->reconnect_timer, vyn__on_reconnect_timeout, c->discovery_interval_ms, 0);
}
