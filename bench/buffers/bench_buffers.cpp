// Times making and freeing an owned buffer (inline and heap, aligned and plain) against
// std::vector of the same element count. Every figure is a ratio measured in this run:
// ours / peer (below 1 means ours is faster). Timings are the best of several rounds.
#include <windows.h>
#include "BenchClock.h"
#include <algorithm>
#include <cstdio>
#include <vector>
#include "ZovZBuffer.h"

namespace {

// Keeps the compiler from dropping an allocation whose memory is never looked at.
volatile unsigned char g_sink;

void Report(const char* what, double ours, double peer) {
    std::printf("%-52s ours %8.1f ns  peer %8.1f ns  ratio %.2f\n", what, ours, peer, ours / peer);
}

// One buffer object made with n elements and destroyed, against one vector made and destroyed.
template <class Buffer>
void MakeAndDestroy(const char* what, INT32U n, long iterations) {
    const double ours = BestNs(9, iterations, [n] {
        Buffer b(n, true);
        b.data[0] = 1;
        g_sink = b.data[n - 1];
    });
    // reserve: storage without initialising it, as New gives.
    const double peer = BestNs(9, iterations, [n] {
        std::vector<unsigned char> v;
        v.reserve(n);
        v.data()[0] = 1;
        g_sink = v.data()[n - 1];
    });
    Report(what, ours, peer);
}

// One long-lived buffer given new storage of n elements and freed, against a vector resized to n
// and released again.
template <class Buffer>
void RenewAndFree(const char* what, INT32U n, long iterations) {
    Buffer b;
    std::vector<unsigned char> v;
    const double ours = BestNs(9, iterations, [&b, n] {
        b.New(n, true);
        b.data[0] = 1;
        g_sink = b.data[n - 1];
        b.DeleteFunc();
    });
    const double peer = BestNs(9, iterations, [&v, n] {
        v.reserve(n);
        v.data()[0] = 1;
        g_sink = v.data()[n - 1];
        std::vector<unsigned char>().swap(v);
    });
    Report(what, ours, peer);
}

// The plain buffer has no count-and-owner constructor: made empty, then given storage.
struct PlainBytes : ZovZBuffer<unsigned char> {
    PlainBytes() {}
    PlainBytes(INT32U n, bool owns) { New(n, owns); }
};

}  // namespace

#include "ZovZInterlockedCounter.h"
int main() {
    {
        ZovZInterlockedCounter c;
        const double pair = BestNs(9, 200000, [&c] {
            c.Add(200);
            c.Sub(200);
        });
        std::printf("(accounting alone: one Add and one Sub %.1f ns)\n", pair);
    }
    std::printf("Owned buffers against std::vector<unsigned char> (ours / peer; below 1 = ours faster)\n");
    const long it = 200000;
    MakeAndDestroy<ZovZBufferINT8U>("make+destroy ZovZBufferINT8U 100 B (inline)", 100, it);
    MakeAndDestroy<ZovZBufferINT8U>("make+destroy ZovZBufferINT8U 200 B (heap, 16)", 200, it);
    MakeAndDestroy<ZovZBufferINT8U>("make+destroy ZovZBufferINT8U 64 KB (heap, 256)", 65536, it / 10);
    MakeAndDestroy<PlainBytes>("make+destroy ZovZBuffer<unsigned char> 200 B", 200, it);
    MakeAndDestroy<PlainBytes>("make+destroy ZovZBuffer<unsigned char> 64 KB", 65536, it / 10);
    RenewAndFree<ZovZBufferINT8U>("New+DeleteFunc ZovZBufferINT8U 100 B (inline)", 100, it);
    RenewAndFree<ZovZBufferINT8U>("New+DeleteFunc ZovZBufferINT8U 200 B (heap)", 200, it);
    RenewAndFree<PlainBytes>("New+DeleteFunc ZovZBuffer<unsigned char> 200 B", 200, it);
    RenewAndFree<PlainBytes>("New+DeleteFunc ZovZBuffer<unsigned char> 64 KB", 65536, it / 10);
    return 0;
}
