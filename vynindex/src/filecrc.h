/* The checksum that ties the cache file to the catalogue and alternatives
 * files it was built from. */
#ifndef VYNINDEX_FILECRC_H
#define VYNINDEX_FILECRC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The same value as crc32_calc_from_file (the CRC-32 register of the file
 * without its last 4 bytes, from 0xFFFFFFFF, no final inversion;
 * 0xFFFFFFFF for a file that cannot be read or is shorter than 8 bytes),
 * computed eight bytes at a time. */
uint32_t file_crc32(const char *path);

/* What ties the cache to a file: its exact size, the device's checksum
 * above, and the standard CRC-32 of every byte (with the final inversion),
 * all from one read of the file. */
typedef struct file_checksum_set {
    uint64_t size;
    uint32_t device_crc;
    uint32_t whole_crc;
} file_checksums_t;

/* 0, 1 when the file cannot be read (device_crc then 0xFFFFFFFF), 12 when
 * memory runs out. */
int file_checksums(const char *path, file_checksums_t *out);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_FILECRC_H */
