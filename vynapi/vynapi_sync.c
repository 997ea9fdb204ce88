/* The handshake after connecting: firmware information, then the catalogue
 * and the alternatives file, each checked against the checksum the device
 * announces and downloaded when it differs or the file is missing.
 *
 * Every step is one request and one reply.  A download goes to a file of
 * its own beside the target ("content.db.part"); only when exactly the
 * announced number of bytes has arrived and they carry the announced
 * checksum is it renamed over the target, and only then is the checksum
 * file written.  The program may be reading the catalogue on another thread
 * while a new one arrives: a rename leaves the old file whole for whoever
 * has it open, and an interrupted or damaged download leaves the old
 * catalogue and its checksum as they were. */
#include "vynapi_internal.h"
#include "vyncrc.h"

#include <assert.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* One of the two synchronised files and the words that fetch it. */
struct sync_target {
    const char *info_request;
    const char *sync_request;
    int is_catalogue; /* the catalogue reports its download as events */
};
typedef struct sync_target sync_target;

static const sync_target catalogue = {"dbinfo\r\n", "dbsync\r\n", 1};
static const sync_target alternatives = {"alterinfo\r\n", "altersync\r\n", 0};

static const char *data_path(const vyn_client *c)
{
    return c->sync->is_catalogue ? c->db_path : c->alt_path;
}

static const char *checksum_path(const vyn_client *c)
{
    return c->sync->is_catalogue ? c->db_crc_path : c->alt_crc_path;
}

/* ------------------------------------------------------------------------ */
/* Firmware information */

int vyn_fw_version_compare(const vyn_fw_version_t *a, const vyn_fw_version_t *b)
{
    assert(a && b && "vynapi/vynapi");
    if (a->major != b->major)
        return a->major < b->major ? -1 : 1;
    if (a->minor != b->minor)
        return a->minor < b->minor ? -1 : 1;
    if (a->patch != b->patch)
        return a->patch < b->patch ? -1 : 1;
    return 0;
}

static int below_minimum(const vyn_client *c, int major, int minor, int patch)
{
    const vyn_fw_version_t version = {major, minor, patch};
    return c->has_minimum && vyn_fw_version_compare(&version, &c->minimum) < 0;
}

static void on_fwinfo_reply(vyn_client *c, int status, const char *reply)
{
    if (status < 0) {
        vyn__state_error(c, VYN_ERR_FWINFO);
        return;
    }
    char first[13], second[13];
    int major, minor, patch;
    if (sscanf(reply, "fwinfo %12s %12s %d.%d.%d", first, second, &major, &minor, &patch) < 5) {
        vyn__state_error(c, VYN_ERR_FWINFO);
        return;
    }
    if (below_minimum(c, major, minor, patch)) {
        vyn__state_error(c, VYN_ERR_VERSION);
        return;
    }
    vyn_event *e = vyn_event_new(VYN_EVENT_FWINFO);
    if (!e) {
        vyn__state_error(c, VYN_ERR_FWINFO);
        return;
    }
    e->data.fwinfo.major = major;
    e->data.fwinfo.minor = minor;
    e->data.fwinfo.patch = patch;
    memcpy(e->data.fwinfo.text, second, sizeof second);
    vyn__add_to_event_list(c, e);
    vyn__sync_database(c);
}

static void remember_client_name(vyn_client *c)
{
    struct sockaddr_storage local;
    int len = sizeof local;
    if (uv_tcp_getsockname(&c->stream->tcp, (struct sockaddr *)&local, &len) < 0 ||
        local.ss_family != AF_INET)
        return;
    char text[INET_ADDRSTRLEN];
    if (uv_ip4_name((const struct sockaddr_in *)&local, text, sizeof text) < 0)
        return;
    size_t n = strlen(text) + 1;
    char *copy = malloc(n);
    if (!copy)
        return;
    memcpy(copy, text, n);
    free(c->client_name);
    c->client_name = copy;
}

static void on_fwinfo_written(vyn_client *c, int status)
{
    if (status < 0) {
        vyn__state_error(c, VYN_ERR_FWINFO);
        return;
    }
    remember_client_name(c);
    if (vyn__read_reply(c, on_fwinfo_reply) < 0)
        vyn__state_error(c, VYN_ERR_FWINFO);
}

void vyn__ask_fw_info(vyn_client *c)
{
    if (vyn__send_request(c, "fwinfo\r\n", on_fwinfo_written) < 0)
        vyn__state_error(c, VYN_ERR_FWINFO);
}

/* ------------------------------------------------------------------------ */
/* Checksum files */

int vyn__read_checksum_file(const char *path, uint32_t *checksum)
{
    assert(checksum && "vynapi/vynapi");
    FILE *f = fopen(path, "r");
    if (!f)
        return 0;
    char text[32];
    size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    text[n] = '\0';
    char *end;
    errno = 0;
    long long value = strtoll(text, &end, 10);
    if (end == text || errno == ERANGE)
        return 0;
    /* Keep the low 32 bits: the file holds a 32-bit pattern. */
    *checksum = (uint32_t)((unsigned long long)value & 0xFFFFFFFFu);
    return 1;
}

static void write_checksum_file(const char *path, uint32_t checksum)
{
    FILE *f = fopen(path, "wb");
    if (!f)
        return;
    fprintf(f, "%d", (int)(int32_t)checksum);
    fclose(f);
}

static int file_present(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return 0;
    fclose(f);
    return 1;
}

/* ------------------------------------------------------------------------ */
/* Downloads */

static void next_step(vyn_client *c)
{
    if (c->sync->is_catalogue)
        vyn__sync_alter(c);
    else
        vyn__state_online(c);
}

/* The downloaded file takes the target's place only when it is what the
 * device announced: the size is exact by now, the checksum is read back
 * from the disk, so a short write the C library did not report is caught
 * too. */
static void finish_download(vyn_client *c)
{
    vyn__stop_reading(c);
    int failed = fclose(c->download_file) != 0;
    c->download_file = NULL;
    if (!failed)
        failed = vyn_crc32_file_fast(c->download_path) != c->announced_checksum;
    if (!failed)
        failed = rename(c->download_path, data_path(c)) != 0;
    if (failed) {
        vyn__close_download_file(c);
        vyn__state_error(c, VYN_ERR_SYNC_TRANSFER);
        return;
    }
    free(c->download_path);
    c->download_path = NULL;
    write_checksum_file(checksum_path(c), c->announced_checksum);
    next_step(c);
}

/* The name of the file a download is written to: the target's, with
 * ".part" added, in the same folder so that the rename is atomic. */
static char *part_path(const char *target)
{
    static const char suffix[] = ".part";
    size_t n = strlen(target);
    if (n > SIZE_MAX - sizeof suffix) /* Catch size_t overflow */
        return NULL;
    char *path = malloc(n + sizeof suffix);
    if (!path)
        return NULL;
    memcpy(path, target, n);
    memcpy(path + n, suffix, sizeof suffix);
    return path;
}

static void queue_progress(vyn_client *c)
{
    vyn_event *e = vyn_event_new(VYN_EVENT_DB_DOWNLOAD_PROGRESS);
    if (!e)
        return;
    e->data.progress.received = (int32_t)c->received;
    e->data.progress.total = (int32_t)c->expected;
    vyn__add_to_event_list(c, e);
}

static void on_download_read(uv_stream_t *stream, ssize_t nread, const uv_buf_t *buf)
{
    vyn_client *c = VYN__CLIENT_OF(stream);
    if (!c->download_file || !vyn__is_api_started(c) || !c->stream ||
        stream != (uv_stream_t *)&c->stream->tcp) {
        free(buf->base);
        return;
    }
    if (nread < 0) {
        free(buf->base);
        vyn__close_download_file(c);
        vyn__state_error(c, VYN_ERR_SYNC_TRANSFER);
        return;
    }
    size_t n = (size_t)nread;
    /* A slow download is fine as long as bytes keep coming. */
    if (n)
        vyn__arm_silence_deadline(c);
    /* A short write to disk would leave a truncated file that looks
     * complete, so it fails the transfer like a broken stream. */
    int write_failed = n && fwrite(buf->base, 1, n, c->download_file) != n;
    free(buf->base);
    if (write_failed) {
        vyn__close_download_file(c);
        vyn__state_error(c, VYN_ERR_SYNC_TRANSFER);
        return;
    }
    c->received += (int64_t)n;
    if (c->sync->is_catalogue)
        queue_progress(c);
    if (c->received == c->expected) {
        finish_download(c);
    } else if (c->received > c->expected) {
        vyn__close_download_file(c);
        vyn__state_error(c, VYN_ERR_SYNC_TRANSFER);
    }
}

static void on_sync_written(vyn_client *c, int status)
{
    if (status < 0) {
        vyn__state_error(c, VYN_ERR_SYNC_REQUEST);
        return;
    }
    vyn__close_download_file(c);
    c->download_path = part_path(data_path(c));
    c->download_file = c->download_path ? fopen(c->download_path, "wb") : NULL;
    if (!c->download_file) {
        vyn__close_download_file(c);
        vyn__state_error(c, VYN_ERR_SYNC_TRANSFER);
        return;
    }
    /* Nothing will arrive for an empty file, so it is complete already. */
    if (c->expected == 0) {
        finish_download(c);
        return;
    }
    vyn__stop_reading(c);
    vyn__arm_silence_deadline(c);
    uv_stream_t *s = (uv_stream_t *)&c->stream->tcp;
    if (uv_read_start(s, vyn__custom_alloc, on_download_read) < 0) {
        vyn__close_download_file(c);
        vyn__state_error(c, VYN_ERR_SYNC_TRANSFER);
    }
}

static void download(vyn_client *c)
{
    c->state = VYN_STATE_SYNCING;
    if (c->sync->is_catalogue)
        vyn__queue_simple_event(c, VYN_EVENT_DB_DOWNLOAD_STARTED);
    if (vyn__send_request(c, c->sync->sync_request, on_sync_written) < 0)
        vyn__state_error(c, VYN_ERR_SYNC_REQUEST);
}

/* ------------------------------------------------------------------------ */
/* Information checks */

static void on_info_reply(vyn_client *c, int status, const char *reply)
{
    if (status < 0) {
        vyn__state_error(c, VYN_ERR_CATALOGUE_INFO);
        return;
    }
    unsigned checksum, size;
    int fields = c->sync->is_catalogue ? sscanf(reply, "dbinfo %x %u", &checksum, &size)
                                       : sscanf(reply, "alterinfo %x %u", &checksum, &size);
    if (fields != 2) {
        vyn__state_error(c, VYN_ERR_CATALOGUE_INFO);
        return;
    }
    /* An empty or missing checksum file is no checksum at all, not -1: a
     * device announcing ffffffff must not make a half-downloaded file
     * current. */
    uint32_t stored = 0;
    if (vyn__read_checksum_file(checksum_path(c), &stored) && stored == (uint32_t)checksum &&
        file_present(data_path(c))) {
        next_step(c);
        return;
    }
    c->received = 0;
    c->expected = (int64_t)size;
    c->announced_checksum = (uint32_t)checksum;
    download(c);
}

static void on_info_written(vyn_client *c, int status)
{
    if (status < 0 || vyn__read_reply(c, on_info_reply) < 0)
        vyn__state_error(c, VYN_ERR_CATALOGUE_INFO);
}

static void check(vyn_client *c, const sync_target *target)
{
    c->sync = target;
    if (vyn__send_request(c, target->info_request, on_info_written) < 0)
        vyn__state_error(c, VYN_ERR_CATALOGUE_INFO);
}

void vyn__sync_database(vyn_client *c)
{
    check(c, &catalogue);
}

void vyn__sync_alter(vyn_client *c)
{
    check(c, &alternatives);
}
