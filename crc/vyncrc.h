/* The CRC-32 of the device's files: the reflected CRC-32 (polynomial
 * 0xEDB88320) as the device announces its catalogue and alternatives, and
 * the same checksum read fast from whole files, as the search cache needs
 * it to tie itself to the files it was built from.
 *
 * Every function is a plain function of its arguments; nothing is shared
 * but the read-only tables. */
#ifndef VYNCRC_VYNCRC_H
#define VYNCRC_VYNCRC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reflected CRC-32, one entry per byte value. */
extern const uint32_t vyn_crc32_table[256];

/* The checksum register after one more byte. */
uint32_t vyn_crc32_update(uint8_t byte, uint32_t checksum);

/* The device's file checksum: the register over every byte of a file but
 * its last 4, starting from 0xFFFFFFFF, without a final inversion.  A file
 * that does not open, whose size cannot be found or that is shorter than 8
 * bytes gives 0xFFFFFFFF.  Read 512 bytes at a time, byte by byte. */
uint32_t vyn_crc32_calc_from_file(const char *path);

/* The same value, read a megabyte at a time and computed eight bytes per
 * step (by carry-less multiplication where the processor has it). */
uint32_t vyn_crc32_file_fast(const char *path);

/* What ties a cache to a file, from one read of it: its exact size, the
 * device's checksum above, and the standard CRC-32 of every byte (with the
 * final inversion). */
typedef struct vyn_crc32_file_sum_set {
    uint64_t size;
    uint32_t device_crc;
    uint32_t whole_crc;
} vyn_crc32_file_sums_t;

/* 0; 1 when the file cannot be read (device_crc is then 0xFFFFFFFF); 12
 * when memory runs out. */
int vyn_crc32_file_sums(const char *path, vyn_crc32_file_sums_t *out);

#ifdef __cplusplus
}
#endif

#endif /* VYNCRC_VYNCRC_H */
