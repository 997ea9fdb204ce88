/* The file format of a tree (magic "TST", options, node count, then the
 * nodes in pre-order), read back through a bounded input. */
#ifndef VYNINDEX_TSTFILE_H
#define VYNINDEX_TSTFILE_H

#include <stdint.h>
#include <stdio.h>

#include "tsttree.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Magic of a saved tree: "TST" and a zero byte. */
#define TST_FILE_MAGIC "TST"
#define TST_FILE_HEADER_SIZE 12
#define TST_FILE_NODE_SIZE 32

/* ---- bounded input ------------------------------------------------------
 * Saved trees are read back from disk, where files get damaged.  Every read
 * goes through a tst_input_t that knows how many bytes may still be read, so
 * that a loader can check a count against what remains before it allocates
 * anything for it. */
typedef struct tst_input {
    FILE *stream;              /* read from here when not null ... */
    const unsigned char *data; /* ... otherwise from this buffer */
    uint64_t remaining;        /* bytes that may still be read */
} tst_input_t;

/* Reads from stream, at most limit bytes (pass what remains of the file). */
void vyn__tst_input_from_stream(tst_input_t *in, FILE *stream, uint64_t limit);
void vyn__tst_input_from_buffer(tst_input_t *in, const void *data, size_t size);
uint64_t vyn__tst_input_remaining(const tst_input_t *in);
/* 0, or 5 when fewer than n bytes remain or the stream ends early (what
 * remains is then taken as 0). */
int vyn__tst_input_read(tst_input_t *in, void *dst, size_t n);
int vyn__tst_input_read_u32(tst_input_t *in, uint32_t *value);
int vyn__tst_input_read_u64(tst_input_t *in, uint64_t *value);

/* Little-endian writers: 0, or 5 on a short write. */
int vyn__tst_write_u32(FILE *stream, uint32_t value);
int vyn__tst_write_u64(FILE *stream, uint64_t value);

/* Writes one terminal value; 0 or an error code. */
typedef int (*tst_value_writer_t)(FILE *stream, void *value);
/* Reads one terminal value into *value; 0 or an error code, passed through
 * by the loader.  It must check its own counts against
 * vyn__tst_input_remaining before allocating. */
typedef int (*tst_value_reader_t)(tst_input_t *in, void **value);

/* Writes the tree; 0, 5 on a short write, or the value writer's error. */
int vyn__tst_save_to(const tst_t *tree, FILE *stream, tst_value_writer_t value_writer);
/* Reads a tree from in.  *tree is set only on success.  Returns 0, 5 for a
 * short input, 22 for invalid data, 12 when memory runs out, or the value
 * reader's error.  A failed load releases what it built, values read so far
 * included (through value_free, free when null). */
int vyn__tst_load_from(tst_t **tree, tst_input_t *in, tst_value_reader_t value_reader,
                       tst_value_free_t value_free);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_TSTFILE_H */
