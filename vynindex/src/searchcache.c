/* The cache file "search.index": the word index saved after a build, so
 * that a restart with unchanged catalogue and alternatives skips the build.
 *
 *   0  18 bytes  "VYN-MANAGER-INDEX" and a zero byte
 *  18   4        format version 0x3000F00B
 *  22   4        the device's checksum of the catalogue file
 *  26   4        the device's checksum of the alternatives file (0 without)
 *  30   8        length of the whole file
 *  38   8        size of the catalogue file
 *  46   4        CRC-32 of the whole catalogue file
 *  50   8        size of the alternatives file (0 without one)
 *  58   4        CRC-32 of the whole alternatives file (0 without one)
 *  62            the index (vyn_index_save_to)
 *
 * The device's checksum leaves out a file's last 4 bytes, so on its own it
 * would keep a cache for a file changed only there; the exact sizes and the
 * checksums of every byte make the cache belong to the very files it was
 * built from.  Versions before this one ended the header at 38: the version
 * is judged before anything past it is read.
 *
 * The file is read back from disk, where files get damaged: any fault in it
 * only makes the index obsolete, and the loader reads no count or length it
 * has not checked against what remains of the file. */
#define _POSIX_C_SOURCE 200809L
#include <assert.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <stdint.h>
#include <sys/stat.h>

#include "mediadb_internal.h"
#include "searchcache.h"
#include "vyncrc.h"

#define CACHE_MAGIC "VYN-MANAGER-INDEX"
#define CACHE_MAGIC_SIZE 18
#define CACHE_LENGTH_OFFSET 30
#define UNREADABLE_CRC 0xFFFFFFFFu
#define STREAM_BUFFER_SIZE (1 << 20)

void vyn__clear_search_index(vyn_media_db_t *h)
{
    vyn__free_vyn_index(h->search_index.index);
    memset(&h->search_index, 0, sizeof h->search_index);
}

/* The checksums of the catalogue and alternatives files, the latter all 0
 * when the handle has none; 0, or non-zero when a file cannot be read. */
static int files_checksums(const vyn_media_db_t *h, vyn_crc32_file_sums_t *db,
                           vyn_crc32_file_sums_t *alternatives)
{
    memset(alternatives, 0, sizeof *alternatives);
    int rc = vyn_crc32_file_sums(h->dbfilename, db);
    if (rc == 0 && h->alternatives_filename)
        rc = vyn_crc32_file_sums(h->alternatives_filename, alternatives);
    return rc;
}

int vyn__search_cache_read_header(tst_input_t *in, search_cache_header_t *header)
{
    char magic[CACHE_MAGIC_SIZE];
    int rc = vyn__tst_input_read(in, magic, sizeof magic);
    if (rc == 0 && memcmp(magic, CACHE_MAGIC, CACHE_MAGIC_SIZE) != 0)
        rc = VYN_INDEX_E_INVALID;
    if (rc == 0)
        rc = vyn__tst_input_read_u32(in, &header->version);
    if (rc == 0 && header->version != VYN_CACHE_VERSION)
        rc = VYN_INDEX_E_INVALID;
    if (rc == 0)
        rc = vyn__tst_input_read_u32(in, &header->db_crc);
    if (rc == 0)
        rc = vyn__tst_input_read_u32(in, &header->alternatives_crc);
    if (rc == 0)
        rc = vyn__tst_input_read_u64(in, &header->length);
    if (rc == 0)
        rc = vyn__tst_input_read_u64(in, &header->db_size);
    if (rc == 0)
        rc = vyn__tst_input_read_u32(in, &header->db_whole_crc);
    if (rc == 0)
        rc = vyn__tst_input_read_u64(in, &header->alternatives_size);
    if (rc == 0)
        rc = vyn__tst_input_read_u32(in, &header->alternatives_whole_crc);
    return rc;
}

/* The header is judged before the index is read: a cache for other files
 * would be thrown away after loading anyway. */
static int header_is_current(const vyn_media_db_t *h, const search_cache_header_t *header,
                             uint64_t length)
{
    vyn_crc32_file_sums_t db, alternatives;
    if (header->length != length || files_checksums(h, &db, &alternatives) != 0)
        return 0;
    return header->db_crc == db.device_crc && header->alternatives_crc == alternatives.device_crc &&
           header->db_size == db.size && header->db_whole_crc == db.whole_crc &&
           header->alternatives_size == alternatives.size &&
           header->alternatives_whole_crc == alternatives.whole_crc;
}

/* The index part is read into memory in one piece and parsed from there:
 * the tree consists of millions of small records, and reading each through
 * the stream costs more than all the parsing. */
static int load_index(FILE *stream, uint64_t length, vyn_index_t **index)
{
    tst_input_t in;
    unsigned char *data = length <= SIZE_MAX ? malloc(length ? (size_t)length : 1) : NULL;
    if (data) {
        if (fread(data, 1, (size_t)length, stream) != length) {
            free(data);
            return VYN_INDEX_E_IO;
        }
        vyn__tst_input_from_buffer(&in, data, (size_t)length);
    } else {
        /* Without memory for the whole file the stream still serves. */
        vyn__tst_input_from_stream(&in, stream, length);
    }
    int rc = vyn__index_load_input(index, &in);
    free(data);
    return rc;
}

static int read_cache(vyn_media_db_t *h, FILE *stream, uint64_t length)
{
    tst_input_t in;
    vyn__tst_input_from_stream(&in, stream, length);
    search_cache_header_t header;
    int rc = vyn__search_cache_read_header(&in, &header);
    if (rc != 0)
        return rc;
    if (!header_is_current(h, &header, length))
        return VYN_INDEX_E_INVALID;
    vyn_index_t *index = NULL;
    rc = load_index(stream, vyn__tst_input_remaining(&in), &index);
    if (rc != 0)
        return rc;
    h->search_index.index = index;
    h->search_index.version = header.version;
    h->search_index.db_crc = header.db_crc;
    h->search_index.alternatives_crc = header.alternatives_crc;
    h->search_index.db_size = header.db_size;
    h->search_index.db_whole_crc = header.db_whole_crc;
    h->search_index.alternatives_size = header.alternatives_size;
    h->search_index.alternatives_whole_crc = header.alternatives_whole_crc;
    return 0;
}

void vyn__load_search_cache(vyn_media_db_t *h)
{
    vyn__clear_search_index(h);
    h->obsolete = 1;
    FILE *stream = fopen(h->local_search_cache_index_filename, "rb");
    if (!stream)
        return;
    struct stat st;
    if (fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode) &&
        read_cache(h, stream, (uint64_t)st.st_size) == 0)
        h->obsolete = 0;
    fclose(stream);
}

static int write_header(FILE *stream, const vyn_crc32_file_sums_t *db,
                        const vyn_crc32_file_sums_t *alternatives)
{
    if (fwrite(CACHE_MAGIC, 1, CACHE_MAGIC_SIZE, stream) != CACHE_MAGIC_SIZE)
        return VYN_INDEX_E_IO;
    int rc = vyn__tst_write_u32(stream, VYN_CACHE_VERSION);
    if (rc == 0)
        rc = vyn__tst_write_u32(stream, db->device_crc);
    if (rc == 0)
        rc = vyn__tst_write_u32(stream, alternatives->device_crc);
    if (rc == 0)
        rc = vyn__tst_write_u64(stream, 0);
    if (rc == 0)
        rc = vyn__tst_write_u64(stream, db->size);
    if (rc == 0)
        rc = vyn__tst_write_u32(stream, db->whole_crc);
    if (rc == 0)
        rc = vyn__tst_write_u64(stream, alternatives->size);
    if (rc == 0)
        rc = vyn__tst_write_u32(stream, alternatives->whole_crc);
    return rc;
}

/* Writes the file's length into its header; 0 or 5. */
static int write_length(FILE *stream)
{
    long length = ftell(stream);
    if (length < 0 || fseek(stream, CACHE_LENGTH_OFFSET, SEEK_SET) != 0)
        return VYN_INDEX_E_IO;
    return vyn__tst_write_u64(stream, (uint64_t)length);
}

int vyn_save_search_index_to_file(vyn_media_db_t *h, const char *filename)
{
    assert(h && filename);
    FILE *stream = fopen(filename, "wb");
    if (!stream)
        return errno;
    if (h->obsolete || !h->search_index.index) {
        /* An index still being built, or none, must not become a cache:
         * its header would vouch for an index that is not complete.  The
         * empty file makes the next open rebuild. */
        fclose(stream);
        return VYN_INDEX_E_INVALID;
    }
    vyn_crc32_file_sums_t db, alternatives;
    /* A file the device's checksum cannot cover (shorter than 8 bytes)
     * gets no cache, as the device dialogue cannot vouch for it either. */
    if (files_checksums(h, &db, &alternatives) != 0 || db.device_crc == UNREADABLE_CRC ||
        alternatives.device_crc == UNREADABLE_CRC) {
        fclose(stream);
        return VYN_INDEX_E_FORMAT;
    }
    char *buffer = malloc(STREAM_BUFFER_SIZE);
    if (buffer)
        setvbuf(stream, buffer, _IOFBF, STREAM_BUFFER_SIZE);
    int rc = write_header(stream, &db, &alternatives);
    if (rc == 0)
        rc = vyn_index_save_to(h->search_index.index, stream);
    if (rc == 0)
        rc = write_length(stream);
    if (fclose(stream) != 0 && rc == 0)
        rc = VYN_INDEX_E_IO;
    free(buffer);
    return rc;
}
