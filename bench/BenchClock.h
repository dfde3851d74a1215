// Timing helpers shared by the benchmarks: a monotonic clock and best-of-N measurements, which
// keep the noise of a shared machine out of the figures.
#pragma once
#include <windows.h>
#include <algorithm>

inline double BenchNow() {
    static const LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(freq.QuadPart);
}

// Best wall time of one call of body, in seconds, over `rounds` rounds.
template <class F>
double BestSeconds(int rounds, F body) {
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const double start = BenchNow();
        body();
        best = std::min(best, BenchNow() - start);
    }
    return best;
}

// Best time per iteration, in nanoseconds, over `rounds` rounds of `iterations` calls.
template <class F>
double BestNs(int rounds, long iterations, F body) {
    return BestSeconds(rounds, [&] {
               for (long i = 0; i < iterations; ++i)
                   body();
           }) * 1e9 / iterations;
}
