#include "ZovZCacheMan.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <thread>
#include <vector>
#include "../support/FreedMemoryWatch.h"
#include "../ZovZ/ThreadTestHelpers.h"
#include "ZovZTickCount64.h"

namespace {
// While set on a thread, its no-throw allocations -- the cache's entries, and nothing else that
// a test makes -- come from the freed-memory watch, so that a touch of a deleted entry shows.
thread_local bool t_entriesWatched = false;
}  // namespace

// The program's allocation functions: the heap's, but for the watched entries above.
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
    if (t_entriesWatched) {
        try {
            return FreedMemoryWatch::Allocate(bytes);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return std::malloc(bytes != 0 ? bytes : 1);
}
void operator delete(void* p) noexcept {
    if (p != nullptr && !FreedMemoryWatch::Free(p))
        std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {
std::atomic<int> g_live{0};

// A cached object that knows the key it was filed under and counts the live objects.
class Cached : public ZovZObjContents {
public:
    explicit Cached(INT32U k) : key(k) { ++g_live; }
    ~Cached() override { --g_live; }
    INT32U key;
};

ZovZCacheManKey Key(INT32U n) {
    ZovZCacheManKey k;
    k.AddU32(n);
    return k;
}

ZovZObjContainer Make(INT32U key, Cached** made = nullptr) {
    ZovZObjContainer c;
    Cached* o = new Cached(key);
    c.SetContents(o, sizeof(Cached));
    if (made != nullptr)
        *made = o;
    return c;
}

// The keys of the entries from the head, read without sharing the objects (sharing an object
// waits while it is in use).
std::vector<INT64U> Order(ZovZCacheManBase& cache) {
    std::vector<INT64U> keys;
    ZovZCacheManKey key;
    for (INT32S i = 0; cache.GetAt(nullptr, i, &key, nullptr) == 0; ++i)
        keys.push_back(key.GetValue());
    return keys;
}

// Whether an entry holds the object, read straight from the list under the cache lock, without
// the trim that ends every lookup.
bool Lists(ZovZCacheManBase& cache, const ZovZObjContents* object) {
    ZovZSemaphoreXExLock guard(&cache.cacheLock, __LINE__, __FILE__);
    for (ZovZListElement* e = cache.entries.sentinel.next; e != &cache.entries.sentinel; e = e->next) {
        if (static_cast<ZovZCacheManElementBase*>(e)->object.contents == object)
            return true;
    }
    return false;
}

std::vector<INT64U> Keys(std::initializer_list<INT32U> numbers) {
    std::vector<INT64U> keys;
    for (INT32U n : numbers)
        keys.push_back(Key(n).GetValue());
    return keys;
}

// Holds the object of a container locked on a thread of its own until released: an object in
// use by someone else.
class OtherUser {
public:
    explicit OtherUser(ZovZObjContainer& c) {
        worker = std::thread([this, &c] {
            ZovZObjContainerLocker locker(&c, false);
            locked = true;
            while (!release)  // held for as long as the test needs it
                ::Sleep(1);
        });
        EXPECT_TRUE(WaitUntil([this] { return locked.load(); })) << "the other user never took the object";
    }
    ~OtherUser() { Release(); }
    void Release() {
        release = true;
        if (worker.joinable())
            worker.join();
    }

private:
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    std::thread worker;
};

// Whether a call running on thread caller keeps retrying: that thread is seen taking the cache
// lock and giving it up again, times times, while the call has not returned. False when it
// returned first (or after 10 s): a call that gives up after one attempt is never seen so.
bool SeenRetrying(const ZovZSemaphoreX& cacheLock, DWORD caller, const std::atomic<bool>& returned, int times) {
    const ULONGLONG end = ::GetTickCount64() + 10000;
    bool held = false;
    for (int seen = 0; seen < times;) {
        if (returned || ::GetTickCount64() > end)
            return false;
        const bool now = cacheLock.ownerTid == caller;
        if (held && !now)
            ++seen;
        held = now;
        YieldProcessor();
    }
    return !returned;
}

// Runs call while another thread uses the object, and lets that user go only once the call is
// seen retrying. True when the call waited: it returned only after the release had begun.
bool WaitsForTheUser(const ZovZSemaphoreX& cacheLock, ZovZObjContainer& shared, const std::function<void()>& call) {
    OtherUser user(shared);
    const DWORD caller = ::GetCurrentThreadId();
    std::atomic<bool> returned{false}, retrying{false}, releasing{false};
    std::thread releaser([&] {
        retrying = SeenRetrying(cacheLock, caller, returned, 3);
        releasing = true;
        user.Release();
    });
    call();
    const bool releasedFirst = releasing;
    returned = true;
    releaser.join();
    EXPECT_TRUE(retrying) << "the call did not retry while the object was in use";
    return releasedFirst;
}

class CacheManTest : public ::testing::Test {
protected:
    void SetUp() override { liveBefore = g_live; }
    void TearDown() override { EXPECT_EQ(g_live, liveBefore) << "objects leaked or freed twice"; }
    int liveBefore = 0;
};

TEST_F(CacheManTest, EvictsFromTheTailInOrderOfUse) {
    {
        ZovZCacheMan<Cached> cache;
        EXPECT_EQ(cache.maxCount, 0x7FFFFFFF);
        ASSERT_EQ(cache.SetMaxCount(2), 0);
        EXPECT_EQ(cache.Add(Key(1), Make(1)), 0);
        EXPECT_EQ(cache.Add(Key(2), Make(2)), 0);
        EXPECT_EQ(cache.Add(Key(3), Make(3)), 0);
        EXPECT_EQ(Order(cache), Keys({3, 2}));
    }
    ZovZCacheMan<Cached> cache;
    ASSERT_EQ(cache.SetMaxCount(2), 0);
    cache.Add(Key(1), Make(1));
    cache.Add(Key(2), Make(2));
    EXPECT_EQ(cache.FindByKey(Key(1), nullptr, true, nullptr), 0);
    cache.Add(Key(3), Make(3));
    EXPECT_EQ(Order(cache), Keys({3, 1}));
}

TEST_F(CacheManTest, AddReplacesTheEntryOfItsKey) {
    ZovZCacheMan<Cached> cache;
    cache.Add(Key(1), Make(1));
    cache.Add(Key(2), Make(2));
    EXPECT_EQ(cache.Add(Key(1), Make(100)), 0);
    EXPECT_EQ(cache.GetCount(), 2);
    EXPECT_EQ(Order(cache), Keys({1, 2}));
    ZovZObjContainer out;
    ASSERT_EQ(cache.FindByKey(Key(1), &out, false, nullptr), 0);
    EXPECT_EQ(static_cast<Cached*>(out.contents)->key, 100u);
    EXPECT_EQ(g_live, liveBefore + 2);  // the replaced object is gone
    // An entry must hold an object.
    EXPECT_EQ(cache.Add(Key(5), ZovZObjContainer()), -1);
    EXPECT_EQ(cache.GetCount(), 2);
}

TEST_F(CacheManTest, SetMaxCount) {
    ZovZCacheMan<Cached> cache;
    for (INT32U k = 1; k <= 3; ++k)
        cache.Add(Key(k), Make(k));
    EXPECT_EQ(cache.SetMaxCount(0), -1);
    EXPECT_EQ(cache.maxCount, 0x7FFFFFFF);
    EXPECT_EQ(cache.SetMaxCount(1), 0);
    EXPECT_EQ(Order(cache), Keys({3}));
}

TEST_F(CacheManTest, LookupsByKeyIndexAndObject) {
    ZovZCacheMan<Cached> cache;
    for (INT32U k = 1; k <= 4; ++k)
        cache.Add(Key(k), Make(k));  // head 4 3 2 1
    INT32S index = -1;
    ZovZObjContainer out;
    EXPECT_EQ(cache.FindByKey(Key(1), &out, false, &index), 0);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(static_cast<Cached*>(out.contents)->key, 1u);
    EXPECT_EQ(Order(cache), Keys({4, 3, 2, 1}));
    EXPECT_EQ(cache.FindByKey(Key(1), nullptr, true, &index), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Order(cache), Keys({1, 4, 3, 2}));
    // Touching walks the cursor: a lookup after a move still finds each entry where it is.
    EXPECT_EQ(cache.FindByKey(Key(3), nullptr, true, &index), 0);
    EXPECT_EQ(cache.FindByKey(Key(2), nullptr, false, &index), 0);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(Order(cache), Keys({3, 1, 4, 2}));

    EXPECT_EQ(cache.FindByKey(Key(9), &out, true, &index), -1);
    EXPECT_EQ(index, 3);  // untouched
    EXPECT_EQ(cache.GetAt(nullptr, -1, nullptr, nullptr), -1);
    EXPECT_EQ(cache.GetAt(nullptr, 4, nullptr, nullptr), -1);
    ZovZCacheManKey key;
    INT64U stamp = 0;
    for (INT32S i = 0; i < 4; ++i) {
        EXPECT_EQ(cache.GetAt(nullptr, i, &key, &stamp), 0);
        EXPECT_NE(stamp, ~INT64U(0));
    }
    EXPECT_EQ(key, Key(2));

    ZovZObjContainerLocker held(&out, false);  // object 1
    ZovZCacheManKey found;
    EXPECT_EQ(cache.FindByObject(held, &index, &found, false), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(found, Key(1));
    held.Release();
    ZovZObjContainer stranger = Make(77);
    ZovZObjContainerLocker other(&stranger, false);
    EXPECT_EQ(cache.FindByObject(other, &index, &found, false), -1);
}

TEST_F(CacheManTest, ObjectsInUseAreNeitherEvictedNorRemoved) {
    ZovZCacheMan<Cached> cache;
    ASSERT_EQ(cache.SetMaxCount(2), 0);
    Cached* first = nullptr;
    cache.Add(Key(1), Make(1, &first));
    ZovZObjContainer shared;
    ASSERT_EQ(cache.FindByKey(Key(1), &shared, false, nullptr), 0);
    {
        OtherUser user(shared);
        EXPECT_EQ(cache.RemoveByKey(Key(1)), 1);
        cache.Add(Key(2), Make(2));
        EXPECT_EQ(cache.Add(Key(3), Make(3)), 0);
        EXPECT_EQ(cache.GetCount(), 3);  // one above the maximum: the tail is busy
        EXPECT_EQ(cache.EvictTail(), 1);

        // Without waiting, a present key answers at once with a locker that holds nothing.
        ZovZObjContainer out;
        ZovZObjContainerLocker lock;
        INT32U index = 99;
        EXPECT_EQ(cache.LockByKey(Key(1), &out, &lock, true, false, &index), 0);
        EXPECT_EQ(lock.container, nullptr);
        EXPECT_EQ(out.contents, nullptr);
        EXPECT_EQ(index, 2u);
        EXPECT_EQ(cache.TryLockByKey(Key(1), nullptr, &lock, false, nullptr), 0);
        EXPECT_EQ(lock.container, nullptr);
    }
    // Free again: the next lookup trims it away.
    EXPECT_EQ(cache.FindByKey(Key(3), nullptr, false, nullptr), 0);
    EXPECT_EQ(Order(cache), Keys({3, 2}));
    EXPECT_EQ(cache.FindByKey(Key(1), nullptr, false, nullptr), -1);
    EXPECT_EQ(shared.contents, first);  // still alive through its own container
}

TEST_F(CacheManTest, LockByKeyWaitsForTheObject) {
    ZovZCacheMan<Cached> cache;
    cache.Add(Key(1), Make(1));
    ZovZObjContainer shared;
    ASSERT_EQ(cache.FindByKey(Key(1), &shared, false, nullptr), 0);
    ZovZObjContainer out;
    ZovZObjContainerLocker lock;
    INT16S status = -2;
    EXPECT_TRUE(WaitsForTheUser(cache.cacheLock, shared,
                                [&] { status = cache.LockByKey(Key(1), &out, &lock, false, true, nullptr); }))
        << "LockByKey returned while the object was in use";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lock.container, &out);
    EXPECT_EQ(lock.lockedContents, shared.contents);
    EXPECT_EQ(cache.LockByKey(Key(8), &out, &lock, false, true, nullptr), -1);
}

// With maximum 1: tail is added and held elsewhere, so head's addition cannot evict it; once tail
// is free again the cache is one above its maximum with tail at the tail, free to be trimmed by
// the next lookup. With watchTail, tail's entry comes from the freed-memory watch.
void OverfullWithAFreeTail(ZovZCacheManBase& cache, INT32U tail, INT32U head, bool watchTail = false) {
    ASSERT_EQ(cache.SetMaxCount(1), 0);
    ZovZObjContainer object = Make(tail);
    t_entriesWatched = watchTail;
    const INT16S added = cache.Add(Key(tail), object);
    t_entriesWatched = false;
    ASSERT_EQ(added, 0);
    object.SetContents(nullptr, 0);
    {
        ZovZObjContainer shared;
        ASSERT_EQ(cache.FindByKey(Key(tail), &shared, false, nullptr), 0);
        OtherUser user(shared);
        cache.Add(Key(head), Make(head));
    }
    ASSERT_EQ(Order(cache), Keys({head, tail}));
}

// A removal finds the entry and takes it out itself, in the same hold of the cache lock: one whose
// own lookup trimmed first would find the entry gone from the index the lookup gave.
TEST_F(CacheManTest, RemovingAnEntryTheLookupWouldTrim) {
    const INT32U K = 10, J = 20;
    ZovZCacheMan<Cached> cache;
    ASSERT_NO_FATAL_FAILURE(OverfullWithAFreeTail(cache, K, J));
    EXPECT_EQ(cache.RemoveByKey(Key(K)), 0);
    EXPECT_EQ(Order(cache), Keys({J}));
    EXPECT_EQ(g_live, liveBefore + 1);
    EXPECT_EQ(cache.RemoveByKey(Key(K)), -1);
}

// Adding K again finds its old entry, removes it and files the new one, where a removal that let
// its own lookup trim would reach an entry that trim had just freed.
TEST_F(CacheManTest, ReAddingAnEntryTheLookupWouldTrim) {
    const INT32U K = 10, J = 20;
    ZovZCacheMan<Cached> cache;
    ASSERT_NO_FATAL_FAILURE(OverfullWithAFreeTail(cache, K, J));
    EXPECT_EQ(cache.Add(Key(K), Make(K + 1)), 0);
    EXPECT_EQ(Order(cache), Keys({K}));
    ZovZObjContainer out;
    ASSERT_EQ(cache.FindByKey(Key(K), &out, false, nullptr), 0);
    EXPECT_EQ(static_cast<Cached*>(out.contents)->key, K + 1);
    out.SetContents(nullptr, 0);
    EXPECT_EQ(g_live, liveBefore + 1);
    EXPECT_EQ(cache.RemoveByKey(Key(K)), 0);
    EXPECT_EQ(cache.RemoveByKey(Key(K)), -1);
    EXPECT_EQ(cache.GetCount(), 0);
}

// A lock by key without an object gives a locker on the entry's own container. The trim that
// ends the same call, and a removal by the holder, must leave that entry alone until the locker
// lets go; releasing a locker on a deleted entry would touch freed memory.
TEST_F(CacheManTest, ALockerOnTheEntryKeepsItListed) {
    struct Call {
        const char* name;
        std::function<INT16S(ZovZCacheManBase&, ZovZObjContainerLocker*)> lock;
    };
    const INT32U K = 1, J = 2;
    const Call calls[] = {
        {"TryLockByKey", [](ZovZCacheManBase& c, ZovZObjContainerLocker* l) {
             return c.TryLockByKey(Key(K), nullptr, l, false, nullptr);
         }},
        {"LockByKey", [](ZovZCacheManBase& c, ZovZObjContainerLocker* l) {
             return c.LockByKey(Key(K), nullptr, l, false, false, nullptr);
         }},
        {"LockByKey without waiting", [](ZovZCacheManBase& c, ZovZObjContainerLocker* l) {
             return c.LockByKey(Key(K), nullptr, l, true, false, nullptr);
         }},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        FreedMemoryWatch watch;
        ZovZCacheMan<Cached> cache;  // gone before the watch
        ASSERT_NO_FATAL_FAILURE(OverfullWithAFreeTail(cache, K, J, true));
        {
            ZovZObjContainerLocker lock;
            ASSERT_EQ(call.lock(cache, &lock), 0);
            ASSERT_NE(lock.lockedContents, nullptr);
            EXPECT_EQ(static_cast<Cached*>(lock.lockedContents)->key, K);
            EXPECT_EQ(Order(cache), Keys({J, K}));
            EXPECT_EQ(cache.RemoveByKey(Key(K)), 1);
            EXPECT_EQ(watch.FreedBlocks(), 0);
        }
        EXPECT_EQ(watch.Touches(), 0) << "the locker was released on a deleted entry";
        // Let go, the entry is trimmed by the next lookup.
        EXPECT_EQ(cache.FindByKey(Key(J), nullptr, false, nullptr), 0);
        EXPECT_EQ(Order(cache), Keys({J}));
        EXPECT_EQ(watch.FreedBlocks(), 1);
        EXPECT_EQ(watch.Touches(), 0);
        EXPECT_TRUE(watch.PoisonIntact());
    }
}

TEST_F(CacheManTest, DestructionWaitsForObjectsInUse) {
    ZovZObjContainer shared;
    // The cache lives in storage of the test's own, which the watching thread may still read
    // after the destruction.
    alignas(ZovZCacheMan<Cached>) unsigned char storage[sizeof(ZovZCacheMan<Cached>)];
    ZovZCacheMan<Cached>* cache = new (storage) ZovZCacheMan<Cached>();
    cache->Add(Key(1), Make(1));
    ASSERT_EQ(cache->FindByKey(Key(1), &shared, false, nullptr), 0);
    EXPECT_TRUE(WaitsForTheUser(cache->cacheLock, shared, [&] { cache->~ZovZCacheMan<Cached>(); }))
        << "the cache was destroyed while an object was in use";
    EXPECT_EQ(shared.contents->refCount, 1);
}

// Eight threads add, look up, lock and remove at once. An object held by a thread stays in the
// cache while others work; every entry holds the object of its own key; at the end, with nothing
// in use, the count is within the maximum and every object is freed once.
TEST_F(CacheManTest, ManyThreads) {
    const int kThreads = 8;
    const int kRounds = 4000;
    const INT32U kKeys = 24;
    ZovZCacheMan<Cached> cache;
    ASSERT_EQ(cache.SetMaxCount(8), 0);
    std::atomic<int> evictedInUse{0};
    std::atomic<int> wrongObject{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(1234 + t);
            for (int i = 0; i < kRounds; ++i) {
                const INT32U k = random() % kKeys;
                switch (random() % 4) {
                case 0:
                    cache.Add(Key(k), Make(k));
                    break;
                case 1: {
                    ZovZObjContainer out;
                    if (cache.FindByKey(Key(k), &out, random() % 2 == 0, nullptr) == 0 &&
                        static_cast<Cached*>(out.contents)->key != k)
                        ++wrongObject;
                    break;
                }
                case 2: {
                    ZovZObjContainer out;
                    ZovZObjContainerLocker lock;
                    if (cache.LockByKey(Key(k), &out, &lock, false, true, nullptr) != 0)
                        break;
                    if (static_cast<Cached*>(lock.lockedContents)->key != k)
                        ++wrongObject;
                    // Checked without a lookup of this thread's own: to its holder an object is
                    // free (its locks are re-entrant), so the holder's own trims may evict it.
                    const bool listed = Lists(cache, lock.lockedContents);
                    for (int j = 0; j < 20; ++j)
                        ::Sleep(0);
                    if (listed && !Lists(cache, lock.lockedContents))
                        ++evictedInUse;
                    lock.Release();
                    break;
                }
                default:
                    cache.RemoveByKey(Key(k));
                    break;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(evictedInUse, 0);
    EXPECT_EQ(wrongObject, 0);
    cache.Trim();
    EXPECT_LE(cache.GetCount(), 8);
    const INT32S n = cache.GetCount();
    for (INT32S i = 0; i < n; ++i) {
        ZovZObjContainer out;
        ZovZCacheManKey key;
        ASSERT_EQ(cache.GetAt(&out, i, &key, nullptr), 0);
        EXPECT_EQ(key, Key(static_cast<Cached*>(out.contents)->key));
    }
    EXPECT_EQ(g_live, liveBefore + n);  // nothing lost: every other object was freed
}

TEST(TickCount64Test, NeverGoesBackwards) {
    ZovZTickAccumulator clock = {0, 0};
    EXPECT_EQ(clock.Advance(1000), 1000u);
    EXPECT_EQ(clock.Advance(1500), 1500u);
    EXPECT_EQ(clock.Advance(200), 1501u);
    EXPECT_EQ(clock.Advance(0xFFFFFFFF), INT64U(1501) + 0xFFFFFFFFu - 200);
    const INT64U a = ZovZGetTickCount64();
    const INT64U b = ZovZGetTickCount64();
    EXPECT_GE(b, a);
    EXPECT_GT(a, 0u);
}
}  // namespace
