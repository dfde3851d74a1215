// Shared objects: reference counts, accounting, deletion on the last reference, lockers.
#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <new>
#include <memory>
#include <thread>
#include <vector>
#include "../support/FreedMemoryWatch.h"
#include "ZovZInterlockedCounter.h"
#include "ThreadTestHelpers.h"
#include "ZovZObjContainer.h"
#include "ZovZStDeleter.h"

namespace {

// A shared object that reports its deletion.
class Probe : public ZovZObjContents {
public:
    explicit Probe(int* deletions = nullptr) : m_deletions(deletions) {}
    ~Probe() override {
        if (m_deletions != nullptr)
            ++*m_deletions;
    }

private:
    int* m_deletions;
};

// The object-memory counter's amount and live count, relative to the start of a test.
class ObjectMemory {
public:
    ObjectMemory() : m_value(g_zovzObjectMemCounter.value), m_count(g_zovzObjectMemCounter.count) {}
    INT64S Value() const { return g_zovzObjectMemCounter.value - m_value; }
    INT64S Count() const { return g_zovzObjectMemCounter.count - m_count; }

private:
    INT64S m_value, m_count;
};

bool FreeForOthers(ZovZSemaphoreX& lock) {
    return OnOtherThread([&] {
        if (!lock.TryExLock(0, nullptr))
            return false;
        lock.ExUnlock();
        return true;
    });
}

// A shared object whose memory comes from the watch.
class WatchedProbe : public Probe {
public:
    using Probe::Probe;
    static void* operator new(size_t bytes) { return FreedMemoryWatch::Allocate(bytes); }
    static void operator delete(void* p) { FreedMemoryWatch::Free(p); }
};

// Holds a lock on another thread until told to stop.
class ForeignHolder {
public:
    explicit ForeignHolder(ZovZSemaphoreX& lock) : m_thread([this, &lock] {
        lock.ExLock(1, "holder");
        m_held = true;
        while (!m_stop)
            ::Sleep(1);
        lock.ExUnlock();
    }) {
        EXPECT_TRUE(WaitUntil([this] { return m_held.load(); }));
    }
    ~ForeignHolder() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_held{false}, m_stop{false};
    std::thread m_thread;
};

}  // namespace

TEST(ZovZObjContainer, SharedObjectIsCountedOnceAndDeletedWithTheLastReference) {
    ObjectMemory mem;
    int deletions = 0;
    Probe* o = new Probe(&deletions);
    ZovZObjContainer first, second;
    first.SetContents(o, 328);
    EXPECT_EQ(1, o->refCount);
    EXPECT_TRUE(o->attached);
    EXPECT_EQ(328u, o->accountedSize);
    EXPECT_EQ(328, mem.Value());
    EXPECT_EQ(1, mem.Count());

    second.Assign(first);
    EXPECT_EQ(o, second.contents);
    EXPECT_EQ(2, o->refCount);
    EXPECT_EQ(328, mem.Value());
    EXPECT_EQ(1, mem.Count());

    first.SetContents(nullptr, 0);
    EXPECT_EQ(nullptr, first.contents);
    EXPECT_EQ(1, o->refCount);
    EXPECT_EQ(0, deletions);

    second.SetContents(nullptr, 0);
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(0, mem.Value());
    EXPECT_EQ(0, mem.Count());
    // Every lock that the operations took was given back.
    EXPECT_EQ(0u, first.containerLock.lockWord);
    EXPECT_EQ(0u, second.containerLock.lockWord);
}

TEST(ZovZObjContainer, ReassigningTheObjectHeldKeepsIt) {
    ObjectMemory mem;
    int deletions = 0;
    Probe* o = new Probe(&deletions);
    {
        ZovZObjContainer c;
        c.SetContents(o, 40);
        c.SetContents(o, 40);  // the same object again: not counted twice
        c.Assign(c);           // self-assignment
        EXPECT_EQ(o, c.contents);
        EXPECT_EQ(1, o->refCount);
        EXPECT_EQ(0, deletions);
        EXPECT_EQ(40, mem.Value());
        EXPECT_EQ(1, mem.Count());
        EXPECT_EQ(0u, o->objLock.lockWord);
    }
    EXPECT_EQ(1, deletions);  // the container's destruction dropped the last reference
    EXPECT_EQ(0, mem.Value());
}

TEST(ZovZObjContainer, ReplacingDropsTheOldObjectAndCopiesShare) {
    ObjectMemory mem;
    int deletions = 0;
    Probe* a = new Probe(&deletions);
    Probe* b = new Probe(&deletions);
    ZovZObjContainer c;
    c.SetContents(a, 100);
    {
        ZovZObjContainer copy(c);  // shares a
        EXPECT_EQ(2, a->refCount);
        c.SetContents(b, 30);
        EXPECT_EQ(0, deletions);  // copy still holds a
        EXPECT_EQ(130, mem.Value());
    }
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(30, mem.Value());
    EXPECT_EQ(1, mem.Count());
    c.SetContents(nullptr, 0);
    EXPECT_EQ(2, deletions);
    EXPECT_EQ(0, mem.Value());
    EXPECT_EQ(0, mem.Count());
}

// An object attached with size 0 was never counted: dropping it must not take anything back,
// neither bytes nor a live item.
TEST(ZovZObjContainer, ObjectAttachedWithSizeZeroLeavesTheCounterAlone) {
    ObjectMemory mem;
    int deletions = 0;
    const INT64S callsBefore = g_zovzObjectMemCounter.calls;
    {
        ZovZObjContainer c;
        c.SetContents(new Probe(&deletions), 0);
        EXPECT_EQ(0u, c.contents->accountedSize);
        EXPECT_TRUE(c.contents->attached);
    }
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(0, mem.Value());
    EXPECT_EQ(0, mem.Count());
    EXPECT_EQ(callsBefore, g_zovzObjectMemCounter.calls);
}

TEST(ZovZObjContainer, AssignInBothOrdersFromSeveralThreadsKeepsCountsRight) {
    ObjectMemory mem;
    int deletions = 0;
    ZovZObjContainer a, b;
    a.SetContents(new Probe(&deletions), 8);
    b.SetContents(new Probe(&deletions), 8);
    std::atomic<int> finished(0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            for (int r = 0; r < 2000; ++r) {
                if (i % 2 == 0)
                    a.Assign(b);
                else
                    b.Assign(a);
            }
            ++finished;
        });
    for (int ms = 0; ms < 60000 && finished < 4; ms += 5)
        ::Sleep(5);
    if (finished < 4) {
        for (auto& t : threads)
            t.detach();
        FAIL() << "container assignment deadlocked";
    }
    for (auto& t : threads)
        t.join();
    // After the first assignment both share one object; the other one was deleted.
    ASSERT_EQ(a.contents, b.contents);
    EXPECT_EQ(2, a.contents->refCount);
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(8, mem.Value());
    EXPECT_EQ(1, mem.Count());
    EXPECT_EQ(0u, a.contents->objLock.lockWord);
}

TEST(ZovZObjContainerLocker, HoldsContainerAndObjectUntilReleased) {
    ZovZObjContainer c;
    Probe* o = new Probe();
    c.SetContents(o, 16);
    {
        ZovZObjContainerLocker locker = c.Lock(false);
        EXPECT_EQ(&c, locker.container);
        EXPECT_EQ(o, locker.lockedContents);
        EXPECT_TRUE(locker.containerLocked);
        EXPECT_TRUE(locker.contentsLocked);
        EXPECT_FALSE(FreeForOthers(c.containerLock));
        EXPECT_FALSE(FreeForOthers(o->objLock));
        // Setting the container it already holds changes nothing.
        EXPECT_EQ(0, locker.Set(&c, false));
        EXPECT_EQ(1, c.containerLock.ExLockCnt);
        EXPECT_EQ(1, o->objLock.ExLockCnt);
    }
    EXPECT_TRUE(FreeForOthers(c.containerLock));
    EXPECT_TRUE(FreeForOthers(o->objLock));
}

TEST(ZovZObjContainerLocker, WaitingLockerOnEmptyContainerHoldsOnlyTheContainer) {
    ZovZObjContainer c;
    ZovZObjContainerLocker locker(&c, false);
    EXPECT_EQ(&c, locker.container);
    EXPECT_EQ(nullptr, locker.lockedContents);
    EXPECT_FALSE(FreeForOthers(c.containerLock));
    locker.Release();
    EXPECT_EQ(nullptr, locker.container);
    EXPECT_FALSE(locker.containerLocked);
    EXPECT_TRUE(FreeForOthers(c.containerLock));
}

TEST(ZovZObjContainerLocker, NoWaitFailsAtOnceAgainstOtherThreadsAndEmptyContainers) {
    ZovZObjContainer c, empty;
    Probe* o = new Probe();
    c.SetContents(o, 0);
    struct Case {
        const char* what;
        ZovZObjContainer* target;
        ZovZSemaphoreX* heldByOther;  // NULL: nothing held elsewhere
    } cases[] = {
        {"empty container", &empty, nullptr},
        {"container lock held by another thread", &c, &c.containerLock},
        {"object lock held by another thread", &c, &o->objLock},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::unique_ptr<ForeignHolder> holder;
        if (k.heldByOther != nullptr)
            holder.reset(new ForeignHolder(*k.heldByOther));
        ZovZObjContainerLocker locker;
        EXPECT_EQ(-1, locker.Set(k.target, true));
        EXPECT_EQ(nullptr, locker.container);
        EXPECT_EQ(nullptr, locker.lockedContents);
        EXPECT_FALSE(locker.containerLocked);
        holder.reset();
        // Nothing stays taken by the failed attempt.
        EXPECT_TRUE(FreeForOthers(k.target->containerLock));
        EXPECT_TRUE(FreeForOthers(o->objLock));
    }
}

TEST(ZovZObjContainerLocker, NoWaitNestsOnLocksThisThreadHolds) {
    ZovZObjContainer c;
    Probe* o = new Probe();
    c.SetContents(o, 0);
    ZovZObjContainerLocker outer(&c, false);
    {
        ZovZObjContainerLocker inner = c.Lock(true);
        EXPECT_EQ(o, inner.lockedContents);
        EXPECT_EQ(2, c.containerLock.ExLockCnt);
        EXPECT_EQ(2, o->objLock.ExLockCnt);
        // A thread that holds a locker may still change the container.
        c.SetContents(o, 0);
        EXPECT_EQ(1, o->refCount);
    }
    EXPECT_EQ(1, c.containerLock.ExLockCnt);
    EXPECT_EQ(1, o->objLock.ExLockCnt);
}

TEST(ZovZObjContainerLocker, FailedNoWaitKeepsWhatTheLockerHeld) {
    ZovZObjContainer held, busy;
    Probe* a = new Probe();
    Probe* b = new Probe();
    held.SetContents(a, 0);
    busy.SetContents(b, 0);
    ZovZObjContainerLocker locker(&held, false);
    {
        ForeignHolder holder(b->objLock);
        EXPECT_EQ(-1, locker.Set(&busy, true));
    }
    EXPECT_EQ(&held, locker.container);
    EXPECT_FALSE(FreeForOthers(held.containerLock));
    EXPECT_FALSE(FreeForOthers(a->objLock));
    EXPECT_TRUE(FreeForOthers(busy.containerLock));
    locker.Release();
    EXPECT_TRUE(FreeForOthers(held.containerLock));
    EXPECT_TRUE(FreeForOthers(a->objLock));
}

// The locker must give back the level on the object it locked, even when its container has
// been given another object since; otherwise that object stays locked for ever.
TEST(ZovZObjContainerLocker, ReleasesTheObjectItLockedAfterTheContainerChanged) {
    int deletions = 0;
    ZovZObjContainer c, keeper;
    Probe* first = new Probe(&deletions);
    Probe* second = new Probe(&deletions);
    c.SetContents(first, 0);
    keeper.Assign(c);  // keeps first alive when c lets it go
    {
        ZovZObjContainerLocker locker(&c, false);
        c.SetContents(second, 0);
        EXPECT_EQ(second, c.contents);
        EXPECT_EQ(first, locker.lockedContents);
    }
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(0, first->objLock.ExLockCnt);
    EXPECT_TRUE(FreeForOthers(first->objLock));
    EXPECT_TRUE(FreeForOthers(second->objLock));
    EXPECT_TRUE(FreeForOthers(c.containerLock));
}

TEST(ZovZObjContainerLocker, ReplaceContentsSwapsTheLockedObject) {
    ObjectMemory mem;
    int deletions = 0;
    ZovZObjContainerLocker none;
    Probe stray;
    EXPECT_EQ(-1, none.ReplaceContents(&stray, 8));  // no container: the object is not taken
    EXPECT_EQ(0, stray.refCount);
    EXPECT_EQ(0, none.ReplaceContents(nullptr, 0));

    ZovZObjContainer c, keeper;
    Probe* shared = new Probe(&deletions);
    Probe* alone = new Probe(&deletions);
    c.SetContents(shared, 10);
    keeper.Assign(c);
    {
        ZovZObjContainerLocker locker(&c, false);
        // shared survives (keeper holds it) and the locker's level on it is given back.
        EXPECT_EQ(0, locker.ReplaceContents(alone, 64));
        EXPECT_EQ(alone, c.contents);
        EXPECT_EQ(alone, locker.lockedContents);
        EXPECT_EQ(1, alone->refCount);
        EXPECT_EQ(64u, alone->accountedSize);
        EXPECT_EQ(1, shared->refCount);
        EXPECT_TRUE(FreeForOthers(shared->objLock));
        EXPECT_FALSE(FreeForOthers(alone->objLock));
        EXPECT_EQ(74, mem.Value());

        // alone holds its last reference: replacing it deletes it.
        EXPECT_EQ(0, locker.ReplaceContents(nullptr, 0));
        EXPECT_EQ(nullptr, c.contents);
        EXPECT_EQ(nullptr, locker.lockedContents);
        EXPECT_EQ(1, deletions);
    }
    EXPECT_TRUE(FreeForOthers(c.containerLock));
    EXPECT_EQ(10, mem.Value());
    EXPECT_EQ(1, mem.Count());
}

// A thread that holds a locker may itself set or assign the locked container. When that drops
// the object's last reference, the object must outlive the locker's level on its lock: the
// locker's release (or its next replacement or Set) gives that level back to live memory, and the
// object goes with the last level. The object's accounting ends with its last reference.
TEST(ZovZObjContainerLocker, ObjectDroppedWhileLockedLivesUntilTheLockerLetsGo) {
    struct Drop {
        const char* name;
        std::function<void(ZovZObjContainer& c)> apply;
    };
    struct End {
        const char* name;
        std::function<void(ZovZObjContainerLocker& locker)> apply;
    };
    ZovZObjContainer holdingOther, empty, elsewhere;
    holdingOther.SetContents(new Probe(), 0);
    const Drop drops[] = {
        {"SetContents(NULL)", [](ZovZObjContainer& c) { c.SetContents(nullptr, 0); }},
        {"SetContents(another object)", [](ZovZObjContainer& c) { c.SetContents(new Probe(), 0); }},
        {"Assign from an empty container", [&](ZovZObjContainer& c) { c.Assign(empty); }},
        {"Assign from a container with another object", [&](ZovZObjContainer& c) { c.Assign(holdingOther); }},
    };
    const End ends[] = {
        {"Release", [](ZovZObjContainerLocker& l) { l.Release(); }},
        {"ReplaceContents(NULL)", [](ZovZObjContainerLocker& l) { EXPECT_EQ(0, l.ReplaceContents(nullptr, 0)); }},
        {"ReplaceContents(an object)", [](ZovZObjContainerLocker& l) { EXPECT_EQ(0, l.ReplaceContents(new Probe(), 0)); }},
        {"Set(another container)", [&](ZovZObjContainerLocker& l) { EXPECT_EQ(0, l.Set(&elsewhere, false)); }},
    };
    for (const Drop& drop : drops) {
        for (const End& end : ends) {
            SCOPED_TRACE(std::string(drop.name) + ", then " + end.name);
            FreedMemoryWatch watch;
            ObjectMemory mem;
            int deletions = 0;
            ZovZObjContainer c;
            c.SetContents(new WatchedProbe(&deletions), 48);
            {
                ZovZObjContainerLocker locker(&c, false);
                drop.apply(c);
                EXPECT_EQ(0, deletions) << "deleted while the locker holds a level of its lock";
                EXPECT_EQ(0, mem.Value());
                EXPECT_EQ(0, mem.Count());
                end.apply(locker);
                EXPECT_EQ(1, deletions);
            }
            EXPECT_EQ(1, deletions);
            EXPECT_EQ(0, watch.Touches()) << "freed memory was used";
            EXPECT_TRUE(watch.PoisonIntact()) << "freed memory was written";
            EXPECT_TRUE(FreeForOthers(c.containerLock));
            EXPECT_TRUE(FreeForOthers(elsewhere.containerLock));
            EXPECT_EQ(0, mem.Value());
        }
    }

    // Two lockers of one thread: the object goes with the outer one, the last to let go.
    FreedMemoryWatch watch;
    int deletions = 0;
    ZovZObjContainer c;
    c.SetContents(new WatchedProbe(&deletions), 0);
    {
        ZovZObjContainerLocker outer(&c, false);
        {
            ZovZObjContainerLocker inner = c.Lock(true);
            c.SetContents(nullptr, 0);
        }
        EXPECT_EQ(0, deletions);
        EXPECT_EQ(1, outer.lockedContents->objLock.ExLockCnt);
    }
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(0, watch.Touches());
    EXPECT_TRUE(watch.PoisonIntact());

    // An object put back into a container before the locker lets go is alive again: the locker's
    // release leaves it to the container.
    deletions = 0;
    WatchedProbe* back = new WatchedProbe(&deletions);
    c.SetContents(back, 0);
    {
        ZovZObjContainerLocker locker(&c, false);
        c.SetContents(nullptr, 0);
        ASSERT_EQ(0, deletions);  // putting back a deleted object would wait on its lock for ever
        c.SetContents(back, 0);
    }
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(1, back->refCount);
    c.SetContents(nullptr, 0);
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(0, watch.Touches());
}

// Resetting a deleter to the object it holds changes nothing; deleting it there and keeping it
// would delete it a second time later.
TEST(ZovZStDeleter, ResetToTheObjectHeldKeepsIt) {
    int deletions = 0;
    {
        ZovZStDeleter<Probe> owner;
        Probe* p = new Probe(&deletions);
        owner.Reset(p);
        owner.Reset(p);
        EXPECT_EQ(0, deletions);
        EXPECT_EQ(p, owner.object);
        EXPECT_TRUE(owner.owns);
        if (deletions != 0) {  // never delete it twice, even when the reset did
            owner.object = nullptr;
            owner.owns = false;
        }
    }
    EXPECT_EQ(1, deletions);
}

TEST(ZovZStDeleter, DeletesWhatItOwns) {
    int deletions = 0;
    {
        ZovZStDeleter<Probe> owner;
        EXPECT_EQ(nullptr, owner.object);
        EXPECT_FALSE(owner.owns);
        owner.Delete();  // nothing owned: nothing happens
        owner.Reset(new Probe(&deletions));
        EXPECT_TRUE(owner.owns);
        owner.Reset(new Probe(&deletions));
        EXPECT_EQ(1, deletions);
        owner.Reset(nullptr);
        EXPECT_EQ(2, deletions);
        EXPECT_EQ(nullptr, owner.object);
        EXPECT_FALSE(owner.owns);
        owner.Reset(new Probe(&deletions));
    }
    EXPECT_EQ(3, deletions);
}
