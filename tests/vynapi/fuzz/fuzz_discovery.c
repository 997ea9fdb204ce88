/* Fuzz target: a datagram arriving on the discovery socket.
 *
 * Every input gets a client of its own, is checked as a discovery reply and
 * is handed to the reply handler while the client is discovering, as if it
 * came from a device on loopback: first to a broadcast pass, which notes it
 * among the pass's answers when its name is printable text, then to a
 * client looking for that address.  A reply that is accepted there opens a
 * connection attempt to a closed loopback port, which is cancelled at once. */
#include "vynapi_internal.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vyn_client *c = NULL;
    if (vyn_api_init(&c, "/nonexistent/content.db", "/nonexistent/db.crc",
                     "/nonexistent/alternate.txt", "/nonexistent/alternate.crc") != 0)
        abort();
    vyn__set_ports(c, 0, 1);
    uint32_t version = 0;
    int valid = vyn__discovery_reply_check(data, size, &version);
    if (valid && size != VYN_DISCOVERY_REPLY_SIZE)
        abort();

    c->state = VYN_STATE_DISCOVERING;
    struct sockaddr_in from;
    uv_ip4_addr("127.0.0.1", 2201, &from);
    vyn__discovery_reply_received(c, (const char *)data, size, (const struct sockaddr *)&from);
    char name[13];
    const int listed = valid && vyn__discovery_reply_name(data, name);
    if (c->state != VYN_STATE_DISCOVERING || c->answers.count + c->answers.refused > listed)
        abort();
    if (c->answers.count == 1 && strlen(c->answers.devices[0].name) > 12)
        abort();

    c->host = malloc(sizeof "127.0.0.1");
    if (!c->host)
        abort();
    memcpy(c->host, "127.0.0.1", sizeof "127.0.0.1");
    vyn__discovery_reply_received(c, (const char *)data, size, (const struct sockaddr *)&from);
    if (!valid && c->state != VYN_STATE_DISCOVERING)
        abort();
    vyn__close_stream(c);
    vyn_event *e;
    while (vyn_event_pull(c, &e) > 0)
        vyn_event_free(&e);
    vyn_api_free(c);
    return 0;
}
