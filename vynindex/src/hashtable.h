/* Chained hash table with pointer-sized keys and values.
 *
 * Used for the search weights of a query (song number to weight) and for the
 * black list (song number to itself).  Integer keys and values travel as
 * pointers: (void *)(intptr_t)n.  The bucket count follows a fixed table of
 * primes and the table grows once it holds a third of its bucket count. */
#ifndef VYNINDEX_HASHTABLE_H
#define VYNINDEX_HASHTABLE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HASH_TABLE_PRIME_COUNT 24

extern const uint32_t vyn__hash_table_primes[HASH_TABLE_PRIME_COUNT];

typedef void *hash_table_key_t;
typedef void *hash_table_value_t;

typedef uint32_t (*hash_table_hash_fn)(hash_table_key_t key);
/* Non-zero when the two keys are equal. */
typedef int (*hash_table_equal_fn)(hash_table_key_t a, hash_table_key_t b);
typedef void (*hash_table_key_free_fn)(hash_table_key_t key);
typedef void (*hash_table_value_free_fn)(hash_table_value_t value);

typedef struct hash_table_entry {
    hash_table_key_t key;
    hash_table_value_t value;
    struct hash_table_entry *next;
} hash_table_entry_t;

typedef struct hash_table {
    hash_table_entry_t **buckets;
    uint32_t bucket_count;
    hash_table_hash_fn hash;
    hash_table_equal_fn equal;
    hash_table_key_free_fn key_free;
    hash_table_value_free_fn value_free;
    uint32_t entry_count;
    uint32_t prime_index;
} hash_table_t;

typedef struct hash_table_iterator {
    hash_table_t *table;
    hash_table_entry_t *next_entry;
    uint32_t next_bucket;
} hash_table_iterator_t;

/* The 32-bit MurmurHash3 finalizer of the key's low 32 bits. */
uint32_t vyn__int_hash(hash_table_key_t key);
/* The key's low 32 bits as they are. */
uint32_t vyn__identity_hash(hash_table_key_t key);
/* Plain integer equality of the two keys. */
int vyn__int_equal(hash_table_key_t a, hash_table_key_t b);

/* Empty table with 193 buckets; null when memory runs out. */
hash_table_t *vyn__hash_table_new(hash_table_hash_fn hash, hash_table_equal_fn equal);
/* Releases every entry through the free functions, then the table.  A null
 * table is ignored. */
void vyn__hash_table_free(hash_table_t *table);
void vyn__hash_table_register_free_functions(hash_table_t *table, hash_table_key_free_fn key_free,
                                             hash_table_value_free_fn value_free);
/* 1, or 0 when memory runs out (the table is then unchanged).  An equal key
 * already present gives up its old key and value through the free
 * functions and takes the new ones. */
int vyn__hash_table_insert(hash_table_t *table, hash_table_key_t key, hash_table_value_t value);
/* The value, or 0 when absent; a stored 0 cannot be told from absence. */
hash_table_value_t vyn__hash_table_lookup(hash_table_t *table, hash_table_key_t key);
/* 1 if removed (free functions called), else 0. */
int vyn__hash_table_remove(hash_table_t *table, hash_table_key_t key);
uint32_t vyn__hash_table_num_entries(const hash_table_t *table);

/* Bucket by bucket, chain order within a bucket.  The table must not change
 * while an iterator walks it. */
void vyn__hash_table_iterate(hash_table_t *table, hash_table_iterator_t *iterator);
int vyn__hash_table_iter_has_more(hash_table_iterator_t *iterator);
/* The next entry's value, 0 at the end. */
hash_table_value_t vyn__hash_table_iter_next(hash_table_iterator_t *iterator);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_HASHTABLE_H */
