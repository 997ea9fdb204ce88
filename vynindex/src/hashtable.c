/* Chained hash table with pointer-sized keys and values.
 *
 * The bucket count walks up a fixed table of primes: once the entries reach
 * a third of the buckets, the next insert first moves every entry into the
 * next larger array.  A failed growth leaves the table as it was. */
#include "hashtable.h"

#include <assert.h>
#include <stdlib.h>

/* Each prime is about twice the one before; grow steps prime_index one place along this table, and
   past its end sizes the array from the entry count instead. */
const uint32_t vyn__hash_table_primes[HASH_TABLE_PRIME_COUNT] = {
    193,      389,      769,      1543,      3079,      6151,      12289,     24593,
    49157,    98317,    196613,   393241,    786433,    1572869,   3145739,   6291469,
    12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741,
};

uint32_t vyn__int_hash(hash_table_key_t key)
{
    /* Only the low 32 bits of the key are hashed, so keys that differ only above bit 31 always
       share a bucket. */
    uint32_t x = (uint32_t)(uintptr_t)key;
    x ^= x >> 16;
    /* The shift-multiply rounds spread every input bit over the whole result, so consecutive song
       numbers fall into unrelated buckets once reduced modulo the prime. */
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

uint32_t vyn__identity_hash(hash_table_key_t key)
{
    /* With this hash the bucket is simply the key modulo the prime bucket count. */
    return (uint32_t)(uintptr_t)key;
}

int vyn__int_equal(hash_table_key_t a, hash_table_key_t b)
{
    return a == b;
}

hash_table_t *vyn__hash_table_new(hash_table_hash_fn hash, hash_table_equal_fn equal)
{
    assert(hash && equal);
    hash_table_t *table = calloc(1, sizeof *table);
    if (!table)
        return NULL;
    /* calloc has left prime_index at 0, which matches this first bucket count of 193. */
    table->bucket_count = vyn__hash_table_primes[0];
    table->buckets = calloc(table->bucket_count, sizeof *table->buckets);
    if (!table->buckets) {
        free(table);
        return NULL;
    }
    table->hash = hash;
    table->equal = equal;
    return table;
}

/* The free functions are read when an entry goes, not when it was inserted, so registering them
   later also covers entries already stored. */
static void free_entry(hash_table_t *table, hash_table_entry_t *entry)
{
    if (table->key_free)
        table->key_free(entry->key);
    if (table->value_free)
        table->value_free(entry->value);
    free(entry);
}

void vyn__hash_table_free(hash_table_t *table)
{
    if (!table)
        return;
    for (uint32_t b = 0; b < table->bucket_count; ++b) {
        hash_table_entry_t *entry = table->buckets[b];
        while (entry) {
            hash_table_entry_t *next = entry->next;
            free_entry(table, entry);
            entry = next;
        }
    }
    free(table->buckets);
    free(table);
}

void vyn__hash_table_register_free_functions(hash_table_t *table, hash_table_key_free_fn key_free,
                                             hash_table_value_free_fn value_free)
{
    assert(table);
    table->key_free = key_free;
    table->value_free = value_free;
}

static uint32_t bucket_of(const hash_table_t *table, hash_table_key_t key)
{
    return table->hash(key) % table->bucket_count;
}

/* 1, or 0 when the larger bucket array cannot be had. */
static int grow(hash_table_t *table)
{
    uint32_t index = table->prime_index + 1;
    /* Past the 24th prime the count becomes ten times the entries, capped at UINT32_MAX; for
       example 200,000,000 entries would ask for 2,000,000,000 buckets. */
    uint64_t count = index < HASH_TABLE_PRIME_COUNT ? vyn__hash_table_primes[index]
                                                    : (uint64_t)table->entry_count * 10;
    if (count > UINT32_MAX)
        count = UINT32_MAX;
    /* The new array is had before anything changes, so a failed calloc leaves buckets, count and
       prime_index as they were. */
    hash_table_entry_t **buckets = calloc((size_t)count, sizeof *buckets);
    if (!buckets)
        return 0;
    hash_table_entry_t **old = table->buckets;
    uint32_t old_count = table->bucket_count;
    /* bucket_count must hold the new size before rehashing, because bucket_of reduces by
       table->bucket_count. */
    table->buckets = buckets;
    table->bucket_count = (uint32_t)count;
    table->prime_index = index;
    for (uint32_t b = 0; b < old_count; ++b) {
        hash_table_entry_t *entry = old[b];
        while (entry) {
            hash_table_entry_t *next = entry->next;
            uint32_t nb = bucket_of(table, entry->key);
            /* Each moved entry goes to the head of its new chain, so chain order is not kept
               across growth. */
            entry->next = buckets[nb];
            buckets[nb] = entry;
            entry = next;
        }
    }
    free(old);
    return 1;
}

int vyn__hash_table_insert(hash_table_t *table, hash_table_key_t key, hash_table_value_t value)
{
    assert(table);
    /* Grows when entries times three reach the bucket count: with 193 buckets, 64 entries give 192
       and stay, 65 give 195 and the insert grows to 389 first. The check runs before the key is
       looked for, so replacing an existing key can also grow the table; the 64-bit product cannot
       overflow. */
    if ((uint64_t)table->entry_count * 3 / table->bucket_count >= 1 && !grow(table))
        return 0;
    /* Taken after any growth, since grow changes the modulus. */
    uint32_t b = bucket_of(table, key);
    for (hash_table_entry_t *entry = table->buckets[b]; entry; entry = entry->next) {
        if (!table->equal(entry->key, key))
            continue;
        /* Release what is replaced, but never what is stored again. */
        if (table->key_free && entry->key != key)
            table->key_free(entry->key);
        if (table->value_free && entry->value != value)
            table->value_free(entry->value);
        entry->key = key;
        entry->value = value;
        return 1;
    }
    /* If this allocation fails after a growth, the table holds the same entries in more buckets. */
    hash_table_entry_t *entry = malloc(sizeof *entry);
    if (!entry)
        return 0;
    entry->key = key;
    entry->value = value;
    entry->next = table->buckets[b];
    table->buckets[b] = entry;
    ++table->entry_count;
    return 1;
}

hash_table_value_t vyn__hash_table_lookup(hash_table_t *table, hash_table_key_t key)
{
    assert(table);
    for (hash_table_entry_t *entry = table->buckets[bucket_of(table, key)]; entry;
         entry = entry->next) {
        if (table->equal(entry->key, key))
            return entry->value;
    }
    return 0;
}

int vyn__hash_table_remove(hash_table_t *table, hash_table_key_t key)
{
    assert(table);
    /* link points at the pointer that refers to the entry under test, so removing the chain head
       and removing a later entry are the same assignment. */
    hash_table_entry_t **link = &table->buckets[bucket_of(table, key)];
    for (; *link; link = &(*link)->next) {
        hash_table_entry_t *entry = *link;
        if (table->equal(entry->key, key)) {
            *link = entry->next;
            --table->entry_count;
            free_entry(table, entry);
            return 1;
        }
    }
    return 0;
}

uint32_t vyn__hash_table_num_entries(const hash_table_t *table)
{
    assert(table);
    return table->entry_count;
}

/* Leaves next_entry on the first entry at or after bucket next_bucket. */
static void iter_seek(hash_table_iterator_t *iterator)
{
    hash_table_t *table = iterator->table;
    /* Skips empty buckets; next_bucket ends one past the bucket whose chain was taken, or at
       bucket_count when none is left. */
    while (!iterator->next_entry && iterator->next_bucket < table->bucket_count)
        iterator->next_entry = table->buckets[iterator->next_bucket++];
}

void vyn__hash_table_iterate(hash_table_t *table, hash_table_iterator_t *iterator)
{
    assert(table && iterator);
    iterator->table = table;
    iterator->next_entry = NULL;
    iterator->next_bucket = 0;
    iter_seek(iterator);
}

int vyn__hash_table_iter_has_more(hash_table_iterator_t *iterator)
{
    return iterator->next_entry != NULL;
}

hash_table_value_t vyn__hash_table_iter_next(hash_table_iterator_t *iterator)
{
    hash_table_entry_t *entry = iterator->next_entry;
    if (!entry)
        return 0;
    /* The iterator moves to the successor before returning, so the entry just returned is no
       longer referenced by it. */
    iterator->next_entry = entry->next;
    iter_seek(iterator);
    return entry->value;
}
