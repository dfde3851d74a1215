// The library lock against the platform's locks, uncontended and contended, in one run.
// Prints nanoseconds per acquire/release pair and ratios; figures vary with the machine.
#include <windows.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include <intrin.h>
#include "ZovZSemaphoreX.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Subject {
    const char* name;
    std::function<void()> lock;
    std::function<void()> unlock;
};

ZovZSemaphoreX g_zovz;
CRITICAL_SECTION g_cs;
CRITICAL_SECTION g_csSpin;
SRWLOCK g_srw = SRWLOCK_INIT;
std::mutex g_mutex;
volatile LONG g_word = 0;

// Best of several runs of `iterations` pairs on one thread, ns per pair.
template <class Lock, class Unlock>
double Uncontended(Lock lock, Unlock unlock) {
    const int iterations = 5'000'000;
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        auto t0 = Clock::now();
        for (int i = 0; i < iterations; ++i) {
            lock();
            unlock();
        }
        double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / iterations;
        if (ns < best) best = ns;
    }
    return best;
}

// Threads increment one shared counter under the lock for a fixed time: pairs per microsecond.
template <class Lock, class Unlock>
double Contended(int threads, Lock lock, Unlock unlock) {
    std::atomic<bool> stop{false};
    std::atomic<long long> total{0};
    long long shared = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            long long mine = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                lock();
                ++shared;
                unlock();
                ++mine;
            }
            total += mine;
        });
    }
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    stop = true;
    for (auto& w : workers) w.join();
    double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    if (shared != total) std::printf("LOST UPDATES: %lld != %lld\n", shared, total.load());
    return static_cast<double>(total) / us;
}

}  // namespace

int main() {
    ::InitializeCriticalSection(&g_cs);
    ::InitializeCriticalSectionAndSpinCount(&g_csSpin, 1000);

    auto zovzLock = [] { g_zovz.Acquire(__LINE__, __FILE__); };
    auto zovzUnlock = [] { g_zovz.Release(); };

    std::printf("Uncontended acquire+release, ns per pair (best of 5), ratio = ZovZSemaphoreX / peer\n");
    double zovz = Uncontended([] { ZovZSemaphoreXLock g(&g_zovz, __LINE__, __FILE__); }, [] {});
    double cs = Uncontended([] { ::EnterCriticalSection(&g_cs); }, [] { ::LeaveCriticalSection(&g_cs); });
    double srw = Uncontended([] { ::AcquireSRWLockExclusive(&g_srw); }, [] { ::ReleaseSRWLockExclusive(&g_srw); });
    double mtx = Uncontended([] { g_mutex.lock(); }, [] { g_mutex.unlock(); });
    double xchg = Uncontended([] { while (::InterlockedExchange(&g_word, 1) != 0) {} },
                              [] { std::atomic_signal_fence(std::memory_order_seq_cst); g_word = 0; });
    // The lock fences its word on processors with SSE2 (load fence after the exchange, store
    // fence before the release); this row shows what those two instructions cost alone.
    double fenced = Uncontended([] { while (::InterlockedExchange(&g_word, 1) != 0) {} _mm_lfence(); },
                                [] { _mm_sfence(); g_word = 0; });
    std::printf("  %-28s %7.2f ns\n", "ZovZSemaphoreX (guard)", zovz);
    struct Row { const char* name; double ns; } rows[] = {
        {"CRITICAL_SECTION", cs}, {"SRWLOCK", srw}, {"std::mutex", mtx}, {"bare exchange + store", xchg},
        {"exchange + store, fenced", fenced}};
    for (const Row& r : rows)
        std::printf("  %-28s %7.2f ns   ratio %.2f\n", r.name, r.ns, zovz / r.ns);

    std::printf("\nContended throughput, pairs per microsecond, ratio = ZovZSemaphoreX / peer (>1 is faster)\n");
    for (int threads : {2, 4, 8}) {
        double z = Contended(threads, zovzLock, zovzUnlock);
        double c = Contended(threads, [] { ::EnterCriticalSection(&g_csSpin); },
                             [] { ::LeaveCriticalSection(&g_csSpin); });
        double s = Contended(threads, [] { ::AcquireSRWLockExclusive(&g_srw); },
                             [] { ::ReleaseSRWLockExclusive(&g_srw); });
        std::printf("  %d threads: ZovZSemaphoreX %6.2f  CRITICAL_SECTION(spin 1000) %6.2f (ratio %.2f)"
                    "  SRWLOCK %6.2f (ratio %.2f)\n",
                    threads, z, c, z / c, s, z / s);
    }
    ::DeleteCriticalSection(&g_cs);
    ::DeleteCriticalSection(&g_csSpin);
    return 0;
}
