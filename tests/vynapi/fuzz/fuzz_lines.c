/* Fuzz target: bytes from the control stream of an online device.
 *
 * The input goes, with a client of its own, through the line framer in two
 * reads, cut where its first byte says, and then whole through the
 * dispatcher, so both the framing and every parser see arbitrary bytes.
 * Whatever arrives, nothing may crash or read outside its buffers; every
 * event produced is pulled and released. */
#include "vynapi_internal.h"

#include <stdint.h>
#include <stdlib.h>

static void drain(vyn_client *c)
{
    vyn_event *e;
    while (vyn_event_pull(c, &e) > 0)
        vyn_event_free(&e);
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vyn_client *c = NULL;
    if (vyn_api_init(&c, "/nonexistent/content.db", "/nonexistent/db.crc",
                     "/nonexistent/alternate.txt", "/nonexistent/alternate.crc") != 0)
        abort();
    const char *bytes = (const char *)data;
    size_t cut = size ? data[0] % (size + 1) : 0;
    vyn__process_received(c, bytes, cut);
    vyn__process_received(c, bytes + cut, size - cut);
    /* The dispatcher alone, without a partial line left over. */
    vyn__reset_partial_line(c);
    vyn__process_message(c, bytes, size);
    drain(c);
    vyn_api_free(c);
    return 0;
}
