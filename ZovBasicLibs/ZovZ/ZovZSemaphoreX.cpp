#include "ZovZSemaphoreX.h"
#include <algorithm>
#include <new>
#include "ZovZCpuFeatures.h"
#include "ZovZDebug.h"
#include "ZovZSemaphoreXWaitObject.h"

ZovZSemaphoreXProcess g_zovzLockProcess = {false, 0, 1000, 50, false, -1, false};

namespace {
const char kFile[] = "ZovZSemaphoreX";
const char kSpinFile[] = "ZovZSemaphoreX2";
// "... memory is corrupted", as narrow Shift-JIS text.
const char kCorrupted[] =
    "ZovZSemaphoreXSpin::ErrorFunc4Lock() "
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x94\x6A\x89\xF3\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42";

ZovZSemaphoreXWaitObject* NewWaitObject() {
    ZovZSemaphoreXWaitObject* w = new (std::nothrow) ZovZSemaphoreXWaitObject();
    if (w == nullptr)
        AfxThrowMemoryException();
    return w;
}
}  // namespace

ZovZSemaphoreXWaitObject* (*g_zovzNewWaitObject)() = &NewWaitObject;

void ZovZSemaphoreXSpin::ErrorFunc4Lock(volatile INT32U*) {
    ZovZDebug::Assert(0, kSpinFile, 25, kCorrupted, true);
}

void ZovZSemaphoreXSpin::TakeSpinWord(volatile INT32U* word) {
    while (!TryWord(word)) {
        if (!g_zovzLockProcess.busyWait)
            ::Sleep(1);
    }
}

ZovZSemaphoreX::ZovZSemaphoreX()
    : lockWord(0), ownerTid(0), ExLockCnt(0), lockLine(kStampNew), lockFile("(NEW)"), waitSpin(0),
      mainWaitObject(nullptr), mainWaitCount(0), otherWaitObject(nullptr), otherWaitCount(0),
      mainWaiting(0) {
    if (!g_zovzLockProcess.setupDone)
        InitOnce();
    spinCount = g_zovzLockProcess.defaultSpinCount;
    yieldRounds = g_zovzLockProcess.defaultYieldRounds;
    mainTid = g_zovzLockProcess.startupTid;
}

ZovZSemaphoreX::~ZovZSemaphoreX() {
    // Written through volatile so that the compiler keeps these last stores of the object's life.
    *static_cast<volatile INT32U*>(&lockLine) = kStampDeleted;
    *static_cast<const char* volatile*>(&lockFile) = "(DELETED)";
}

INT16S ZovZSemaphoreX::InitOnce() {
    ZovZSemaphoreXProcess& p = g_zovzLockProcess;
    if (p.setupDone)
        return 0;
    p.startupTid = ::GetCurrentThreadId();
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    if (info.dwNumberOfProcessors >= 2) {
        p.busyWait = true;
        p.defaultSpinCount = 1000;
        p.defaultYieldRounds = 50;
    } else {
        p.busyWait = false;
        p.defaultSpinCount = 0;
        p.defaultYieldRounds = 0;
    }
    if (p.sse2 == -1) {
        INT32U present = 0;
        ZovZCheckSse2(&present);
        p.sse2 = static_cast<INT32S>(present);
    }
    p.setupDone = true;
    p.fence = (p.sse2 == 1);
    return 0;
}

void ZovZSemaphoreX::AcquireContended(INT32U tid) {
    const bool isMain = (tid == mainTid);
    if (isMain)
        mainWaiting = 1;
    bool acquired = TryLock();
    if (!acquired && spinCount >= 1 && (isMain || !mainWaiting)) {
        for (INT32S i = 0; i < spinCount && !acquired; ++i)
            acquired = TryLock();
    }
    if (!acquired) {
        try {
            LockSlow(tid);
        } catch (...) {
            if (isMain)
                mainWaiting = 0;  // a failed wait must not keep the other threads yielding
            throw;
        }
    }
    if (isMain)
        mainWaiting = 0;
}

bool ZovZSemaphoreX::TryAcquire(INT32U line, const char* file) {
    if (!TryLock())
        return false;
    ownerTid = ::GetCurrentThreadId();
    lockLine = line;
    lockFile = file;
    return true;
}

void ZovZSemaphoreX::ExLock(INT32U line, const char* file) {
    const INT32U tid = ::GetCurrentThreadId();
    // Only the holder can find its own id here, so no lock is needed to read it. Asked before
    // the attempt: a nested level then costs no failed attempt (and no pause hints).
    if (ownerTid == tid) {
        ++ExLockCnt;
        return;
    }
    if (!TryLock())
        AcquireContended(tid);
    lockLine = line;
    lockFile = file;
    ownerTid = tid;
    ExLockCnt = 1;
}

bool ZovZSemaphoreX::TryExLock(INT32U line, const char* file) {
    const INT32U tid = ::GetCurrentThreadId();
    if (ownerTid == tid) {
        ++ExLockCnt;
        return true;
    }
    if (!TryLock())
        return false;
    lockLine = line;
    lockFile = file;
    ownerTid = tid;
    ExLockCnt = 1;
    return true;
}

void ZovZSemaphoreX::ExUnlock() {
    // A thread gives back only levels that it holds itself: releasing another thread's level
    // would free a lock under its holder's feet.
    if (ExLockCnt < 1 || ownerTid != ::GetCurrentThreadId())
        return;
    if (--ExLockCnt == 0)
        Release();
}

bool ZovZSemaphoreX::LockSlow(INT32U tid) {
    if (TryLock())
        return true;
    if (yieldRounds > 0 && YieldPhase(yieldRounds, tid))
        return true;
    return WaitPhase(tid);
}

bool ZovZSemaphoreX::YieldPhase(INT32S rounds, INT32U tid) {
    for (INT32S round = 0; round < rounds; ++round) {
        if (mainWaiting && tid != mainTid) {
            ::SwitchToThread();
            continue;
        }
        if (TryLock())
            return true;
        if (::SwitchToThread())
            continue;
        for (int i = 0; i < 100; ++i) {
            if (TryLock())
                return true;
        }
    }
    return false;
}

bool ZovZSemaphoreX::WaitPhase(INT32U tid) {
    if (TryLock())
        return true;
    const bool mainSlot = (tid == mainTid);
    ZovZSemaphoreXWaitObject* volatile& slot = mainSlot ? mainWaitObject : otherWaitObject;
    INT32S& slotCount = mainSlot ? mainWaitCount : otherWaitCount;

    ZovZSemaphoreXSpin::TakeSpinWord(&waitSpin);
    if (slot == nullptr) {
        ZovZDebug::Assert(slotCount == 0, kFile, mainSlot ? 1406 : 1444, nullptr, true);
        try {
            slot = GetWaitObject();
        } catch (...) {
            ZovZSemaphoreXSpin::ReleaseWord(&waitSpin);  // never leave the slots locked
            throw;
        }
    }
    ++slotCount;
    ZovZDebug::Assert(slotCount > 0, kFile, mainSlot ? 1410 : 1448, nullptr, true);
    ZovZSemaphoreXWaitObject* w = slot;
    ZovZSemaphoreXSpin::ReleaseWord(&waitSpin);

    DWORD t = 1;
    for (;;) {
        if (TryLock())
            break;
        w->semaphore.Lock(t);
        if (TryLock())
            break;
        t = std::min<DWORD>(t + 1, 100);
    }

    ZovZSemaphoreXSpin::TakeSpinWord(&waitSpin);
    ZovZDebug::Assert(slotCount > 0, kFile, mainSlot ? 1430 : 1468, nullptr, true);
    --slotCount;
    ZovZSemaphoreXWaitObject* returned = nullptr;
    if (slotCount <= 0) {
        returned = slot;
        slot = nullptr;
    }
    ZovZSemaphoreXSpin::ReleaseWord(&waitSpin);
    PutWaitObject(returned);
    return true;
}

void ZovZSemaphoreX::SignalWaiter(ZovZSemaphoreXWaitObject* w) { w->semaphore.Unlock(); }

ZovZSemaphoreXWaitObject* ZovZSemaphoreX::GetWaitObject() {
    ZovZSemaphoreXWaitObject* w = nullptr;
    ZovZSemaphoreXSpin::TakeSpinWord(&g_zovzWaitPoolSpin);
    if (g_zovzWaitPool.count > 0) {
        ZovZListElement* last = g_zovzWaitPool.sentinel.prev;
        last->Unlink();
        --g_zovzWaitPool.count;
        if (g_zovzWaitPool.count <= g_zovzWaitPool.cursorIndex)
            g_zovzWaitPool.cursorIndex = -1;
        w = static_cast<ZovZSemaphoreXWaitObject*>(last);
    }
    ZovZSemaphoreXSpin::ReleaseWord(&g_zovzWaitPoolSpin);
    if (w != nullptr)
        return w;
    g_zovzWaitPool.ownsElements = true;
    return g_zovzNewWaitObject();
}

void ZovZSemaphoreX::PutWaitObject(ZovZSemaphoreXWaitObject* w) {
    if (w == nullptr)
        return;
    ZovZSemaphoreXSpin::TakeSpinWord(&g_zovzWaitPoolSpin);
    w->LinkAfter(g_zovzWaitPool.sentinel.prev);
    ++g_zovzWaitPool.count;
    ZovZSemaphoreXSpin::ReleaseWord(&g_zovzWaitPoolSpin);
}

namespace {
// Takes two different locks without ever waiting for one while holding the other: after a failed
// attempt on the second lock, give up the first and wait for the one that was busy.
template <class Take, class TryTake, class Give>
void TakeBoth(ZovZSemaphoreX* a, ZovZSemaphoreX* b, Take take, TryTake tryTake, Give give) {
    for (;;) {
        take(a);
        if (tryTake(b))
            return;
        give(a);
        take(b);
        if (tryTake(a))
            return;
        give(b);
    }
}
}  // namespace

ZovZSemaphoreXLock2::ZovZSemaphoreXLock2(ZovZSemaphoreX* a, ZovZSemaphoreX* b, INT32U line,
                                         const char* file)
    : first(a), second(nullptr) {
    if (a == b) {
        a->Acquire(line, file);
        return;
    }
    second = b;
    TakeBoth(
        a, b, [&](ZovZSemaphoreX* l) { l->Acquire(line, file); },
        [&](ZovZSemaphoreX* l) { return l->TryAcquire(line, file); }, [](ZovZSemaphoreX* l) { l->Release(); });
}

ZovZSemaphoreXLock2::~ZovZSemaphoreXLock2() {
    if (first != nullptr)
        first->Release();
    if (second != nullptr)
        second->Release();
    first = nullptr;
    second = nullptr;
}

ZovZSemaphoreXExLock2::ZovZSemaphoreXExLock2(ZovZSemaphoreX* a, ZovZSemaphoreX* b, INT32U line,
                                             const char* file)
    : first(a), second(nullptr) {
    if (a == b) {
        a->ExLock(line, file);
        return;
    }
    second = b;
    TakeBoth(
        a, b, [&](ZovZSemaphoreX* l) { l->ExLock(line, file); },
        [&](ZovZSemaphoreX* l) { return l->TryExLock(line, file); }, [](ZovZSemaphoreX* l) { l->ExUnlock(); });
}

ZovZSemaphoreXExLock2::~ZovZSemaphoreXExLock2() {
    if (first != nullptr)
        first->ExUnlock();
    if (second != nullptr)
        second->ExUnlock();
    first = nullptr;
    second = nullptr;
}
