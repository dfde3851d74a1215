#include "ZovZBuffer.h"
#include <windows.h>
#include "ZovZDebug.h"
#include "ZovZInterlockedCounter.h"

INT32S g_zovzBufferDefaultRetries = 0;

namespace {
const char kFile[] = "ZovZBuffer";
// "... this point is never reached", as narrow Shift-JIS text.
const char kNeverReached[] =
    "ZovZBufferAligned::DeleteFunc() : "
    "\x82\xB1\x82\xB1\x82\xAA\x8C\xC4\x82\xCE\x82\xEA\x82\xE9\x82\xB1\x82\xC6\x82\xCD\x82\xA0\x82\xE8"
    "\x82\xDC\x82\xB9\x82\xF1\x81\x42";
}  // namespace

INT16S ZovZSleep(INT32U ms) {
    ::Sleep(ms);
    return 0;
}

void ZovZAlignedFree(void* block) { ::_aligned_free(block); }

void ZovZBufferBase::OnNewRetry(INT32S, INT64U, bool) {}

void ZovZBufferBase::AccountAdd(INT64U bytes) { g_zovzBufferMemCounter.Add(static_cast<INT64S>(bytes)); }

void ZovZBufferBase::AccountSub(INT64U bytes) { g_zovzBufferMemCounter.Sub(static_cast<INT64S>(bytes)); }

void ZovZBufferDetail::ReportForeignStorage() { ZovZDebug::Assert(0, kFile, 1113, kNeverReached, true); }
