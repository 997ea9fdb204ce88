#ifndef GUESTLIMITS_H
#define GUESTLIMITS_H

// The bounds of the guests' server on every axis a guest controls: how many
// connections, how long each wait, how many bytes.  Together they bound the
// server's memory and open files whatever guests send; tests shorten the
// times.
#include <cstddef>

struct GuestLimits {
    size_t connections = 96;          // open at once, in all, well below open files
    size_t connectionsPerAddress = 8; // a phone's browser opens up to 6
    int firstByteMs = 5000;           // a new connection's first request
    int keepAliveMs = 2000;           // idle between requests
    int waitMs = 5000;                // any single wait for a byte
    int requestMs = 10000;            // a whole request, read to answered
    size_t headBytes = 8192;          // request line and headers
    size_t lineBytes = 2048;          // one line of them
    // A Range header: the library matches it with a regular expression
    // whose stack grows with the line (about 1 MB for 2 KB), and a worker
    // thread's stack keeps what it once used.  One range takes 30 bytes.
    size_t rangeLineBytes = 128;
    size_t headerCount = 40;          // headers in a request
    size_t bodyBytes = 4096;          // a request's body once decoded
    size_t sentBodyBytes = 65536;     // the body as sent, chunk framing included
    size_t requestsPerConnection = 100;
};

#endif // GUESTLIMITS_H
