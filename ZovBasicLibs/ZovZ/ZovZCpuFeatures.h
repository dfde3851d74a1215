// Processor identification (CPUID leaf 1) as the lock's set-up uses it.
#pragma once
#include "ZovZTypes.h"

enum ZovZCpuFeature : INT32S {
    ZOVZ_CPU_CPUID = 0x100,
    ZOVZ_CPU_FPU = 0x200,
    ZOVZ_CPU_CMPXCHG8B = 0x4000,
    ZOVZ_CPU_CMOV = 0x400,
    ZOVZ_CPU_MMX = 0x800,
    ZOVZ_CPU_SSE = 0x1000,
    ZOVZ_CPU_SSE2 = 0x20000,
    ZOVZ_CPU_SELFSNOOP = 0x40000,
    ZOVZ_CPU_HTT = 0x10000,
    ZOVZ_CPU_SSE3 = 0x80000,
    ZOVZ_CPU_SSSE3 = 0x100000,
    ZOVZ_CPU_SSE41 = 0x200000,
    ZOVZ_CPU_SSE42 = 0x800000,
    ZOVZ_CPU_AVX = 0x1000000,
};

INT32S ZovZCpuidAvailable();
INT32S ZovZGetCpuFeatures();
void ZovZCheckSse2(INT32U* out);
