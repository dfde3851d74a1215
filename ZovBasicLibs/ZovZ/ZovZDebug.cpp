#include "ZovZDebug.h"
#include <windows.h>

namespace {
volatile LONG g_assertSequence = 0;
}

void ZovZDebug::Assert(int condition, const char*, int, const char*, bool) {
    if (condition)
        return;
    ::InterlockedIncrement(&g_assertSequence);
}

INT32U ZovZDebug::GetAssertSequence() { return static_cast<INT32U>(g_assertSequence); }
