// vyn-bench-download: catalogue download speed over loopback.  The client
// library downloads the catalogue from a running simulated device, pumped
// either the way the device adapter pumps it (every 50 ms, until the event
// queue is empty) or without pause; in the same run a plain socket copy of
// the same file bytes (one thread sends, one receives into a file) gives
// the speed of the machine's loopback and disk.
//
//   vyn-bench-download --device IP --catalogue FILE --work DIR [--repeat N]
#include "vynapi.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed seconds from a to b; negative if b comes first.
double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The size comes from seeking to the end; -1 when the file cannot be opened.
long long fileSize(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    std::fseek(f, 0, SEEK_END);
    const long long size = std::ftell(f);
    std::fclose(f);
    return size;
}

// ok marks a completed transfer, seconds its timed span, and bytes the last received count.
struct Download {
    bool ok = false;
    double seconds = 0;
    long long bytes = 0;
};

// One catalogue download through the client, from the download start event
// to the last progress report.  timerPump: pull like the adapter's 50 ms
// timer; otherwise pull again at once.
Download downloadOnce(vyn_client* client, const std::string& device, const std::string& work,
                      bool timerPump)
{
    // Clears the catalogue and checksum files that the client was set up with, so each download
    // starts with none of them in the work folder.
    for (const char* name : {"/content.db", "/db.crc", "/alternate.txt", "/alternate.crc"})
        std::remove((work + name).c_str());
    Download result;
    // A failed connect returns ok false with zero seconds.
    if (vyn_connect(client, device.c_str()) != 0)
        return result;
    // Both stay at the epoch value until their event arrives, so a finished still at the epoch
    // marks a download that never completed.
    Clock::time_point started{};
    Clock::time_point finished{};
    // Two minutes for connect, download and going online together; if the deadline passes, the
    // loop ends with ok still false.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
    bool done = false;
    while (!done && Clock::now() < deadline) {
        vyn_event* e = nullptr;
        bool any = false;
        // Drains every queued event before pausing, stopping only on an empty queue or once done.
        while (!done && vyn_event_pull(client, &e) > 0) {
            any = true;
            switch (e->type) {
            case VYN_EVENT_DB_DOWNLOAD_STARTED:
                started = Clock::now();
                break;
            case VYN_EVENT_DB_DOWNLOAD_PROGRESS:
                result.bytes = e->data.progress.received;
                // Only the report with received equal to total stamps the end: 40 of 40 MB sets
                // finished, 39 of 40 does not.
                if (e->data.progress.received == e->data.progress.total)
                    finished = Clock::now();
                break;
            case VYN_EVENT_ONLINE:
                // Going online ends the run, and it counts as success only if the complete
                // progress report came first.
                result.ok = finished != Clock::time_point{};
                done = true;
                break;
            case VYN_EVENT_ERROR:
                std::fprintf(stderr, "client error %d\n", e->data.error);
                done = true;
                break;
            default:
                break;
            }
            // Every pulled event is freed, whatever its type.
            vyn_event_free(&e);
        }
        // The timer pump sleeps 50 ms after every round, while the continuous pump yields with a
        // zero sleep only after a round that found nothing.
        if (timerPump || !any)
            std::this_thread::sleep_for(timerPump ? std::chrono::milliseconds(50)
                                                  : std::chrono::microseconds(0));
    }
    // Events queued by the disconnect are drained, so the next download starts from an empty
    // queue.
    vyn_disconnect(client);
    vyn_event* e = nullptr;
    while (vyn_event_pull(client, &e) > 0)
        vyn_event_free(&e);
    // The timed span runs from the download start to the complete report, leaving out the connect
    // and the wait for online.
    result.seconds = seconds(started, finished);
    return result;
}

// The same bytes through a plain loopback socket into a file.
Download plainCopy(const std::string& source, const std::string& target)
{
    Download result;
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays zero from the value-initialised addr, so the system picks a free one, and
    // getsockname writes it back into addr for the client's connect.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(server, 1) != 0 ||
        ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return result;

    // The sender accepts one connection and streams the source in 64 KiB chunks; closing its end
    // gives the reader end-of-file.
    std::thread sender([server, source] {
        const int peer = ::accept(server, nullptr, nullptr);
        FILE* in = std::fopen(source.c_str(), "rb");
        std::vector<char> buffer(64 * 1024);
        size_t n;
        while (peer >= 0 && in && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
            size_t sent = 0;
            // Loops over partial writes; a failed write drops the rest of that chunk, and the
            // shortfall then shows in ok.
            while (sent < n) {
                const ssize_t w = ::write(peer, buffer.data() + sent, n - sent);
                if (w <= 0)
                    break;
                sent += size_t(w);
            }
        }
        if (in)
            std::fclose(in);
        if (peer >= 0)
            ::close(peer);
    });

    // The clock starts before the socket and file are set up and stops after the target file is
    // closed, so both count in the span.
    const Clock::time_point start = Clock::now();
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    FILE* out = std::fopen(target.c_str(), "wb");
    if (client >= 0 && out &&
        ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        std::vector<char> buffer(64 * 1024);
        ssize_t r;
        // Reads until the sender closes (0) or an error (-1).
        while ((r = ::read(client, buffer.data(), buffer.size())) > 0) {
            std::fwrite(buffer.data(), 1, size_t(r), out);
            result.bytes += r;
        }
    }
    if (out)
        std::fclose(out);
    const Clock::time_point end = Clock::now();
    if (client >= 0)
        ::close(client);
    // Joined before the listening socket is closed, because the thread accepts on it.
    sender.join();
    ::close(server);
    result.seconds = seconds(start, end);
    // Success means the received byte count equals the source file's size.
    result.ok = result.bytes == fileSize(source);
    return result;
}

// An even count takes the upper middle, so {1,2,3,4} gives 3; an empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    std::string device, catalogue, work;
    int repeat = 3;
    // Options are read in pairs, so an unknown option skips its value and a trailing lone argument
    // is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--device")
            device = argv[i + 1];
        else if (opt == "--catalogue")
            catalogue = argv[i + 1];
        else if (opt == "--work")
            work = argv[i + 1];
        else if (opt == "--repeat")
            repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    if (device.empty() || catalogue.empty() || work.empty()) {
        std::fprintf(
            stderr,
            "usage: vyn-bench-download --device IP --catalogue FILE --work DIR [--repeat N]\n");
        // Exit code 2 marks bad usage and 1 a failed run.
        return 2;
    }
    const std::string db = work + "/content.db";
    vyn_client* client = nullptr;
    // One client serves every download, with the same four paths that downloadOnce clears before
    // each run.
    if (vyn_api_init(&client, db.c_str(), (work + "/db.crc").c_str(),
                     (work + "/alternate.txt").c_str(), (work + "/alternate.crc").c_str()) != 0) {
        std::fprintf(stderr, "the client cannot be set up\n");
        return 1;
    }

    // MB means millions of bytes; each speed is this size over a run's seconds, so 40 MB in 0.5 s
    // gives 80 MB/s.
    const double mb = double(fileSize(catalogue)) / 1e6;
    std::vector<double> plain, timer, tight;
    for (int r = 0; r < repeat; ++r) {
        // Interleaved, so that the machine's load falls on all three alike.
        const Download p = plainCopy(catalogue, work + "/plain.db");
        const Download t = downloadOnce(client, device, work, true);
        const Download s = downloadOnce(client, device, work, false);
        // A failed transfer, or a downloaded catalogue whose size differs from the source, ends
        // the bench before any table is printed.
        if (!p.ok || !t.ok || !s.ok || fileSize(db) != fileSize(catalogue)) {
            std::fprintf(stderr, "a transfer failed (plain %d, timer %d, tight %d)\n", p.ok, t.ok,
                         s.ok);
            vyn_api_free(client);
            return 1;
        }
        plain.push_back(mb / p.seconds);
        timer.push_back(mb / t.seconds);
        tight.push_back(mb / s.seconds);
    }
    vyn_api_free(client);

    // Each ratio divides a client median by the plain copy's median: 80 against 200 MB/s gives
    // 0.40.
    const double base = median(plain);
    std::printf("catalogue %.1f MB, %d runs each, medians\n", mb, repeat);
    std::printf("%-44s %10s %8s\n", "transfer", "MB/s", "ratio");
    std::printf("%-44s %10.1f %8.2f\n", "plain socket copy to a file", base, 1.0);
    std::printf("%-44s %10.1f %8.2f\n", "vynapi from vyn-devsim, 50 ms timer pump", median(timer),
                median(timer) / base);
    std::printf("%-44s %10.1f %8.2f\n", "vynapi from vyn-devsim, continuous pump", median(tight),
                median(tight) / base);
    return 0;
}
