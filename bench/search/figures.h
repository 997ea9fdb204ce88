#ifndef VYN_BENCH_FIGURES_H
#define VYN_BENCH_FIGURES_H

// Small measuring helpers of the search benchmark: percentiles, heap and
// resident memory readings, and a monotonic clock in milliseconds.

#include <QVector>

#include <cstddef>

double nowMs();
// CPU time of the calling thread: what a query costs, without the time the
// scheduler gave other processes on a shared machine.
double threadCpuMs();
// The p-th percentile (0..100) by the nearest rank; 0 for no samples.
double percentile(QVector<double> samples, double p);
// Bytes the allocator has handed out and not got back.
std::size_t heapInUse();
// Peak resident size in KiB since the last resetPeakResident().
long peakResidentKiB();
void resetPeakResident();

#endif
