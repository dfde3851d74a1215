#include "ZovZInterlockedCounter.h"

namespace {
// The guards record this name and the lines below as the holder's position.
const char kFile[] = "ZovZInterlockedCounter";
const INT32U kLineInc = 99;
const INT32U kLineDec = 108;
const INT32U kLineAdd = 114;
const INT32U kLineSub = 124;

// One more use of the counted resource, `amount` more of it: raises the running maxima and sums.
template <class Counter, class T>
T Account(Counter& c, T amount) {
    c.value += amount;
    if (c.value > c.maxValue)
        c.maxValue = c.value;
    ++c.count;
    if (c.count > c.maxCount)
        c.maxCount = c.count;
    c.countSum += c.count;
    ++c.calls;
    return c.value;
}
}  // namespace

INT64S ZovZInterlockedCounter::Add(INT64S n) {
    ZovZSemaphoreXLock guard(&lock, kLineAdd, kFile);
    return Account(*this, n);
}

INT64S ZovZInterlockedCounter::Sub(INT64S n) {
    ZovZSemaphoreXLock guard(&lock, kLineSub, kFile);
    value -= n;
    --count;
    return value;
}

INT32S ZovZInterlockedCounter32::Inc() {
    ZovZSemaphoreXLock guard(&lock, kLineInc, kFile);
    return Account(*this, INT32S(1));
}

INT32S ZovZInterlockedCounter32::Dec() {
    ZovZSemaphoreXLock guard(&lock, kLineDec, kFile);
    --count;
    --value;
    return value;
}
