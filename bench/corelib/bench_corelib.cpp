// Usage: bench_corelib [--as-built-only]
// Times the core library's re-entrant lock, pair guard and usage counter against the platform's
// recursive critical section, std::scoped_lock on two std::mutex and the same counter fields
// under a critical section. Every figure is a ratio measured in this run: ours / peer (below 1
// means ours is faster). Timings are the best of several rounds, to keep the noise of a shared
// machine out.
#include <windows.h>
#include "BenchClock.h"
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include "ZovZInterlockedCounter.h"
#include "ZovZSemaphoreX.h"

namespace {

const char kFile[] = "bench_corelib";

// Wall time of a run of several threads, each calling body `iterations` times; best of rounds.
template <class F>
double BestThreadedMs(int threads, long iterations, F body) {
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        std::atomic<int> ready(0);
        std::atomic<bool> go(false);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                ++ready;
                while (!go)
                    std::this_thread::yield();
                for (long i = 0; i < iterations; ++i)
                    body(t);
            });
        while (ready < threads)
            std::this_thread::yield();
        const double start = BenchNow();
        go = true;
        for (auto& th : pool)
            th.join();
        best = std::min(best, (BenchNow() - start) * 1e3);
    }
    return best;
}

void Report(const char* what, double ours, double peer, const char* unit) {
    std::printf("%-48s ours %9.2f %s  peer %9.2f %s  ratio %.2f\n", what, ours, unit, peer, unit,
                ours / peer);
}

// The counter fields of ZovZInterlockedCounter guarded by a critical section instead.
struct CsCounter {
    CRITICAL_SECTION cs;
    INT64S value = 0, maxValue = 0, count = 0, maxCount = 0, countSum = 0, calls = 0;
    CsCounter() { ::InitializeCriticalSection(&cs); }
    ~CsCounter() { ::DeleteCriticalSection(&cs); }
    INT64S Add(INT64S n) {
        ::EnterCriticalSection(&cs);
        value += n;
        if (value > maxValue)
            maxValue = value;
        ++count;
        if (count > maxCount)
            maxCount = count;
        countSum += count;
        ++calls;
        const INT64S v = value;
        ::LeaveCriticalSection(&cs);
        return v;
    }
    INT64S Sub(INT64S n) {
        ::EnterCriticalSection(&cs);
        value -= n;
        --count;
        const INT64S v = value;
        ::LeaveCriticalSection(&cs);
        return v;
    }
};

}  // namespace

static void RunAll() {
    const long kN = 2000000;

    // Re-entrant nesting, three levels, one thread.
    {
        ZovZSemaphoreX lock;
        CRITICAL_SECTION cs;
        ::InitializeCriticalSection(&cs);
        const double ours = BestNs(7, kN, [&] {
            lock.ExLock(__LINE__, kFile);
            lock.ExLock(__LINE__, kFile);
            lock.ExLock(__LINE__, kFile);
            lock.ExUnlock();
            lock.ExUnlock();
            lock.ExUnlock();
        });
        const double peer = BestNs(7, kN, [&] {
            ::EnterCriticalSection(&cs);
            ::EnterCriticalSection(&cs);
            ::EnterCriticalSection(&cs);
            ::LeaveCriticalSection(&cs);
            ::LeaveCriticalSection(&cs);
            ::LeaveCriticalSection(&cs);
        });
        Report("ExLock x3 vs recursive CRITICAL_SECTION", ours, peer, "ns");
        const double ours1 = BestNs(7, kN, [&] {
            ZovZSemaphoreXExLock guard(&lock, __LINE__, kFile);
        });
        const double peer1 = BestNs(7, kN, [&] {
            ::EnterCriticalSection(&cs);
            ::LeaveCriticalSection(&cs);
        });
        Report("ExLock guard x1 vs CRITICAL_SECTION", ours1, peer1, "ns");
        ::DeleteCriticalSection(&cs);
    }

    // Pair guard, one thread (no contention).
    {
        ZovZSemaphoreX a, b;
        std::mutex ma, mb;
        const double ours = BestNs(7, kN, [&] { ZovZSemaphoreXLock2 both(&a, &b, __LINE__, kFile); });
        const double peer = BestNs(7, kN, [&] { std::scoped_lock both(ma, mb); });
        Report("Lock2 vs scoped_lock(2 mutex), uncontended", ours, peer, "ns");
    }

    // Pair guard, threads taking the pair in both orders.
    {
        const int threads = 4;
        const long n = 200000;
        ZovZSemaphoreX a, b;
        std::mutex ma, mb;
        volatile long shared = 0;
        const double ours = BestThreadedMs(threads, n, [&](int t) {
            ZovZSemaphoreXLock2 both(t % 2 ? &a : &b, t % 2 ? &b : &a, __LINE__, kFile);
            shared = shared + 1;
        });
        const double peer = BestThreadedMs(threads, n, [&](int t) {
            if (t % 2) {
                std::scoped_lock both(ma, mb);
                shared = shared + 1;
            } else {
                std::scoped_lock both(mb, ma);
                shared = shared + 1;
            }
        });
        Report("Lock2 vs scoped_lock, 4 threads both orders", ours, peer, "ms");
    }

    // For reference: the plain lock alone under the same contention, against std::mutex and a
    // critical section. The pair guard's contended figure follows from this one.
    {
        const int threads = 4;
        const long n = 200000;
        ZovZSemaphoreX a;
        std::mutex ma;
        CRITICAL_SECTION cs;
        ::InitializeCriticalSection(&cs);
        volatile long shared = 0;
        const double ours = BestThreadedMs(threads, n, [&](int) {
            ZovZSemaphoreXLock guard(&a, __LINE__, kFile);
            shared = shared + 1;
        });
        const double mutexMs = BestThreadedMs(threads, n, [&](int) {
            std::lock_guard<std::mutex> guard(ma);
            shared = shared + 1;
        });
        const double csMs = BestThreadedMs(threads, n, [&](int) {
            ::EnterCriticalSection(&cs);
            shared = shared + 1;
            ::LeaveCriticalSection(&cs);
        });
        Report("(base) plain lock vs std::mutex, 4 threads", ours, mutexMs, "ms");
        Report("(base) plain lock vs CRITICAL_SECTION, 4 threads", ours, csMs, "ms");
        ::DeleteCriticalSection(&cs);
    }

    // Usage counter, one thread.
    {
        ZovZInterlockedCounter ours;
        CsCounter peer;
        const double o = BestNs(7, kN, [&] {
            ours.Add(64);
            ours.Sub(64);
        });
        const double p = BestNs(7, kN, [&] {
            peer.Add(64);
            peer.Sub(64);
        });
        Report("counter Add+Sub vs fields under CRITICAL_SECTION", o, p, "ns");
    }

    // Usage counter, several threads.
    {
        const int threads = 4;
        const long n = 200000;
        ZovZInterlockedCounter ours;
        CsCounter peer;
        const double o = BestThreadedMs(threads, n, [&](int) {
            ours.Add(64);
            ours.Sub(64);
        });
        const double p = BestThreadedMs(threads, n, [&](int) {
            peer.Add(64);
            peer.Sub(64);
        });
        Report("counter Add+Sub, 4 threads", o, p, "ms");
    }
}


int main(int argc, char** argv) {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    std::printf("core-library locks and counters, %lu processors; ratio = ours / peer\n",
                info.dwNumberOfProcessors);
    std::printf("-- as built (fence flag %s)\n", g_zovzLockProcess.fence ? "set" : "clear");
    RunAll();
    // What the explicit fences and pause hints cost: x86 orders the exchange and the releasing
    // store by itself, so this second pass shows the figures with the flag cleared.
    if (!(argc > 1 && std::strcmp(argv[1], "--as-built-only") == 0) && g_zovzLockProcess.fence) {
        g_zovzLockProcess.fence = false;
        std::printf("-- fence flag cleared (no lfence/sfence/pause)\n");
        RunAll();
    }
    return 0;
}
