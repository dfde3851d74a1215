// The core library's lock: one atomic exchange and one store when uncontended; a contended
// acquisition spins, then yields, then sleeps on a pooled kernel semaphore. The start-up
// thread has priority over the others.
#pragma once
#include <windows.h>
#include <intrin.h>
#include <atomic>
#include "ZovZTypes.h"

class ZovZSemaphoreXWaitObject;

// Process-wide settings of the lock; plain data, valid before any lock is built.
struct ZovZSemaphoreXProcess {
    bool setupDone;
    INT32U startupTid;
    INT32S defaultSpinCount;
    INT32S defaultYieldRounds;
    bool busyWait;    // two or more processors: spin words are retried without sleeping
    INT32S sse2;      // -1 not probed, 0 absent, 1 present
    bool fence;       // fences around the lock words (SSE2 present)
};
extern ZovZSemaphoreXProcess g_zovzLockProcess;

namespace ZovZSemaphoreXSpin {
// Reports a lock or spin word that holds neither 0 nor 1 (overwritten memory).
void ErrorFunc4Lock(volatile INT32U* word);

// One attempt on a lock or spin word.
inline bool TryWord(volatile INT32U* word) {
    INT32U seen = *word;
    if (seen == 0) {
        seen = static_cast<INT32U>(::InterlockedExchange(reinterpret_cast<volatile LONG*>(word), 1));
        if (seen == 0) {
            // Acquire ordering after the exchange. It is expressed through the language's fences:
            // on x86-64 the exchange already orders everything, so the fence costs no instruction,
            // where a processor load fence would add ~10 ns to every uncontended acquisition.
            if (g_zovzLockProcess.fence)
                std::atomic_thread_fence(std::memory_order_acquire);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            return true;
        }
    }
    if (seen == 1) {
        if (g_zovzLockProcess.fence) {
            _mm_pause();
            _mm_pause();
        }
        return false;
    }
    ErrorFunc4Lock(word);
    return false;
}

// Releases a lock or spin word: everything written while it was held is visible first.
inline void ReleaseWord(volatile INT32U* word) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (g_zovzLockProcess.fence)
        std::atomic_thread_fence(std::memory_order_release);  // release ordering, as above
    *word = 0;
}

// Takes a spin word (waitSpin, the pool's word): retries at once on a multi-processor machine,
// otherwise after sleeping 1 ms.
void TakeSpinWord(volatile INT32U* word);
}  // namespace ZovZSemaphoreXSpin

class ZovZSemaphoreX {
public:
    static constexpr INT32U kStampNew = 0x08765432;
    static constexpr INT32U kStampUnlocked = 0x01234567;
    static constexpr INT32U kStampDeleted = 0x89ABCDEF;

    ZovZSemaphoreX();
    ~ZovZSemaphoreX();
    ZovZSemaphoreX(const ZovZSemaphoreX&) = delete;
    ZovZSemaphoreX& operator=(const ZovZSemaphoreX&) = delete;

    static INT16S InitOnce();

    bool TryLock() { return ZovZSemaphoreXSpin::TryWord(&lockWord); }
    bool LockSlow(INT32U tid);
    bool YieldPhase(INT32S rounds, INT32U tid);
    bool WaitPhase(INT32U tid);

    // Blocking acquisition and release as the guard performs them; the uncontended path is
    // inline: one exchange, the holder's stores and one query of the thread id.
    void Acquire(INT32U line, const char* file) {
        const INT32U tid = ::GetCurrentThreadId();
        if (!TryLock())
            AcquireContended(tid);
        ownerTid = tid;
        lockLine = line;
        lockFile = file;
    }
    void Release() {
        lockLine = kStampUnlocked;
        lockFile = "(UNLOCKED)";
        ownerTid = 0;
        ZovZSemaphoreXWaitObject* w = mainWaitObject;
        if (w == nullptr)
            w = otherWaitObject;
        ZovZSemaphoreXSpin::ReleaseWord(&lockWord);
        if (w != nullptr)
            SignalWaiter(w);
    }
    // The acquisition after a failed first attempt: start-up-thread flag, one more attempt,
    // spin phase, LockSlow.
    void AcquireContended(INT32U tid);
    // One attempt; on success records the calling thread as the holder.
    bool TryAcquire(INT32U line, const char* file);

    // The re-entrant form: the holder may take the lock again and releases it as often as it
    // took it. ExLockCnt counts the levels; the holder position stays that of the first level.
    // Not to be mixed with the plain form on one lock by one thread.
    void ExLock(INT32U line, const char* file);
    bool TryExLock(INT32U line, const char* file);
    void ExUnlock();

    static void SignalWaiter(ZovZSemaphoreXWaitObject* w);
    static ZovZSemaphoreXWaitObject* GetWaitObject();
    static void PutWaitObject(ZovZSemaphoreXWaitObject* w);

    volatile INT32U lockWord;
    volatile INT32U ownerTid;
    INT32S ExLockCnt;
    INT32U lockLine;
    const char* lockFile;
    volatile INT32U waitSpin;
    ZovZSemaphoreXWaitObject* volatile mainWaitObject;
    INT32S mainWaitCount;
    ZovZSemaphoreXWaitObject* volatile otherWaitObject;
    INT32S otherWaitCount;
    volatile INT8U mainWaiting;
    INT32S spinCount;
    INT32S yieldRounds;
    INT32U mainTid;
};

// Scoped guard of one lock.
class ZovZSemaphoreXLock {
public:
    ZovZSemaphoreXLock(ZovZSemaphoreX* lock, INT32U line, const char* file, bool enabled = true)
        : m_lock(lock), m_enabled(enabled) {
        if (m_lock != nullptr && m_enabled)
            m_lock->Acquire(line, file);
    }
    ~ZovZSemaphoreXLock() {
        if (m_lock != nullptr && m_enabled)
            m_lock->Release();
        m_lock = nullptr;
    }
    ZovZSemaphoreXLock(const ZovZSemaphoreXLock&) = delete;
    ZovZSemaphoreXLock& operator=(const ZovZSemaphoreXLock&) = delete;

private:
    ZovZSemaphoreX* m_lock;
    bool m_enabled;
};

// Scoped guard of one lock taken re-entrantly.
class ZovZSemaphoreXExLock {
public:
    ZovZSemaphoreXExLock(ZovZSemaphoreX* lock, INT32U line, const char* file, bool enabled = true)
        : m_lock(lock), m_enabled(enabled) {
        if (m_lock != nullptr && m_enabled)
            m_lock->ExLock(line, file);
    }
    ~ZovZSemaphoreXExLock() {
        if (m_lock != nullptr && m_enabled)
            m_lock->ExUnlock();
        m_lock = nullptr;
    }
    ZovZSemaphoreXExLock(const ZovZSemaphoreXExLock&) = delete;
    ZovZSemaphoreXExLock& operator=(const ZovZSemaphoreXExLock&) = delete;

private:
    ZovZSemaphoreX* m_lock;
    bool m_enabled;
};

// Scoped guard of two plain locks, taken without waiting for one while holding the other, so
// that two threads taking the same pair in opposite orders cannot deadlock. Not re-entrant.
class ZovZSemaphoreXLock2 {
public:
    ZovZSemaphoreXLock2(ZovZSemaphoreX* a, ZovZSemaphoreX* b, INT32U line, const char* file);
    ~ZovZSemaphoreXLock2();
    ZovZSemaphoreXLock2(const ZovZSemaphoreXLock2&) = delete;
    ZovZSemaphoreXLock2& operator=(const ZovZSemaphoreXLock2&) = delete;

    ZovZSemaphoreX* first;
    ZovZSemaphoreX* second;  // NULL when both locks were the same
};

// The re-entrant counterpart: one level of each lock. A lock that the thread held before keeps
// its level through the back-off, so only the locks it did not hold are free of deadlock.
class ZovZSemaphoreXExLock2 {
public:
    ZovZSemaphoreXExLock2(ZovZSemaphoreX* a, ZovZSemaphoreX* b, INT32U line, const char* file);
    ~ZovZSemaphoreXExLock2();
    ZovZSemaphoreXExLock2(const ZovZSemaphoreXExLock2&) = delete;
    ZovZSemaphoreXExLock2& operator=(const ZovZSemaphoreXExLock2&) = delete;

    ZovZSemaphoreX* first;
    ZovZSemaphoreX* second;  // NULL when both locks were the same
};
