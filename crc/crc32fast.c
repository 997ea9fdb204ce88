/* File checksums read fast, eight bytes per step.
 *
 * Opening a catalogue with a current cache checksums the whole catalogue
 * file, which is far larger than the cache's own header.  A byte-at-a-time
 * table walk would cost more than loading the cache itself, so the same
 * checksum is computed here with large reads, by carry-less multiplication
 * where the processor has it and eight derived tables (slicing by eight)
 * elsewhere and for the tail. */
#include "vyncrc.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HAVE_CLMUL_PATH 1
#include <immintrin.h>
/* Whether the processor has carry-less multiplication; set with the
 * tables. */
static int g_clmul;
#endif

#define READ_SIZE (1 << 20)
#define UNREADABLE 0xFFFFFFFFu

/* Derived from the byte table once per process, before first use, by
 * whichever thread comes first; read-only after that. */
static uint32_t g_tables[8][256];
static pthread_once_t g_tables_once = PTHREAD_ONCE_INIT;

static void make_tables(void)
{
    for (int b = 0; b < 256; b++)
        g_tables[0][b] = vyn_crc32_table[b];
    for (int k = 1; k < 8; k++)
        for (int b = 0; b < 256; b++) {
            uint32_t prev = g_tables[k - 1][b];
            g_tables[k][b] = (prev >> 8) ^ g_tables[0][prev & 0xFF];
        }
#ifdef HAVE_CLMUL_PATH
    __builtin_cpu_init();
    g_clmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif
}

static uint32_t load_le32(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint32_t update(uint32_t crc, const unsigned char *p, size_t n)
{
    while (n >= 8) {
        uint32_t lo = load_le32(p) ^ crc;
        uint32_t hi = load_le32(p + 4);
        crc = g_tables[7][lo & 0xFF] ^ g_tables[6][(lo >> 8) & 0xFF] ^
              g_tables[5][(lo >> 16) & 0xFF] ^ g_tables[4][lo >> 24] ^ g_tables[3][hi & 0xFF] ^
              g_tables[2][(hi >> 8) & 0xFF] ^ g_tables[1][(hi >> 16) & 0xFF] ^
              g_tables[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n-- > 0)
        crc = g_tables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

#ifdef HAVE_CLMUL_PATH
/* Carry-less multiplication folding (Gopal et al., "Fast CRC Computation
 * for Generic Polynomials Using PCLMULQDQ"), bit-reflected constants of the
 * CRC-32 polynomial.  Takes and gives the bare register; n is at least 64
 * and a multiple of 16. */
__attribute__((target("pclmul,sse4.1"))) static uint32_t
update_clmul(uint32_t crc, const unsigned char *p, size_t n)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);

    __m128i x1 = _mm_loadu_si128((const __m128i *)(const void *)(p + 0x00));
    __m128i x2 = _mm_loadu_si128((const __m128i *)(const void *)(p + 0x10));
    __m128i x3 = _mm_loadu_si128((const __m128i *)(const void *)(p + 0x20));
    __m128i x4 = _mm_loadu_si128((const __m128i *)(const void *)(p + 0x30));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128((int)crc));
    p += 64;
    n -= 64;
    while (n >= 64) {
        __m128i x5 = _mm_clmulepi64_si128(x1, k1k2, 0x00);
        __m128i x6 = _mm_clmulepi64_si128(x2, k1k2, 0x00);
        __m128i x7 = _mm_clmulepi64_si128(x3, k1k2, 0x00);
        __m128i x8 = _mm_clmulepi64_si128(x4, k1k2, 0x00);
        x1 = _mm_clmulepi64_si128(x1, k1k2, 0x11);
        x2 = _mm_clmulepi64_si128(x2, k1k2, 0x11);
        x3 = _mm_clmulepi64_si128(x3, k1k2, 0x11);
        x4 = _mm_clmulepi64_si128(x4, k1k2, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5),
                           _mm_loadu_si128((const __m128i *)(const void *)(p + 0x00)));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6),
                           _mm_loadu_si128((const __m128i *)(const void *)(p + 0x10)));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7),
                           _mm_loadu_si128((const __m128i *)(const void *)(p + 0x20)));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8),
                           _mm_loadu_si128((const __m128i *)(const void *)(p + 0x30)));
        p += 64;
        n -= 64;
    }
    /* Four lanes into one. */
    __m128i x5 = _mm_clmulepi64_si128(x1, k3k4, 0x00);
    x1 = _mm_clmulepi64_si128(x1, k3k4, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
    x5 = _mm_clmulepi64_si128(x1, k3k4, 0x00);
    x1 = _mm_clmulepi64_si128(x1, k3k4, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x3), x5);
    x5 = _mm_clmulepi64_si128(x1, k3k4, 0x00);
    x1 = _mm_clmulepi64_si128(x1, k3k4, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x4), x5);
    while (n >= 16) {
        x2 = _mm_loadu_si128((const __m128i *)(const void *)p);
        x5 = _mm_clmulepi64_si128(x1, k3k4, 0x00);
        x1 = _mm_clmulepi64_si128(x1, k3k4, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
        p += 16;
        n -= 16;
    }
    /* 128 bits to 64, then Barrett reduction to 32. */
    x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, mask32);
    x1 = _mm_clmulepi64_si128(x1, k5k0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    x2 = _mm_and_si128(x1, mask32);
    x2 = _mm_clmulepi64_si128(x2, poly, 0x10);
    x2 = _mm_and_si128(x2, mask32);
    x2 = _mm_clmulepi64_si128(x2, poly, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return (uint32_t)_mm_extract_epi32(x1, 1);
}

#endif

static uint32_t update_any(uint32_t crc, const unsigned char *p, size_t n)
{
#ifdef HAVE_CLMUL_PATH
    if (n >= 64 && g_clmul) {
        size_t bulk = n & ~(size_t)15;
        crc = update_clmul(crc, p, bulk);
        p += bulk;
        n -= bulk;
    }
#endif
    return update(crc, p, n);
}

int vyn_crc32_file_sums(const char *path, vyn_crc32_file_sums_t *out)
{
    pthread_once(&g_tables_once, make_tables);
    out->size = 0;
    out->device_crc = UNREADABLE;
    out->whole_crc = 0;
    FILE *f = fopen(path, "rb");
    if (!f)
        return 1;
    unsigned char *buffer = malloc(READ_SIZE);
    if (!buffer) {
        fclose(f);
        return 12;
    }
    long end = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        end = ftell(f);
    if (end < 0 || fseek(f, 0, SEEK_SET) != 0) {
        free(buffer);
        fclose(f);
        return 1;
    }
    /* The device's checksum leaves out the last 4 bytes of a file of 8 or
     * more; the register there is taken on the way through the whole. */
    uint64_t cut = end >= 8 ? (uint64_t)end - 4 : 0;
    uint64_t position = 0;
    uint32_t crc = UNREADABLE;
    int have_device = cut == 0;
    size_t got;
    while ((got = fread(buffer, 1, READ_SIZE, f)) > 0) {
        size_t before = 0;
        if (!have_device) {
            before = cut - position < got ? (size_t)(cut - position) : got;
            crc = update_any(crc, buffer, before);
            if (position + before == cut) {
                out->device_crc = crc;
                have_device = 1;
            }
        }
        crc = update_any(crc, buffer + before, got - before);
        position += got;
    }
    int failed = ferror(f) != 0;
    free(buffer);
    fclose(f);
    if (failed)
        return 1;
    if (!have_device)
        out->device_crc = crc; /* the file shrank while it was read */
    out->size = position;
    out->whole_crc = ~crc;
    return 0;
}

uint32_t vyn_crc32_file_fast(const char *path)
{
    vyn_crc32_file_sums_t sums;
    if (vyn_crc32_file_sums(path, &sums) == 12)
        return vyn_crc32_calc_from_file(path); /* the plain walk needs no buffer */
    return sums.device_crc;
}
