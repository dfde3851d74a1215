// The trace ring's writer.
#include <cstdarg>
#include <cstdio>
#include "ZovZDebug.h"
#include "ZovZStringEx2.h"

void ZovZDebug::Trace(const char* format, ...) {
    ZovZSemaphoreXExLock guard(&g_zovzTraceLock, 279, "ZovZDebug");
    char message[32768];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (written < 0)
        message[0] = '\0';
    if (g_zovzTraceRing.data == nullptr) {
        g_zovzTraceRing.retries = g_zovzBufferDefaultRetries;
        g_zovzTraceRing.New(kZovZTraceRingSize, true);
    }
    const INT32S n = static_cast<INT32S>(g_zovzTraceRing.count);
    if (n > 0) {
        if (g_zovzTraceIndex >= n)
            g_zovzTraceIndex = 0;
        g_zovzTraceRing.data[g_zovzTraceIndex].SetText(message);
        ++g_zovzTraceIndex;
    }
}
