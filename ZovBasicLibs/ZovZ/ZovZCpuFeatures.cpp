#include "ZovZCpuFeatures.h"
#include <cpuid.h>

INT32S ZovZCpuidAvailable() { return 1; }  // every x86-64 processor has CPUID

INT32S ZovZGetCpuFeatures() {
    if (ZovZCpuidAvailable() != 1)
        return 0;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    struct Bit { unsigned reg; int bit; INT32S feature; };
    static const Bit kBits[] = {
        {0, 0, ZOVZ_CPU_FPU},       {0, 8, ZOVZ_CPU_CMPXCHG8B}, {0, 15, ZOVZ_CPU_CMOV},
        {0, 23, ZOVZ_CPU_MMX},      {0, 25, ZOVZ_CPU_SSE},      {0, 26, ZOVZ_CPU_SSE2},
        {0, 27, ZOVZ_CPU_SELFSNOOP}, {0, 28, ZOVZ_CPU_HTT},     {1, 0, ZOVZ_CPU_SSE3},
        {1, 9, ZOVZ_CPU_SSSE3},     {1, 19, ZOVZ_CPU_SSE41},    {1, 20, ZOVZ_CPU_SSE42},
        {1, 28, ZOVZ_CPU_AVX},
    };
    INT32S features = ZOVZ_CPU_CPUID;
    for (const Bit& b : kBits) {
        unsigned reg = b.reg == 0 ? edx : ecx;
        if (reg & (1u << b.bit))
            features |= b.feature;
    }
    return features;
}

void ZovZCheckSse2(INT32U* out) { *out = (ZovZGetCpuFeatures() & ZOVZ_CPU_SSE2) ? 1 : 0; }
