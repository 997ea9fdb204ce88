/* The result codes of the catalogue library.
 *
 * A function of vynindex that can fail returns an int: VYN_INDEX_OK (0) on
 * success, one of the library's own codes below, the errno of a file that
 * could not be opened (ENOENT, EACCES, ...), or an SQLite result code passed
 * on as SQLite gave it.  The library's own codes keep the values of the
 * errno constants they stand for, so they share the number space of both
 * errno and SQLite (12 is also SQLITE_NOTFOUND, 5 SQLITE_BUSY): a caller
 * tells them apart by the function it called, which documents what it may
 * return. */
#ifndef VYNINDEX_VYNRESULT_H
#define VYNINDEX_VYNRESULT_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum vyn_index_result {
    VYN_INDEX_OK = 0,
    /* A file of another format or version, or one whose checksum cannot
     * be taken. */
    VYN_INDEX_E_FORMAT = 1,
    /* A read or write came short (EIO). */
    VYN_INDEX_E_IO = 5,
    /* Memory ran out (ENOMEM). */
    VYN_INDEX_E_NOMEM = 12,
    /* Invalid data or arguments (EINVAL). */
    VYN_INDEX_E_INVALID = 22
} vyn_index_result_t;

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_VYNRESULT_H */
