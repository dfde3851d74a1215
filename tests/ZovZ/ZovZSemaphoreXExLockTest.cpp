// The re-entrant form of the lock and the guards that take two locks at once.
#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include "ZovZSemaphoreX.h"
#include "ThreadTestHelpers.h"

namespace {

const char kFirst[] = "first.cpp";
const char kSecond[] = "second.cpp";

}  // namespace

TEST(ZovZSemaphoreXExLock, NestsThreeLevelsAndKeepsTheFirstPosition) {
    ZovZSemaphoreX lock;
    lock.ExLock(10, kFirst);
    lock.ExLock(20, kSecond);
    lock.ExLock(30, kSecond);
    EXPECT_EQ(3, lock.ExLockCnt);
    EXPECT_EQ(10u, lock.lockLine);
    EXPECT_EQ(kFirst, lock.lockFile);
    EXPECT_EQ(::GetCurrentThreadId(), lock.ownerTid);
    for (int expected = 2; expected >= 1; --expected) {
        lock.ExUnlock();
        EXPECT_EQ(expected, lock.ExLockCnt);
        EXPECT_EQ(1u, lock.lockWord);
        EXPECT_FALSE(OnOtherThread([&] { return lock.TryExLock(1, kSecond); }));
    }
    lock.ExUnlock();
    EXPECT_EQ(0, lock.ExLockCnt);
    EXPECT_EQ(0u, lock.lockWord);
    EXPECT_EQ(0u, lock.ownerTid);
    EXPECT_EQ(ZovZSemaphoreX::kStampUnlocked, lock.lockLine);
    EXPECT_STREQ("(UNLOCKED)", lock.lockFile);
}

TEST(ZovZSemaphoreXExLock, TryExLockTakesFreeOrOwnLockButNotAnothers) {
    ZovZSemaphoreX lock;
    EXPECT_TRUE(lock.TryExLock(5, kFirst));
    EXPECT_EQ(1, lock.ExLockCnt);
    EXPECT_EQ(5u, lock.lockLine);
    EXPECT_TRUE(lock.TryExLock(6, kSecond));
    EXPECT_EQ(2, lock.ExLockCnt);
    EXPECT_EQ(5u, lock.lockLine);
    EXPECT_FALSE(OnOtherThread([&] { return lock.TryExLock(7, kSecond); }));
    EXPECT_EQ(2, lock.ExLockCnt);
    lock.ExUnlock();
    lock.ExUnlock();
    EXPECT_TRUE(OnOtherThread([&] {
        bool got = lock.TryExLock(8, kSecond);
        lock.ExUnlock();
        return got;
    }));
    EXPECT_EQ(0u, lock.lockWord);
}

TEST(ZovZSemaphoreXExLock, UnmatchedOrForeignExUnlockReleasesNothing) {
    ZovZSemaphoreX lock;
    lock.ExUnlock();  // nesting already 0
    EXPECT_EQ(0, lock.ExLockCnt);
    EXPECT_EQ(0u, lock.lockWord);

    // Another thread must not give back a level that this thread holds.
    lock.ExLock(1, kFirst);
    OnOtherThread([&] {
        lock.ExUnlock();
        return 0;
    });
    EXPECT_EQ(1, lock.ExLockCnt);
    EXPECT_EQ(1u, lock.lockWord);
    EXPECT_EQ(::GetCurrentThreadId(), lock.ownerTid);
    lock.ExUnlock();
    EXPECT_EQ(0u, lock.lockWord);
}

TEST(ZovZSemaphoreXExLock, SecondThreadWaitsForAllLevels) {
    ZovZSemaphoreX lock;
    lock.ExLock(1, kFirst);
    lock.ExLock(2, kFirst);
    std::atomic<bool> got(false);
    std::thread other([&] {
        lock.ExLock(3, kSecond);
        got = true;
        EXPECT_EQ(1, lock.ExLockCnt);
        EXPECT_EQ(3u, lock.lockLine);
        lock.ExUnlock();
    });
    lock.ExUnlock();
    // One level is left: the other thread must come to wait for it.
    EXPECT_TRUE(WaitUntil([&] { return WaitCount(lock, false) == 1; }));
    EXPECT_FALSE(got);
    lock.ExUnlock();
    EXPECT_TRUE(WaitUntil([&] { return got.load(); }));
    other.join();
    EXPECT_EQ(0u, lock.lockWord);
}

TEST(ZovZSemaphoreXExLock, GuardTakesOneLevelAndSkipsWhenDisabledOrNull) {
    ZovZSemaphoreX lock;
    lock.ExLock(1, kFirst);
    {
        ZovZSemaphoreXExLock guard(&lock, 2, kSecond);
        EXPECT_EQ(2, lock.ExLockCnt);
        ZovZSemaphoreXExLock disabled(&lock, 3, kSecond, false);
        ZovZSemaphoreXExLock none(nullptr, 4, kSecond);
        EXPECT_EQ(2, lock.ExLockCnt);
    }
    EXPECT_EQ(1, lock.ExLockCnt);
    lock.ExUnlock();
    EXPECT_EQ(0u, lock.lockWord);
}

TEST(ZovZSemaphoreXLock2, SameLockTwiceIsTakenAndReleasedOnce) {
    ZovZSemaphoreX a;
    {
        ZovZSemaphoreXLock2 both(&a, &a, 12, kFirst);
        EXPECT_EQ(&a, both.first);
        EXPECT_EQ(nullptr, both.second);
        EXPECT_EQ(1u, a.lockWord);
        EXPECT_EQ(12u, a.lockLine);
    }
    EXPECT_EQ(0u, a.lockWord);
    {
        ZovZSemaphoreXExLock2 both(&a, &a, 13, kFirst);
        EXPECT_EQ(nullptr, both.second);
        EXPECT_EQ(1, a.ExLockCnt);
    }
    EXPECT_EQ(0u, a.lockWord);
    EXPECT_EQ(0, a.ExLockCnt);
}

TEST(ZovZSemaphoreXLock2, TakesBothRecordsHoldersAndReleasesBoth) {
    ZovZSemaphoreX a, b;
    {
        ZovZSemaphoreXLock2 both(&a, &b, 44, kFirst);
        for (ZovZSemaphoreX* l : {&a, &b}) {
            EXPECT_EQ(1u, l->lockWord);
            EXPECT_EQ(::GetCurrentThreadId(), l->ownerTid);
            EXPECT_EQ(44u, l->lockLine);
            EXPECT_EQ(kFirst, l->lockFile);
            EXPECT_EQ(0, l->ExLockCnt);  // the plain form leaves the nesting alone
        }
    }
    EXPECT_EQ(0u, a.lockWord);
    EXPECT_EQ(0u, b.lockWord);
}

// While the second lock of the pair is busy, the guard must wait for it holding nothing: the
// first lock stays free for others.
TEST(ZovZSemaphoreXLock2, WaitsForTheBusyLockWithoutHoldingTheOther) {
    for (bool reentrant : {false, true}) {
        SCOPED_TRACE(reentrant ? "ExLock2" : "Lock2");
        ZovZSemaphoreX a, b;
        if (reentrant)
            b.ExLock(1, kSecond);
        else
            b.Acquire(1, kSecond);
        std::atomic<bool> done(false);
        std::thread t([&] {
            if (reentrant) {
                ZovZSemaphoreXExLock2 both(&a, &b, 2, kFirst);
                done = true;
            } else {
                ZovZSemaphoreXLock2 both(&a, &b, 2, kFirst);
                done = true;
            }
        });
        // The other thread sleeps in b's wait phase once it has registered there.
        EXPECT_TRUE(WaitUntil([&] { return WaitCount(b, false) > 0; }));
        EXPECT_EQ(0u, a.lockWord);
        EXPECT_TRUE(a.TryAcquire(3, kSecond));
        a.Release();
        EXPECT_FALSE(done);
        if (reentrant)
            b.ExUnlock();
        else
            b.Release();
        t.join();
        EXPECT_TRUE(done);
        EXPECT_EQ(0u, a.lockWord);
        EXPECT_EQ(0u, b.lockWord);
    }
}

TEST(ZovZSemaphoreXExLock2, KeepsTheLevelOfALockAlreadyHeld) {
    ZovZSemaphoreX x, y;
    x.ExLock(1, kFirst);
    {
        ZovZSemaphoreXExLock2 both(&x, &y, 2, kSecond);
        EXPECT_EQ(2, x.ExLockCnt);
        EXPECT_EQ(1, y.ExLockCnt);
        EXPECT_EQ(1u, x.lockLine);  // position of the first level
        EXPECT_EQ(2u, y.lockLine);
    }
    EXPECT_EQ(1, x.ExLockCnt);
    EXPECT_EQ(1u, x.lockWord);
    EXPECT_EQ(0u, y.lockWord);
    // The same with the held lock second in the pair.
    {
        ZovZSemaphoreXExLock2 both(&y, &x, 3, kSecond);
        EXPECT_EQ(2, x.ExLockCnt);
        EXPECT_EQ(1, y.ExLockCnt);
    }
    EXPECT_EQ(1, x.ExLockCnt);
    EXPECT_EQ(0u, y.lockWord);
    x.ExUnlock();
    EXPECT_EQ(0u, x.lockWord);
}

namespace {

// Shared state of the contention run; on the heap so that a deadlocked run can be abandoned.
struct PairRun {
    ZovZSemaphoreX b, c;
    long pairCount = 0;  // changed only under both locks
    long bCount = 0;     // under b (alone or with c)
    long cCount = 0;     // under c (alone or with b)
    std::atomic<int> finished{0};
};

template <class Pair, class Single>
void RunPairContention() {
    const int kPairThreads = 4, kSingleThreads = 2, kRounds = 3000;
    auto run = std::make_shared<PairRun>();
    std::vector<std::thread> threads;
    for (int i = 0; i < kPairThreads; ++i)
        threads.emplace_back([run, i] {
            ZovZSemaphoreX* one = (i % 2 == 0) ? &run->b : &run->c;
            ZovZSemaphoreX* two = (i % 2 == 0) ? &run->c : &run->b;
            for (int r = 0; r < kRounds; ++r) {
                Pair both(one, two, 1, kFirst);
                ++run->pairCount;
                ++run->bCount;
                ++run->cCount;
            }
            ++run->finished;
        });
    for (int i = 0; i < kSingleThreads; ++i)
        threads.emplace_back([run, i] {
            for (int r = 0; r < kRounds; ++r) {
                if (i % 2 == 0) {
                    Single guard(&run->b, 2, kSecond);
                    ++run->bCount;
                } else {
                    Single guard(&run->c, 2, kSecond);
                    ++run->cCount;
                }
            }
            ++run->finished;
        });
    const int total = kPairThreads + kSingleThreads;
    // Bounded: a deadlock shows as a failure, not as a hung test program.
    bool allDone = false;
    for (int ms = 0; ms < 60000 && !allDone; ms += 5) {
        ::Sleep(5);
        allDone = run->finished == total;
    }
    if (!allDone) {
        for (auto& t : threads)
            t.detach();
        FAIL() << "pair guards deadlocked: " << run->finished << " of " << total << " threads done";
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(long(kPairThreads) * kRounds, run->pairCount);
    EXPECT_EQ(long(kPairThreads + kSingleThreads / 2) * kRounds, run->bCount);
    EXPECT_EQ(long(kPairThreads + kSingleThreads / 2) * kRounds, run->cCount);
    EXPECT_EQ(0u, run->b.lockWord);
    EXPECT_EQ(0u, run->c.lockWord);
    EXPECT_EQ(0, run->b.ExLockCnt);
    EXPECT_EQ(0, run->c.ExLockCnt);
}

}  // namespace

TEST(ZovZSemaphoreXLock2, BothOrdersFromSeveralThreadsNeverDeadlockOrLoseAnIncrement) {
    RunPairContention<ZovZSemaphoreXLock2, ZovZSemaphoreXLock>();
}

TEST(ZovZSemaphoreXExLock2, BothOrdersFromSeveralThreadsNeverDeadlockOrLoseAnIncrement) {
    RunPairContention<ZovZSemaphoreXExLock2, ZovZSemaphoreXExLock>();
}
