/* vynapi: the karaoke device protocol client.
 *
 * A client is a handle (vyn_client) made by vyn_api_init and released by
 * vyn_api_free; every call that talks to a device or reads what a client
 * learnt takes it first.  Clients share nothing, so one process may run
 * several side by side, each with its own files and device.  A client finds
 * a device by UDP discovery (or goes to a given IPv4 address), opens the TCP
 * control connection, checks the firmware, keeps the local catalogue and
 * alternatives files equal to the device's, subscribes to notifications and
 * turns everything it learns into a queue of events.  It has no thread of
 * its own: its private event loop advances only inside vyn_event_pull,
 * which the user calls from its own timer.  Every function taking a client
 * must be called on the thread that pulls that client's events.
 *
 * docs/protocol.md describes every datagram and line of the dialogue and
 * the states in which each may come; the simulated device implements the
 * other side of it independently.
 *
 * Results: 0 or a negative code.  Besides the event codes of VYN_ERRNO_MAP,
 * functions return VYN_ERR_NO_CLIENT (-22) for a NULL client, which they
 * refuse without doing anything else, VYN_ERR_NO_MEMORY (-12) when a
 * message cannot be built, VYN_ERR_RANGE (-1) for a sound value out of
 * range, VYN_ERR_NO_STREAM when no control connection was ever opened, and
 * negative event-library codes passed through. */
#ifndef VYNAPI_VYNAPI_H
#define VYNAPI_VYNAPI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Result codes */

/* Codes carried by VYN_EVENT_ERROR, one row each: name, code, description. */
#define VYN_ERRNO_MAP(XX)                                                                          \
    XX(BIND, -101, "discovery socket cannot be bound")                                             \
    XX(CONNECTION, -102, "connection to the device failed or was lost")                            \
    XX(CATALOGUE_INFO, -103, "catalogue information request failed")                               \
    XX(SYNC_REQUEST, -104, "catalogue download request failed")                                    \
    XX(SYNC_TRANSFER, -105, "catalogue download failed")                                           \
    XX(VERSION, -107, "incompatible device version")                                               \
    XX(FWINFO, -108, "firmware information request failed")                                        \
    XX(DEVICE, -110, "the device reported an error")                                               \
    XX(NOT_KARAOKE_MODE, -111, "the device is not in karaoke mode")

enum vyn_error {
#define VYN_ERROR_ENUM_ROW(name, code, text) VYN_ERR_##name = (code),
    VYN_ERRNO_MAP(VYN_ERROR_ENUM_ROW)
#undef VYN_ERROR_ENUM_ROW
    /* Return values of functions only; never carried by an event. */
    VYN_ERR_RANGE = -1,      /* sound parameter value out of range */
    VYN_ERR_ADDRESS = -106,  /* vyn_connect: host is not a dotted IPv4
                                  address */
    VYN_ERR_NO_STREAM = -9,  /* no control connection was ever opened;
                                  the event library's code for a write on a
                                  closed stream */
    VYN_ERR_NO_MEMORY = -12, /* message cannot be built */
    VYN_ERR_NO_CLIENT = -22  /* the client handle is NULL */
};

/* Description of a code of VYN_ERRNO_MAP, or NULL for any other code. */
const char *vyn_strerror(int code);

/* ------------------------------------------------------------------------ */
/* Connection state */

typedef enum vyn_connection_state {
    VYN_STATE_OFFLINE = 0,     /* after init and after vyn_disconnect */
    VYN_STATE_DISCOVERING = 1, /* discovery passes running */
    VYN_STATE_CONNECTING = 2,  /* stream connecting, handshake, checks */
    VYN_STATE_SYNCING = 3,     /* a catalogue file is being downloaded */
    VYN_STATE_ONLINE = 4,      /* subscribed, notifications flowing */
    VYN_STATE_ERROR = 5        /* stopped by an error */
} vyn_connection_state_t;

/* ------------------------------------------------------------------------ */
/* Song parameters */

/* Lyrics line count of a song on the device. */
typedef enum vyn_line_count {
    VYN_LINE_COUNT_DEFAULT = 0, /* device default, word "_" */
    VYN_LINE_COUNT_TWO = 1,     /* word "lines:2" */
    VYN_LINE_COUNT_FOUR = 2     /* word "lines:4" */
} vyn_line_count;

/* Argument of play and reserve commands and entry of reserve-list events. */
typedef struct vyn_song_params {
    uint32_t number; /* song number in the device catalogue */
    int32_t key;     /* key shift, -6..6 */
    int32_t tempo;   /* tempo step, -7..7 */
    int32_t melody;  /* melody level, 0..3 */
    int32_t lines;   /* a vyn_line_count */
    char text[8];    /* empty in commands; "_" in queue entries */
} vyn_song_params_t;

/* What vyn_queue_modify changes. */
enum vyn_queue_modify_what {
    VYN_QUEUE_MODIFY_KEY = 0,
    VYN_QUEUE_MODIFY_TEMPO = 1,
    VYN_QUEUE_MODIFY_MELODY = 2,
    VYN_QUEUE_MODIFY_LINES = 3
};

/* Lowest firmware a device may run (vyn_api_init_v). */
typedef struct vyn_fw_version {
    int32_t major;
    int32_t minor;
    int32_t patch;
} vyn_fw_version_t;

/* The one firmware comparison of the program: versions compare as major,
 * then minor, then patch.  Negative, 0 or positive as a is older than, the
 * same as or newer than b. */
int vyn_fw_version_compare(const vyn_fw_version_t *a, const vyn_fw_version_t *b);

/* ------------------------------------------------------------------------ */
/* Events */

typedef enum vyn_event_type {
    VYN_EVENT_OFFLINE = 0,
    VYN_EVENT_ONLINE = 1,
    VYN_EVENT_DB_DOWNLOAD_STARTED = 2,
    VYN_EVENT_DB_DOWNLOAD_PROGRESS = 3,
    VYN_EVENT_CONNECTING = 4, /* the control connection opened; handshake next */
    VYN_EVENT_ERROR = 5,
    VYN_EVENT_BLACKLIST = 6,
    VYN_EVENT_BLACKLIST_STATE = 7,
    VYN_EVENT_QUEUE = 8,
    VYN_EVENT_TOPLIST = 9,
    VYN_EVENT_COUNTER = 10,
    VYN_EVENT_PLAYER_STATE = 11,
    VYN_EVENT_PLAYER_STATE_LONG = 12,
    VYN_EVENT_MIC_EFFECT = 16,
    VYN_EVENT_VOLUME = 17,
    VYN_EVENT_FWINFO = 20,
    VYN_EVENT_DEVICES = 21 /* several devices answered a broadcast pass */
} vyn_event_type_t;

typedef struct vyn_progress {
    int32_t received; /* bytes received so far */
    int32_t total;    /* announced size */
} vyn_progress_t;

/* Song numbers of a top list or black list; numbers points into the same
 * allocation as the event. */
typedef struct vyn_number_list {
    int32_t count;
    int32_t *numbers;
} vyn_number_list_t;

/* Queue in list order; entries points into the same allocation. */
typedef struct vyn_queue {
    int32_t count;
    vyn_song_params_t *entries;
} vyn_queue_t;

typedef struct vyn_player_state {
    int32_t running; /* 1 when the state word begins with "running" */
    int32_t position;
    int32_t duration;
    int32_t number;
    int32_t key;
    int32_t tempo;
    int32_t melody;
} vyn_player_state_t;

/* Both texts are NUL-terminated UTF-8 stored in the same allocation. */
typedef struct vyn_player_state_long {
    int32_t running;
    int32_t number;
    char *title;
    char *artist;
} vyn_player_state_long_t;

typedef struct vyn_mic_effect_state {
    char abbreviation[10]; /* wire abbreviation, up to 9 characters */
    int32_t second;        /* second number of the line */
    int32_t first;         /* first number of the line */
} vyn_mic_effect_state_t;

typedef struct vyn_fwinfo {
    int32_t major;
    int32_t minor;
    int32_t patch;
    char text[13]; /* second word of the reply */
} vyn_fwinfo_t;

/* Most devices one broadcast pass lists: answers beyond it are dropped, so
 * a flood of replies costs a bounded list. */
#define VYN_DISCOVERY_MAX_DEVICES 32

/* A device that answered discovery: its dotted IPv4 address and the name
 * of its reply (up to 12 printable ASCII characters, possibly empty). */
typedef struct vyn_device {
    char address[16];
    char name[13];
} vyn_device_t;

/* Devices of one broadcast pass in the order they answered, each address
 * once; devices points into the same allocation as the event. */
typedef struct vyn_device_list {
    int32_t count;
    vyn_device_t *devices;
} vyn_device_list_t;

/* One queued event.  Each event is a single allocation; release it with
 * vyn_event_free or vyn_event_delete. */
typedef struct vyn_event vyn_event;
struct vyn_event {
    int32_t type; /* a vyn_event_type_t */
    vyn_event *next;
    union {
        vyn_progress_t progress;             /* DB_DOWNLOAD_PROGRESS */
        int32_t error;                       /* ERROR: the code */
        vyn_number_list_t list;              /* BLACKLIST, TOPLIST; count 0: emptied */
        int32_t blacklist_state;             /* BLACKLIST_STATE */
        vyn_queue_t queue;              /* QUEUE */
        int32_t counter;                     /* COUNTER */
        vyn_player_state_t player;           /* PLAYER_STATE */
        vyn_player_state_long_t player_long; /* PLAYER_STATE_LONG */
        vyn_mic_effect_state_t mic_effect;   /* MIC_EFFECT */
        int32_t volume;                      /* VOLUME */
        vyn_fwinfo_t fwinfo;                 /* FWINFO */
        vyn_device_list_t device_list;       /* DEVICES */
    } data;
};

/* Constructors: each sets the type and an empty link and queues nothing.
 * NULL when out of memory. */
vyn_event *vyn_event_new(int type);
/* A reserve-list event with room for count entries (count set). */
vyn_event *vyn_queue_event_new(int count);
/* A top-list event with room for count numbers (count set); a black list
 * uses it too with its type changed to VYN_EVENT_BLACKLIST. */
vyn_event *vyn_toplist_event_new(int count);
/* A device-list event with room for count devices (count set, entries
 * zeroed). */
vyn_event *vyn_device_list_event_new(int count);
/* A long player-state event with both texts copied behind the record. */
vyn_event *vyn_player_state_long_event_new(int running, int number, const char *title,
                                           size_t title_len, const char *artist, size_t artist_len);

/* Releases *p if set and sets *p to NULL.  Returns 0. */
int vyn_event_free(vyn_event **p);
/* Releases one event (NULL is allowed). */
void vyn_event_delete(vyn_event *e);

/* ------------------------------------------------------------------------ */
/* Client lifecycle */

/* A client: its connection, its files and its queue of events. */
typedef struct vyn_client vyn_client;

/* Makes a client with the paths of the catalogue database, its checksum
 * file, the alternatives file and its checksum file, and stores it in
 * *out.  Returns 0, VYN_ERR_NO_CLIENT when out is NULL, VYN_ERR_NO_MEMORY,
 * or the event library's code when the client's loop cannot be made; *out
 * is NULL after any failure. */
int vyn_api_init(vyn_client **out, const char *db_path, const char *db_crc_path,
                 const char *alt_path, const char *alt_crc_path);
/* As vyn_api_init, then sets the minimum firmware version: a device whose
 * firmware is older than it (vyn_fw_version_compare) is refused (-107). */
int vyn_api_init_v(vyn_client **out, const char *db_path, const char *db_crc_path,
                   const char *alt_path, const char *alt_crc_path, const vyn_fw_version_t *minimum);
/* Disconnects and destroys the client, discarding its queued events.
 * Returns 0, or VYN_ERR_NO_CLIENT for NULL. */
int vyn_api_free(vyn_client *c);

/* Starts discovery: host is a dotted IPv4 address (four decimal numbers,
 * no leading zeros needed), or "" for broadcast discovery.  Returns 0,
 * VYN_ERR_ADDRESS with nothing started when host is neither, or the
 * negative result of binding the discovery socket (then an error event
 * -101 is queued too).
 *
 * An address is connected to on its first valid answer.  With "" every
 * pass collects the answers that come within a short window after its
 * datagrams, each address once, at most VYN_DISCOVERY_MAX_DEVICES,
 * ignoring replies whose name is not printable text.  One device answering
 * is connected to.  Several are reported by one VYN_EVENT_DEVICES event,
 * and then nothing is connected and no further pass runs: the user picks
 * one with vyn_connect(its address), or searches again with
 * vyn_connect("").  A device of an unsupported protocol version is not
 * listed; when only such devices answer, the pass ends with error -107 as
 * for a given address. */
int vyn_connect(vyn_client *c, const char *host);

/* Lists the devices on the network without connecting to any: broadcast
 * passes as vyn_connect("") runs them, each ending with a VYN_EVENT_DEVICES
 * event (possibly empty), until vyn_disconnect.  Returns as vyn_connect. */
int vyn_discover(vyn_client *c);

/* The addresses broadcast discovery asks instead of the multicast group and
 * the broadcast addresses of the network: for networks that do not pass
 * broadcasts (routed or tunnelled ones) and for devices on loopback.  count
 * 0 asks the broadcast addresses again.  Returns 0, VYN_ERR_RANGE for more
 * than VYN_DISCOVERY_MAX_DEVICES addresses, VYN_ERR_ADDRESS when one is not
 * a dotted IPv4 address, or VYN_ERR_NO_MEMORY; on failure the earlier
 * addresses stay. */
int vyn_set_discovery_targets(vyn_client *c, const char *const *addresses, size_t count);

/* Stops everything, closes the sockets and queues VYN_EVENT_OFFLINE. */
int vyn_disconnect(vyn_client *c);
/* Current vyn_connection_state_t, or VYN_ERR_NO_CLIENT for NULL. */
int vyn_state(const vyn_client *c);

/* Gives the client loop one non-blocking turn, then hands the oldest queued
 * event to the caller (1) or returns 0 when none is queued; *out is NULL
 * unless 1 is returned.  VYN_ERR_NO_CLIENT for a NULL client. */
int vyn_event_pull(vyn_client *c, vyn_event **out);

/* The device address (given or discovered), or NULL before vyn_connect and
 * for a NULL client.  It stays the client's: valid until the next
 * vyn_connect, discovery reply or vyn_api_free. */
const char *vyn_hostname(const vyn_client *c);
/* Local IPv4 address of the control connection, or NULL before the first
 * handshake and for a NULL client. */
const char *vyn_clientname(const vyn_client *c);

/* ------------------------------------------------------------------------ */
/* Commands: 0 when the write was queued, else a negative code. */

int vyn_ask_player_state_long(vyn_client *c);
/* params NULL plays what the device has next. */
int vyn_play(vyn_client *c, const vyn_song_params_t *params);
int vyn_play_next(vyn_client *c);
int vyn_pause(vyn_client *c);
int vyn_stop(vyn_client *c);
int vyn_queue_add(vyn_client *c, const vyn_song_params_t *params);
int vyn_queue_add_first(vyn_client *c, const vyn_song_params_t *params);
/* what is a vyn_queue_modify_what; the field it names is taken from
 * params. */
int vyn_queue_modify(vyn_client *c, const vyn_song_params_t *params, unsigned position, int what);
/* Sends nothing and returns 0 when from equals to. */
int vyn_queue_move(vyn_client *c, int from, int to);
int vyn_queue_delete(vyn_client *c, int position);
int vyn_queue_clear(vyn_client *c);
int vyn_bgaudio_play(vyn_client *c, const char *url);
int vyn_bgaudio_stop(vyn_client *c);
int vyn_bgaudio_pause(vyn_client *c);
int vyn_bgaudio_resume(vyn_client *c);
int vyn_bgaudio_set_volume(vyn_client *c, int volume);
int vyn_songcounter(vyn_client *c);
int vyn_toplist(vyn_client *c);
int vyn_blacklist_enable(vyn_client *c, int flag);
int vyn_blacklist_state(vyn_client *c);
int vyn_blacklist_fetch(vyn_client *c);
int vyn_blacklist_add(vyn_client *c, const int *numbers, size_t count);
int vyn_blacklist_remove(vyn_client *c, const int *numbers, size_t count);
int vyn_blacklist_clear(vyn_client *c);

/* ------------------------------------------------------------------------ */
/* Sound settings and song parameter texts */

/* Bounds of the absolute sound values, by index 0..6. */
typedef struct vyn_sound_param_bounds {
    const char *command; /* wire word */
    int minimum;
    int maximum;
} vyn_sound_param_bounds_t;
#define VYN_SOUND_PARAM_BOUNDS_LENGTH 7u
extern const vyn_sound_param_bounds_t vyn_sound_param_bounds[VYN_SOUND_PARAM_BOUNDS_LENGTH];

/* Microphone effects, by index 0..9. */
typedef struct vyn_mic_effect {
    const char *name;         /* display name */
    const char *abbreviation; /* wire abbreviation */
} vyn_mic_effect_t;
#define VYN_MIC_EFFECTS_LENGTH 10u
extern const vyn_mic_effect_t vyn_mic_effects[VYN_MIC_EFFECTS_LENGTH];

/* Melody level names "Mute", "Low", "Normal", "Loud". */
#define VYN_MELODY_NAMES_LENGTH 4u
extern const char *const VYN_MELODY_NAMES[VYN_MELODY_NAMES_LENGTH];

/* 1 when minimum <= value <= maximum of parameter index (0..6), else 0. */
int vyn_check_value_for_parameter(int index, int value);
/* Sends value command index 0..6, or returns -1 and sends nothing when the
 * value is out of range. */
int vyn_apply_sound_parameter_value(vyn_client *c, int index, int value);
/* Sends step command index 0..13. */
int vyn_apply_sound_command(vyn_client *c, int index);
const char *vyn_mic_effect_string(int index);
const char *vyn_mic_effect_abbriviation(int index);
/* Display name of the effect with exactly this abbreviation, else the last
 * row's ("Velvet Voice"). */
const char *vyn_mic_effect_string_for_abbriviation(const char *abbreviation);

/* Name of key 0..23 (0..11 minor, 12..23 major). */
const char *vyn_key_name(int key);
/* The key after shifting, staying within its mode. */
int vyn_calculate_final_key(int key, int shift);
/* The tempo after a change of percent, rounded to the nearest integer. */
int vyn_calculate_final_tempo(int tempo, int percent);
/* Voice letter "m", "f", "d" for voice 1..3; "" for any other voice. */
const char *vyn_media_voice(int voice);

/* Texts for display, newly allocated into *out (release with free).
 * Return 0, -12 when out of memory, -1 when nothing was formatted. */
int vyn_format_key(int voice, int key, int shift, char **out);
int vyn_format_tempo(int tempo, int step, char **out);
int vyn_format_melody(int type, int melody, char **out);

/* ------------------------------------------------------------------------ */
/* Diagnostics */

#if defined(__GNUC__) || defined(__clang__)
#define VYN_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VYN_PRINTF_LIKE(fmt, args)
#endif

/* Writes the formatted message and a line feed to standard error; level and
 * tag are accepted and ignored. */
void vyn_log_write(int level, const void *tag, const char *format, ...) VYN_PRINTF_LIKE(3, 4);

#ifdef __cplusplus
}
#endif

#endif /* VYNAPI_VYNAPI_H */
