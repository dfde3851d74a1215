// Usage statistics updated by several threads at once: the amount in use, the number of live
// items, their maxima, a running sum of the live count and the number of additions. Every
// operation runs as a whole under the counter's lock. Nothing reads them to decide anything;
// they are there to be inspected.
#pragma once
#include "ZovZSemaphoreX.h"
#include "ZovZTypes.h"

// The 64-bit form: amounts in bytes.
class ZovZInterlockedCounter {
public:
    ZovZInterlockedCounter()
        : value(0), maxValue(0), count(0), maxCount(0), countSum(0), calls(0) {}
    ZovZInterlockedCounter(const ZovZInterlockedCounter&) = delete;
    ZovZInterlockedCounter& operator=(const ZovZInterlockedCounter&) = delete;

    // Accounts one more item of n bytes; returns the new amount in use.
    INT64S Add(INT64S n);
    // Takes back one item of n bytes; returns the new amount in use. Not validated: an
    // unmatched subtraction drives the fields negative.
    INT64S Sub(INT64S n);

    ZovZSemaphoreX lock;
    INT64S value;
    INT64S maxValue;
    INT64S count;
    INT64S maxCount;
    INT64S countSum;
    INT64S calls;
};

// The 32-bit form: amounts in items.
class ZovZInterlockedCounter32 {
public:
    ZovZInterlockedCounter32()
        : value(0), maxValue(0), count(0), maxCount(0), countSum(0), calls(0) {}
    ZovZInterlockedCounter32(const ZovZInterlockedCounter32&) = delete;
    ZovZInterlockedCounter32& operator=(const ZovZInterlockedCounter32&) = delete;

    INT32S Inc();
    INT32S Dec();

    ZovZSemaphoreX lock;
    INT32S value;
    INT32S maxValue;
    INT32S count;
    INT32S maxCount;
    INT32S countSum;
    INT32S calls;
};

// Process-wide counters (defined with the core library's other globals, in their fixed order).
// Every heap block of the library's buffers, in bytes.
extern ZovZInterlockedCounter g_zovzBufferMemCounter;
// The memory of the objects held by containers, in the sizes given at their first attachment.
extern ZovZInterlockedCounter g_zovzObjectMemCounter;
