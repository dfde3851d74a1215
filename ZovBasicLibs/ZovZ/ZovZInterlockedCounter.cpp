#include "ZovZInterlockedCounter.h"

namespace {
// The guards record this name and the lines below as the holder's position.
const char kFile[] = "ZovZInterlockedCounter";
const INT32U kLineInc = 99;
const INT32U kLineDec = 108;
const INT32U kLineAdd = 114;
const INT32U kLineSub = 124;
}  // namespace

INT64S ZovZInterlockedCounter::Add(INT64S n) {
    ZovZSemaphoreXLock guard(&lock, kLineAdd, kFile);
    value += n;
    if (value > maxValue)
        maxValue = value;
    ++count;
    if (count > maxCount)
        maxCount = count;
    countSum += count;
    ++calls;
    return value;
}

INT64S ZovZInterlockedCounter::Sub(INT64S n) {
    ZovZSemaphoreXLock guard(&lock, kLineSub, kFile);
    value -= n;
    --count;
    return value;
}

INT32S ZovZInterlockedCounter32::Inc() {
    ZovZSemaphoreXLock guard(&lock, kLineInc, kFile);
    ++value;
    if (value > maxValue)
        maxValue = value;
    ++count;
    if (count > maxCount)
        maxCount = count;
    countSum += count;
    ++calls;
    return value;
}

INT32S ZovZInterlockedCounter32::Dec() {
    ZovZSemaphoreXLock guard(&lock, kLineDec, kFile);
    --count;
    --value;
    return value;
}
