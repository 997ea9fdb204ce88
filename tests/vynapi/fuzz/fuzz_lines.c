/* Fuzz target: bytes from the control stream of an online device.
 *
 * The input goes through the line framer in two reads, cut where its first
 * byte says, and then whole through the dispatcher, so both the framing and
 * every parser see arbitrary bytes.  Whatever arrives, nothing may crash or
 * read outside its buffers; every event produced is pulled and released. */
#include "vynapi_internal.h"

#include <stdint.h>
#include <stdlib.h>

static void release_client(void)
{
    vyn_api_free();
}

static void drain(void)
{
    vyn_event *e;
    while (vyn_event_pull(&e))
        vyn_event_free(&e);
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!vyn__client) {
        if (vyn_api_init("/nonexistent/content.db", "/nonexistent/db.crc",
                         "/nonexistent/alternate.txt", "/nonexistent/alternate.crc") != 0)
            abort();
        atexit(release_client);
    }
    const char *bytes = (const char *)data;
    size_t cut = size ? data[0] % (size + 1) : 0;
    vyn__process_received(bytes, cut);
    vyn__process_received(bytes + cut, size - cut);
    /* Start the next input without a partial line left over. */
    vyn__reset_partial_line();
    vyn__process_message(bytes, size);
    drain();
    return 0;
}
