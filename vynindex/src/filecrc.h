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

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_FILECRC_H */
