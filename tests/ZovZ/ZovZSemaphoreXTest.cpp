#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>
#include "ZovZCpuFeatures.h"
#include "ZovZDebug.h"
#include "ZovZSemaphoreX.h"
#include "ZovZSemaphoreXWaitObject.h"
#include "ThreadTestHelpers.h"

namespace {

// The program's import slot of SwitchToThread, through which every call of it in the program goes.
extern "C" void* __imp_SwitchToThread;

// Counts the calls of SwitchToThread made by one thread (the lock's yield phase is the library's
// only caller); each call still reaches the system.
class SwitchToThreadCounter {
public:
    SwitchToThreadCounter() {
        s_watched = 0;
        s_count = 0;
        s_real = reinterpret_cast<Fn>(Patch(reinterpret_cast<void*>(&Counting)));
    }
    ~SwitchToThreadCounter() { Patch(reinterpret_cast<void*>(s_real)); }
    SwitchToThreadCounter(const SwitchToThreadCounter&) = delete;
    SwitchToThreadCounter& operator=(const SwitchToThreadCounter&) = delete;

    // Counts from now on the calls of the calling thread.
    static void WatchThisThread() { ::InterlockedExchange(&s_watched, static_cast<LONG>(::GetCurrentThreadId())); }
    static LONG Count() { return ::InterlockedCompareExchange(&s_count, 0, 0); }

private:
    typedef BOOL(WINAPI* Fn)();
    static BOOL WINAPI Counting() {
        if (static_cast<LONG>(::GetCurrentThreadId()) == ::InterlockedCompareExchange(&s_watched, 0, 0))
            ::InterlockedIncrement(&s_count);
        return s_real();
    }
    // Writes `to` into the slot; returns what it held.
    static void* Patch(void* to) {
        void** slot = &__imp_SwitchToThread;
        DWORD old = 0;
        EXPECT_TRUE(::VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old));
        void* was = ::InterlockedExchangePointer(slot, to);
        ::VirtualProtect(slot, sizeof(void*), old, &old);
        return was;
    }
    static Fn s_real;
    static volatile LONG s_watched, s_count;
};
SwitchToThreadCounter::Fn SwitchToThreadCounter::s_real = nullptr;
volatile LONG SwitchToThreadCounter::s_watched = 0;
volatile LONG SwitchToThreadCounter::s_count = 0;

int PoolCount() {
    ZovZSemaphoreXSpin::TakeSpinWord(&g_zovzWaitPoolSpin);
    int n = g_zovzWaitPool.count;
    ZovZSemaphoreXSpin::ReleaseWord(&g_zovzWaitPoolSpin);
    return n;
}

}  // namespace

TEST(ZovZSemaphoreX, ProcessSetUpFollowsTheMachine) {
    ZovZSemaphoreX lock;
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    const bool multi = info.dwNumberOfProcessors >= 2;
    EXPECT_EQ(multi ? 1000 : 0, lock.spinCount);
    EXPECT_EQ(multi ? 50 : 0, lock.yieldRounds);
    EXPECT_EQ(multi, g_zovzLockProcess.busyWait);
    // The globals are built on the thread that runs the tests' main.
    EXPECT_EQ(::GetCurrentThreadId(), lock.mainTid);
    const bool sse2 = (ZovZGetCpuFeatures() & ZOVZ_CPU_SSE2) != 0;
    EXPECT_EQ(sse2 ? 1 : 0, g_zovzLockProcess.sse2);
    EXPECT_EQ(sse2, g_zovzLockProcess.fence);
    EXPECT_NE(0, ZovZGetCpuFeatures() & ZOVZ_CPU_CPUID);
}

TEST(ZovZSemaphoreX, StampsFollowTheLockThroughItsLife) {
    alignas(ZovZSemaphoreX) unsigned char storage[sizeof(ZovZSemaphoreX)];
    ZovZSemaphoreX* lock = new (storage) ZovZSemaphoreX();
    EXPECT_EQ(0x08765432u, lock->lockLine);
    EXPECT_STREQ("(NEW)", lock->lockFile);
    EXPECT_EQ(0u, lock->lockWord);
    {
        static const char kHere[] = "holder.cpp";
        ZovZSemaphoreXLock guard(lock, 77, kHere, true);
        EXPECT_EQ(1u, lock->lockWord);
        EXPECT_EQ(::GetCurrentThreadId(), lock->ownerTid);
        EXPECT_EQ(77u, lock->lockLine);
        EXPECT_EQ(kHere, lock->lockFile);  // the pointer itself, not a copy
        EXPECT_EQ(0, lock->ExLockCnt);
    }
    EXPECT_EQ(0u, lock->lockWord);
    EXPECT_EQ(0u, lock->ownerTid);
    EXPECT_EQ(0x01234567u, lock->lockLine);
    EXPECT_STREQ("(UNLOCKED)", lock->lockFile);
    lock->~ZovZSemaphoreX();
    EXPECT_EQ(0x89ABCDEFu, lock->lockLine);
    EXPECT_STREQ("(DELETED)", lock->lockFile);
}

TEST(ZovZSemaphoreX, DisabledOrNullGuardTakesNothing) {
    ZovZSemaphoreX lock;
    {
        ZovZSemaphoreXLock disabled(&lock, 1, __FILE__, false);
        EXPECT_EQ(0u, lock.lockWord);
        ZovZSemaphoreXLock nothing(nullptr, 2, __FILE__, true);
    }
    EXPECT_EQ(0u, lock.lockWord);
    EXPECT_EQ(0x08765432u, lock.lockLine);  // never held, never released
}

TEST(ZovZSemaphoreX, OverwrittenLockWordIsReportedOnEveryAttempt) {
    ZovZSemaphoreX lock;
    lock.lockWord = 2;
    const INT32U before = ZovZDebug::GetAssertSequence();
    EXPECT_FALSE(lock.TryLock());
    EXPECT_FALSE(lock.TryLock());
    EXPECT_EQ(before + 2, ZovZDebug::GetAssertSequence());
    EXPECT_EQ(2u, lock.lockWord);
    lock.lockWord = 0;
    EXPECT_TRUE(lock.TryLock());
}

TEST(ZovZSemaphoreX, ContendedCounterLosesNoUpdate) {
    ZovZSemaphoreX lock;
    const int threads = 8, rounds = 20000;
    long long counter = 0;  // deliberately not atomic: only the lock protects it
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                ZovZSemaphoreXLock guard(&lock, __LINE__, __FILE__);
                long long seen = counter;
                if ((i & 255) == 0)
                    ::SwitchToThread();  // widen the window in which a lost update would show
                counter = seen + 1;
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(static_cast<long long>(threads) * rounds, counter);
    EXPECT_EQ(0u, lock.lockWord);
    EXPECT_EQ(nullptr, lock.mainWaitObject);
    EXPECT_EQ(nullptr, lock.otherWaitObject);
    EXPECT_EQ(0, lock.otherWaitCount);
}

// Waiters on one lock share one wait object, taken from the pool last in, first out, and given back
// when the last of them has acquired. The pool holds two objects, so that its order shows.
TEST(ZovZSemaphoreX, WaitersShareOnePooledWaitObject) {
    std::vector<ZovZSemaphoreXWaitObject*> drained;
    while (PoolCount() > 0) drained.push_back(ZovZSemaphoreX::GetWaitObject());
    ZovZSemaphoreXWaitObject* const older = ZovZSemaphoreX::GetWaitObject();
    ZovZSemaphoreXWaitObject* const newer = ZovZSemaphoreX::GetWaitObject();
    ASSERT_NE(older, newer);
    for (int waiters : {1, 3}) {
        SCOPED_TRACE(waiters);
        ZovZSemaphoreX::PutWaitObject(older);
        ZovZSemaphoreX::PutWaitObject(newer);
        ZovZSemaphoreX lock;
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        ZovZSemaphoreXWaitObject* shared = nullptr;
        {
            ZovZSemaphoreXLock hold(&lock, __LINE__, __FILE__);
            for (int i = 0; i < waiters; ++i) {
                threads.emplace_back([&] {
                    ZovZSemaphoreXLock guard(&lock, __LINE__, __FILE__);
                    ++done;
                });
            }
            EXPECT_TRUE(WaitUntil([&] { return WaitCount(lock, false) == waiters; }));
            shared = lock.otherWaitObject;
            EXPECT_EQ(newer, shared);  // the last one put back
            EXPECT_EQ(nullptr, lock.mainWaitObject);
            EXPECT_EQ(1, PoolCount());
            EXPECT_EQ(0, done.load());
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(waiters, done.load());
        EXPECT_EQ(nullptr, lock.otherWaitObject);
        EXPECT_EQ(0, lock.otherWaitCount);
        EXPECT_EQ(2, PoolCount());
        EXPECT_TRUE(g_zovzWaitPool.ownsElements);
        // Last in, first out: the object just returned comes out first, then the older one.
        EXPECT_EQ(newer, ZovZSemaphoreX::GetWaitObject());
        EXPECT_EQ(older, ZovZSemaphoreX::GetWaitObject());
        EXPECT_EQ(0, PoolCount());
    }
    ZovZSemaphoreX::PutWaitObject(older);
    ZovZSemaphoreX::PutWaitObject(newer);
    for (auto* w : drained) ZovZSemaphoreX::PutWaitObject(w);
}

// The start-up thread has priority: while it waits for a lock, other threads skip their spin phase
// and make no attempt in their yield phase, and a release wakes the start-up thread's wait object
// rather than the other slot's. Here the start-up thread waits in its wait phase; a competitor
// would spin and yield without end (the lock's rounds are set so once the start-up thread waits);
// a wait object put in the other slot by hand, with its count at 0, shows whether the release
// signals it. The start-up thread must take the lock first and the other slot stay unsignalled.
TEST(ZovZSemaphoreX, WaitingStartUpThreadGoesBeforeOtherThreads) {
    ASSERT_EQ(g_zovzLockProcess.startupTid, ::GetCurrentThreadId());
    ZovZSemaphoreX lock;
    lock.spinCount = 0;
    lock.yieldRounds = 0;  // the start-up thread goes straight to its wait phase
    ZovZSemaphoreXWaitObject* const otherSlot = ZovZSemaphoreX::GetWaitObject();
    while (otherSlot->semaphore.Lock(0)) {
    }
    lock.otherWaitObject = otherSlot;
    lock.otherWaitCount = 1;

    SwitchToThreadCounter yields;
    std::string order;  // written only under the lock
    std::atomic<bool> holding{false};
    bool registeredInMainSlot = false, flaggedWaiting = false, competitorYielding = false,
         otherSlotSignalled = false;
    std::thread competitor;
    std::thread holder([&] {
        ZovZSemaphoreXLock hold(&lock, __LINE__, __FILE__);
        holding = true;
        registeredInMainSlot = WaitUntil([&] { return WaitCount(lock, true) == 1; });
        flaggedWaiting = lock.mainWaiting != 0;
        lock.spinCount = 0x7FFFFFFF;
        lock.yieldRounds = 0x7FFFFFFF;
        competitor = std::thread([&] {
            SwitchToThreadCounter::WatchThisThread();
            ZovZSemaphoreXLock guard(&lock, __LINE__, __FILE__);
            order += 'O';
        });
        // Its first attempts (before the yield phase) are made while this thread still holds
        // the lock; once it yields, it only yields while the start-up thread waits.
        competitorYielding = WaitUntil([&] { return SwitchToThreadCounter::Count() >= 2; });
    });
    EXPECT_TRUE(WaitUntil([&] { return holding.load(); }));
    {
        ZovZSemaphoreXLock guard(&lock, __LINE__, __FILE__);
        order += 'M';
        // Asked before this thread's own release, which signals the other slot (its own is gone).
        otherSlotSignalled = otherSlot->semaphore.Lock(0) != FALSE;
    }
    holder.join();
    competitor.join();
    EXPECT_TRUE(registeredInMainSlot);
    EXPECT_TRUE(flaggedWaiting);
    EXPECT_TRUE(competitorYielding);
    EXPECT_EQ("MO", order);
    EXPECT_FALSE(otherSlotSignalled);
    EXPECT_EQ(0, lock.mainWaiting);
    EXPECT_EQ(nullptr, lock.mainWaitObject);

    ZovZSemaphoreXSpin::TakeSpinWord(&lock.waitSpin);
    lock.otherWaitObject = nullptr;
    lock.otherWaitCount = 0;
    ZovZSemaphoreXSpin::ReleaseWord(&lock.waitSpin);
    ZovZSemaphoreX::PutWaitObject(otherSlot);
}

// A wait object that cannot be made must leave the lock's wait slots usable and the start-up
// thread's priority flag clear.
TEST(ZovZSemaphoreX, FailedWaitObjectLeavesNoSpinWordHeld) {
    std::vector<ZovZSemaphoreXWaitObject*> drained;
    while (PoolCount() > 0) drained.push_back(ZovZSemaphoreX::GetWaitObject());
    auto* const normal = g_zovzNewWaitObject;
    g_zovzNewWaitObject = []() -> ZovZSemaphoreXWaitObject* { AfxThrowMemoryException(); };

    for (bool waiterIsMain : {false, true}) {
        SCOPED_TRACE(waiterIsMain);
        ZovZSemaphoreX lock;
        std::atomic<bool> holding{false}, release{false}, threw{false};
        auto waiter = [&] {
            try {
                ZovZSemaphoreXLock guard(&lock, __LINE__, __FILE__);
            } catch (CMemoryException* e) {
                e->Delete();
                threw = true;
            }
        };
        std::thread other([&] {
            if (waiterIsMain) {
                ZovZSemaphoreXLock hold(&lock, __LINE__, __FILE__);
                holding = true;
                EXPECT_TRUE(WaitUntil([&] { return release.load(); }));
            } else {
                EXPECT_TRUE(WaitUntil([&] { return holding.load(); }));
                waiter();
            }
        });
        if (waiterIsMain) {
            EXPECT_TRUE(WaitUntil([&] { return holding.load(); }));
            waiter();
            release = true;
        } else {
            ZovZSemaphoreXLock hold(&lock, __LINE__, __FILE__);
            holding = true;
            EXPECT_TRUE(WaitUntil([&] { return threw.load(); }));
        }
        other.join();
        EXPECT_TRUE(threw.load());
        EXPECT_EQ(0u, lock.waitSpin);
        EXPECT_EQ(0, lock.mainWaiting);
        EXPECT_EQ(0, lock.mainWaitCount);
        EXPECT_EQ(0, lock.otherWaitCount);
        EXPECT_EQ(0u, lock.lockWord);
        EXPECT_TRUE(lock.TryLock());  // still usable
    }

    g_zovzNewWaitObject = normal;
    for (auto* w : drained) ZovZSemaphoreX::PutWaitObject(w);
}
