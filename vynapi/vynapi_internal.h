/* Internal interface shared by the files of the protocol client.
 *
 * Every name here carries the internal prefix vyn__, as opposed to the
 * public vyn_ of vynapi.h; everything else of the client is static.  All of
 * a client's state is its own record (struct vyn_client), which every
 * function here takes as its first argument: the library keeps nothing at
 * file scope but constant tables, so several clients live side by side in
 * one process, each with its own loop, sockets and files.  The record's
 * loop carries the record in its data field, which is how the event
 * library's callbacks find their client.  Everything of one client runs on
 * the thread that pulls its events.  The vyn__set_* seams let tests replace
 * the clock, the ports, the timer intervals, the interface list and the
 * datagram sender of one client; the library itself never changes them. */
#ifndef VYNAPI_VYNAPI_INTERNAL_H
#define VYNAPI_VYNAPI_INTERNAL_H

#include "vynapi.h"

#include <stdint.h>
#include <stdio.h>
#include <time.h>
#include <uv.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VYN_DISCOVERY_PORT 2201
#define VYN_CONTROL_PORT 2202
#define VYN_DISCOVERY_MAGIC 0xAAACAAABu
#define VYN_DISCOVERY_REQUEST_SIZE 12
#define VYN_DISCOVERY_REPLY_SIZE 60
#define VYN_VERSION_LOW 0x00030000u  /* exclusive */
#define VYN_VERSION_HIGH 0x00040000u /* exclusive */
#define VYN_DISCOVERY_INTERVAL_MS 5000
/* How long a broadcast pass collects answers before it decides: devices on
 * a local network answer within milliseconds; a busy one gets a second. */
#define VYN_DISCOVERY_WINDOW_MS 1000
#define VYN_KEEPALIVE_INTERVAL_MS 10000
#define VYN_WATCHDOG_SECONDS 20
/* Silence allowed to every stage before online: the connect, each
 * handshake reply and each download, counted from the stage's start or
 * its last received byte. */
#define VYN_STAGE_DEADLINE_MS (VYN_WATCHDOG_SECONDS * 1000)
/* A handshake or information reply longer than this is not a reply. */
#define VYN_REPLY_MAX 4096
/* A notification line longer than this means the stream is garbage. */
#define VYN_LINE_MAX (1024 * 1024)

/* The control connection and its one connect request.  Allocated per
 * connection and released by the close callback, because the loop still
 * refers to a handle until it is closed. */
typedef struct vyn__stream {
    uv_tcp_t tcp;
    uv_connect_t connect;
} vyn__stream;

/* Replaceable parts of the client (the vyn__set_* seams below). */
typedef int (*vyn__interface_lister)(uv_interface_address_t **addresses, int *count);
typedef void (*vyn__interface_releaser)(uv_interface_address_t *addresses, int count);
typedef void (*vyn__datagram_sender)(const struct sockaddr_in *destination, const void *data,
                                     size_t len);

/* The answers of the running broadcast pass. */
typedef struct vyn__answers {
    vyn_device_t devices[VYN_DISCOVERY_MAX_DEVICES];
    int count;
    int refused; /* answers of an unsupported protocol version */
} vyn__answers;

/* What a completed handshake or information reply is handed to. */
typedef void (*vyn__reply_cb)(vyn_client *c, int status, const char *reply);

/* The opaque handle of vynapi.h. */
struct vyn_client {
    int32_t state;
    uv_loop_t loop;       /* loop.data points back at this record */
    vyn__stream *stream;  /* NULL before the first connection */
    int stream_connected; /* the stream's connect has succeeded */
    uv_udp_t *discovery;  /* NULL while closed */
    uv_timer_t reconnect_timer;
    uv_timer_t keepalive_timer;
    uv_timer_t silence_timer; /* deadline of the stage before online */
    uv_timer_t window_timer;  /* end of a broadcast pass's answers */
    /* Broadcast discovery: the answers of the running pass; list_only for
     * vyn_discover, which reports every pass and connects nothing; the
     * addresses asked instead of the broadcast ones (none: broadcast). */
    vyn__answers answers;
    int list_only;
    struct sockaddr_in targets[VYN_DISCOVERY_MAX_DEVICES];
    size_t target_count;
    /* Partial line: bytes after the last line end of earlier reads. */
    char *partial;
    size_t partial_len;
    size_t partial_cap;
    /* Running download (catalogue synchronisation): the file being
     * checked or downloaded, the file it is written to (renamed over the
     * target once complete) and its name, bytes so far, the announced size
     * and the announced checksum, checked and recorded on completion. */
    const struct sync_target *sync;
    FILE *download_file;
    char *download_path;
    int64_t received;
    int64_t expected;
    uint32_t announced_checksum;
    /* Lowest firmware accepted (vyn_api_init_v); has_minimum 0 for none. */
    int has_minimum;
    vyn_fw_version_t minimum;
    /* Wall-clock time of the last bytes received while online. */
    time_t last_message_time;
    char *host;
    char *client_name;
    vyn_event *queue;
    char *db_path;
    char *db_crc_path;
    char *alt_path;
    char *alt_crc_path;
    /* Handshake reply being collected and the step it belongs to. */
    char reply[VYN_REPLY_MAX + 1];
    size_t reply_len;
    vyn__reply_cb reply_cb;
    /* Ports, intervals, clock and network parts: the defaults, or what a
     * test set through the seams. */
    int discovery_port;
    int control_port;
    uint64_t discovery_interval_ms;
    uint64_t discovery_window_ms;
    uint64_t keepalive_interval_ms;
    uint64_t stage_deadline_ms;
    time_t (*clock)(void);
    vyn__interface_lister list_interfaces;
    vyn__interface_releaser release_interfaces;
    vyn__datagram_sender send_datagram;
};

/* The client a handle of its loop belongs to. */
#define VYN__CLIENT_OF(handle) ((vyn_client *)((uv_handle_t *)(handle))->loop->data)

/* Engine (vynapi.c) */
int vyn__is_api_started(vyn_client *c);
void vyn__state_error(vyn_client *c, int code);
void vyn__state_online(vyn_client *c);
void vyn__unsubscribe(vyn_client *c);
/* Closes and removes the file of a running download, if there is one. */
void vyn__close_download_file(vyn_client *c);
time_t vyn__now(vyn_client *c);
void vyn__custom_alloc(uv_handle_t *handle, size_t suggested, uv_buf_t *buf);
/* (Re)starts the silence deadline of the stage under way; every received
 * byte before online calls it again.  Stopped on online, error and
 * disconnect. */
void vyn__arm_silence_deadline(vyn_client *c);
void vyn__stop_silence_deadline(vyn_client *c);

/* Sending (vynapi_stream.c): 0 or the negative result of queuing the
 * write.  vyn__send_request's completion gets the write status. */
typedef void (*vyn__write_cb)(vyn_client *c, int status);
int vyn__send_msg(vyn_client *c, const char *text);
int vyn__send_request(vyn_client *c, const char *text, vyn__write_cb completion);

/* Reading (vynapi_stream.c). */
int vyn__read_reply(vyn_client *c, vyn__reply_cb cb);
int vyn__start_line_reader(vyn_client *c);
void vyn__stop_reading(vyn_client *c);
/* Cuts received bytes into lines and dispatches each whole line.  Returns 0,
 * or VYN_ERR_CONNECTION when the partial line grows past VYN_LINE_MAX (the
 * partial line is then dropped). */
int vyn__process_received(vyn_client *c, const char *data, size_t len);
void vyn__reset_partial_line(vyn_client *c);

/* Discovery (vynapi_discovery.c) */
void vyn__on_reconnect_timeout(uv_timer_t *timer);
/* The byte check of a discovery reply: 1 with *version set when data is a
 * 60-byte reply with the discovery magic, else 0. */
int vyn__discovery_reply_check(const void *data, size_t len, uint32_t *version);
/* The name of a checked reply into name (13 bytes): 1 when its twelve words
 * hold printable ASCII characters, each in its low byte with the other
 * bytes zero, up to the first zero word and only zero words after it;
 * else 0 (a malformed reply). */
int vyn__discovery_reply_name(const void *reply, char name[13]);
/* Stops the broadcast pass's answer window (disconnect, a new connect). */
void vyn__stop_discovery_window(vyn_client *c);
/* Handles one received datagram: accepts a device (connecting to it), refuses
 * it for its version (-107), or drops the datagram. */
void vyn__discovery_reply_received(vyn_client *c, const char *data, size_t len,
                                   const struct sockaddr *from);
void vyn__close_stream(vyn_client *c);
void vyn__close_discovery(vyn_client *c);

/* Handshake and catalogue synchronisation (vynapi_sync.c) */
void vyn__ask_fw_info(vyn_client *c);
void vyn__sync_database(vyn_client *c);
void vyn__sync_alter(vyn_client *c);
/* The checksum a checksum file holds: 1 with *checksum set when the file
 * holds a number, 0 when it is missing, empty or holds no number (an
 * interrupted download), which matches no announced checksum. */
int vyn__read_checksum_file(const char *path, uint32_t *checksum);

/* Notifications (vynapi_parse.c): dispatches one line without its CR LF. */
void vyn__process_message(vyn_client *c, const char *line, size_t len);
/* Splits text (cut in place) at single spaces into the non-zero integers it
 * holds.  *numbers is newly allocated (NULL when *count is 0).  0 or -12. */
int vyn__parse_array_of_ints(char *text, int32_t **numbers, int *count);

/* Events (vynapi_events.c) */
void vyn__add_to_event_list(vyn_client *c, vyn_event *event);
void vyn__queue_error_event(vyn_client *c, int code);
void vyn__queue_simple_event(vyn_client *c, int type);
void vyn__discard_event_list(vyn_client *c);

/* Commands (vynapi_commands.c) */
int vyn__format_song_parameters(const vyn_song_params_t *params, char **out);
int vyn__format_int_array_command(const char *command, const int *numbers, size_t count,
                                  char **out);

/* ------------------------------------------------------------------------ */
/* Seams for tests.  Each changes the client given (VYN_ERR_NO_CLIENT for
 * NULL) and goes with it: a new client starts from the defaults.  0 or NULL
 * restores a default. */

/* Wall-clock seconds for the watchdog; NULL restores time(). */
int vyn__set_clock(vyn_client *c, time_t (*now)(void));
/* Device ports. */
int vyn__set_ports(vyn_client *c, int discovery_port, int control_port);
/* Discovery pass and keepalive intervals in ms. */
int vyn__set_intervals(vyn_client *c, uint64_t discovery_ms, uint64_t keepalive_ms);
/* How long a broadcast pass collects answers, in ms (at most the pass
 * interval). */
int vyn__set_discovery_window(vyn_client *c, uint64_t ms);
/* Silence deadline of the stages before online in ms. */
int vyn__set_stage_deadline(vyn_client *c, uint64_t ms);
/* Interface list used by broadcast discovery; NULL restores libuv's. */
int vyn__set_interface_source(vyn_client *c, vyn__interface_lister list,
                              vyn__interface_releaser release);
/* Datagram sender of discovery; NULL restores sending on the socket.  A
 * replacement receives every datagram instead of the network. */
int vyn__set_datagram_sender(vyn_client *c, vyn__datagram_sender sender);

#ifdef __cplusplus
}
#endif

#endif /* VYNAPI_VYNAPI_INTERNAL_H */
