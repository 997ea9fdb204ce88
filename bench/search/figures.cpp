/*
 * Measuring helpers for the search benchmark: a steady wall clock and the calling thread's CPU
 * clock in milliseconds, a nearest-rank percentile, and Linux allocator and /proc readings of heap
 * and peak resident memory.
 */
#include "figures.h"

#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double threadCpuMs()
{
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double percentile(QVector<double> samples, double p)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Nearest rank: ten samples at p=90 give rank 9, the ninth smallest, and p=0 gives rank 0,
    // clamped to the smallest. The vector comes by value, so sorting leaves the caller's order
    // alone.
    const int rank = int(std::ceil(p / 100.0 * samples.size()));
    return samples.at(std::clamp(rank - 1, 0, samples.size() - 1));
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

void resetPeakResident()
{
    // Writing 5 lets the peak start again from the present resident size.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
