#include "ZovZTickCount64.h"
#include <windows.h>
#include "ZovZSemaphoreX.h"

namespace {
ZovZTickAccumulator g_clock = {0, 0};

// Built on the first reading and destroyed at process end, before the library's table of objects.
ZovZSemaphoreX& ClockLock() {
    static ZovZSemaphoreX lock;
    return lock;
}
}  // namespace

INT64U ZovZGetTickCount64() {
    ZovZSemaphoreXLock guard(&ClockLock(), 308, "ZovZBase");
    return g_clock.Advance(::GetTickCount());
}
