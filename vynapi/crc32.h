#ifndef VYNAPI_CRC32_H
#define VYNAPI_CRC32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reflected CRC-32 (polynomial 0xEDB88320), one entry per byte value. */
extern const uint32_t cr3tab[256];

/* The checksum register after one more byte. */
uint32_t crc32_update(uint8_t byte, uint32_t checksum);

/* Checksum of a file without its last 4 bytes, starting from 0xFFFFFFFF and
 * without a final inversion.  A file that does not open, whose size cannot
 * be found or that is shorter than 8 bytes gives 0xFFFFFFFF.  The search
 * index cache stores it to notice a changed catalogue. */
uint32_t crc32_calc_from_file(const char *path);

#ifdef __cplusplus
}
#endif

#endif /* VYNAPI_CRC32_H */
