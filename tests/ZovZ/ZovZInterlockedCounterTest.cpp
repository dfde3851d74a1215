#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "ZovZInterlockedCounter.h"

namespace {
struct Fields {
    INT64S value, maxValue, count, maxCount, countSum, calls;
};

template <class C>
Fields Read(const C& c) {
    return {c.value, c.maxValue, c.count, c.maxCount, c.countSum, c.calls};
}

void ExpectFields(const Fields& want, const Fields& got) {
    EXPECT_EQ(want.value, got.value);
    EXPECT_EQ(want.maxValue, got.maxValue);
    EXPECT_EQ(want.count, got.count);
    EXPECT_EQ(want.maxCount, got.maxCount);
    EXPECT_EQ(want.countSum, got.countSum);
    EXPECT_EQ(want.calls, got.calls);
}
}  // namespace

TEST(ZovZInterlockedCounter, AddAddSubKeepsMaximaSumsAndCalls) {
    ZovZInterlockedCounter c;
    EXPECT_EQ(100, c.Add(100));
    EXPECT_EQ(150, c.Add(50));
    EXPECT_EQ(50, c.Sub(100));
    ExpectFields({50, 150, 1, 2, 3, 2}, Read(c));
}

TEST(ZovZInterlockedCounter, SubOnFreshCounterGoesNegativeAndLeavesMaxima) {
    ZovZInterlockedCounter c;
    EXPECT_EQ(-40, c.Sub(40));
    ExpectFields({-40, 0, -1, 0, 0, 0}, Read(c));
}

TEST(ZovZInterlockedCounter, MaximumReplacedOnlyByGreaterValue) {
    ZovZInterlockedCounter c;
    c.Add(10);
    c.Sub(10);
    c.Add(10);  // equal to the maximum: kept, count maximum stays 1
    ExpectFields({10, 10, 1, 1, 2, 2}, Read(c));
}

TEST(ZovZInterlockedCounter, AmountsBeyond32BitsAreKept) {
    ZovZInterlockedCounter c;
    const INT64S big = INT64S(5) << 32;
    EXPECT_EQ(big, c.Add(big));
    EXPECT_EQ(2 * big, c.Add(big));
    EXPECT_EQ(2 * big, c.maxValue);
}

TEST(ZovZInterlockedCounter32, IncIncDec) {
    ZovZInterlockedCounter32 c;
    EXPECT_EQ(1, c.Inc());
    EXPECT_EQ(2, c.Inc());
    EXPECT_EQ(1, c.Dec());
    ExpectFields({1, 2, 1, 2, 3, 2}, Read(c));
}

TEST(ZovZInterlockedCounter, OperationIsAtomicAcrossThreadsAndFreesItsLock) {
    ZovZInterlockedCounter c;
    const int kThreads = 4, kRounds = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&c] {
            for (int i = 0; i < kRounds; ++i) {
                c.Add(3);
                c.Sub(3);
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(0, c.value);
    EXPECT_EQ(0, c.count);
    EXPECT_EQ(kThreads * kRounds, c.calls);
    EXPECT_LE(3, c.maxValue);
    EXPECT_GE(3 * kThreads, c.maxValue);
    EXPECT_EQ(0u, c.lock.lockWord);
    EXPECT_EQ(ZovZSemaphoreX::kStampUnlocked, c.lock.lockLine);
}

TEST(ZovZInterlockedCounter, ProcessCountersAreBuiltAndHoldNoLock) {
    // The buffer-memory counter's lock is the first lock built, so it ran the lock set-up on
    // the thread that builds the globals.
    EXPECT_TRUE(g_zovzLockProcess.setupDone);
    EXPECT_EQ(0u, g_zovzBufferMemCounter.lock.lockWord);
    EXPECT_EQ(0u, g_zovzObjectMemCounter.lock.lockWord);
    EXPECT_EQ(g_zovzLockProcess.startupTid, g_zovzBufferMemCounter.lock.mainTid);
}
