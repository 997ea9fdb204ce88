/* Fuzz target: a datagram arriving on the discovery socket.
 *
 * Every input is checked as a discovery reply and handed to the reply
 * handler while the client is discovering, as if it came from a device on
 * loopback.  A reply that is accepted opens a connection attempt to a closed
 * loopback port, which is cancelled at once. */
#include "vynapi_internal.h"

#include <stdint.h>
#include <stdlib.h>

static void release_client(void)
{
    vyn_api_free();
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!vyn__client) {
        if (vyn_api_init("/nonexistent/content.db", "/nonexistent/db.crc",
                         "/nonexistent/alternate.txt", "/nonexistent/alternate.crc") != 0)
            abort();
        vyn__set_ports(0, 1);
        atexit(release_client);
    }
    uint32_t version = 0;
    int valid = vyn__discovery_reply_check(data, size, &version);
    if (valid && size != VYN_DISCOVERY_REPLY_SIZE)
        abort();

    vyn__client->state = VYN_STATE_DISCOVERING;
    struct sockaddr_in from;
    uv_ip4_addr("127.0.0.1", 2201, &from);
    vyn__discovery_reply_received((const char *)data, size, (const struct sockaddr *)&from);
    if (!valid && vyn__client->state != VYN_STATE_DISCOVERING)
        abort();
    vyn__close_stream();
    vyn_event *e;
    while (vyn_event_pull(&e))
        vyn_event_free(&e);
    return 0;
}
