/* The file format of the word index.
 *
 *   8 bytes  "VYNTREE" and a zero byte
 *   4 bytes  the value 3
 *   per tag: "TAG" and a zero byte, the 32-byte NUL-padded name, the tree
 *            (whose terminal values are song number sets)
 *
 * Loading reads from a bounded input: every count is checked against what
 * remains before anything is allocated for it, so a damaged file ends in an
 * error code and never in a crash or an oversized allocation. */
#define _POSIX_C_SOURCE 200809L
#include "vynsearch.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#define INDEX_MAGIC "VYNTREE"
#define INDEX_MAGIC_SIZE 8
#define INDEX_FORMAT 3
#define TAG_MAGIC "TAG"
#define TAG_MAGIC_SIZE 4
#define TAG_RECORD_SIZE (TAG_MAGIC_SIZE + VYN_INDEX_TAG_NAME_SIZE)

int vyn_index_save_to(const vyn_index_t *index, FILE *stream)
{
    if (!index)
        return VYN_INDEX_E_INVALID;
    if (fwrite(INDEX_MAGIC, 1, INDEX_MAGIC_SIZE, stream) != INDEX_MAGIC_SIZE)
        return VYN_INDEX_E_IO;
    int rc = vyn__tst_write_u32(stream, INDEX_FORMAT);
    for (const vyn_index_tag_t *tag = index->tags; tag && rc == 0; tag = tag->next) {
        if (fwrite(TAG_MAGIC, 1, TAG_MAGIC_SIZE, stream) != TAG_MAGIC_SIZE ||
            fwrite(tag->name, 1, VYN_INDEX_TAG_NAME_SIZE, stream) != VYN_INDEX_TAG_NAME_SIZE)
            return VYN_INDEX_E_IO;
        rc = vyn__tst_save_to(tag->tree, stream, vyn__tst_set_value_writer);
    }
    return rc;
}

int vyn_index_save(const vyn_index_t *index, const char *path)
{
    if (!index)
        return VYN_INDEX_E_INVALID;
    FILE *stream = fopen(path, "wb+");
    if (!stream)
        return errno;
    int rc = vyn_index_save_to(index, stream);
    if (fclose(stream) != 0 && rc == 0)
        rc = VYN_INDEX_E_IO;
    return rc;
}

/* A tag read from the file keeps its place in the file's order, so that an
 * index saved again after loading gives the same bytes. */
static vyn_index_tag_t *load_tag(vyn_index_t *index, const char *name)
{
    vyn_index_tag_t **link = &index->tags;
    for (; *link; link = &(*link)->next)
        if (strncmp((*link)->name, name, VYN_INDEX_TAG_NAME_SIZE) == 0)
            return *link;
    vyn_index_tag_t *tag = calloc(1, sizeof *tag);
    if (!tag)
        return NULL;
    memcpy(tag->name, name, VYN_INDEX_TAG_NAME_SIZE);
    *link = tag;
    return tag;
}

static int load_tags(vyn_index_t *index, tst_input_t *in)
{
    unsigned char record[TAG_RECORD_SIZE];
    while (vyn__tst_input_remaining(in) > 0) {
        int rc = vyn__tst_input_read(in, record, sizeof record);
        if (rc != 0)
            return rc;
        if (memcmp(record, TAG_MAGIC, TAG_MAGIC_SIZE) != 0)
            return VYN_INDEX_E_INVALID;
        const char *name = (const char *)record + TAG_MAGIC_SIZE;
        /* The writer pads every name with at least one zero byte. */
        if (name[VYN_INDEX_TAG_NAME_SIZE - 1] != 0)
            return VYN_INDEX_E_INVALID;
        tst_t *tree = NULL;
        rc = vyn__tst_load_from(&tree, in, vyn__tst_set_value_reader, vyn__tst_set_value_free);
        if (rc != 0)
            return rc;
        if (vyn__tst_options(tree) != TST_OPTION_UTF8) {
            vyn__tst_free(tree, vyn__tst_set_value_free);
            return VYN_INDEX_E_INVALID;
        }
        vyn_index_tag_t *tag = load_tag(index, name);
        if (!tag) {
            vyn__tst_free(tree, vyn__tst_set_value_free);
            return VYN_INDEX_E_NOMEM;
        }
        vyn__tst_free(tag->tree, vyn__tst_set_value_free);
        tag->tree = tree;
    }
    return 0;
}

int vyn__index_load_input(vyn_index_t **index, tst_input_t *in)
{
    unsigned char header[INDEX_MAGIC_SIZE + 4];
    if (vyn__tst_input_read(in, header, sizeof header) != 0 ||
        memcmp(header, INDEX_MAGIC, INDEX_MAGIC_SIZE) != 0 || header[8] != INDEX_FORMAT ||
        header[9] != 0 || header[10] != 0 || header[11] != 0)
        return VYN_INDEX_E_FORMAT;
    vyn_index_t *loaded = vyn__make_vyn_index();
    if (!loaded)
        return VYN_INDEX_E_NOMEM;
    int rc = load_tags(loaded, in);
    if (rc != 0) {
        vyn__free_vyn_index(loaded);
        return rc;
    }
    *index = loaded;
    return 0;
}

/* Bytes between the stream's position and its end; 0 when unknown. */
static uint64_t stream_remaining(FILE *stream)
{
    struct stat st;
    long position = ftell(stream);
    if (position < 0 || fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size < position)
        return 0;
    return (uint64_t)(st.st_size - position);
}

int vyn_index_load_from(vyn_index_t **index, FILE *stream)
{
    tst_input_t in;
    vyn__tst_input_from_stream(&in, stream, stream_remaining(stream));
    return vyn__index_load_input(index, &in);
}

int vyn_index_load(vyn_index_t **index, const char *path)
{
    if (*index)
        return VYN_INDEX_E_INVALID;
    FILE *stream = fopen(path, "rb");
    if (!stream)
        return errno;
    int rc = vyn_index_load_from(index, stream);
    fclose(stream);
    return rc;
}
