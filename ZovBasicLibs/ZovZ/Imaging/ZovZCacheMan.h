// A lock-protected cache of shared objects filed under 64-bit keys and kept in order of use:
// adding and touching lookups put an entry at the head; above the maximum, entries are evicted
// from the tail, but only those whose object nobody is using (its container's or its own lock
// held by another thread). An object in use is never evicted or replaced: whoever must get rid of
// it waits by retrying outside the cache lock.
//
// Every object is handled through its container, so all instances share ZovZCacheManBase; the
// template only names the cached class.
#pragma once
#include "ZovZCacheManKey.h"
#include "ZovZList.h"
#include "ZovZObjContainer.h"
#include "ZovZSemaphoreX.h"
#include "ZovZTypes.h"

// One entry: its key, a container sharing the object, and when it was added or last touched.
class ZovZCacheManElementBase : public ZovZListElement {
public:
    ZovZCacheManElementBase(const ZovZCacheManKey& k, ZovZObjContainer object);
    ~ZovZCacheManElementBase() override;

    ZovZCacheManKey key;
    ZovZObjContainer object;
    INT64U timeStamp;  // all bits set until the entry is linked in
};

template <class T>
class ZovZCacheManElement : public ZovZCacheManElementBase {
public:
    using ZovZCacheManElementBase::ZovZCacheManElementBase;
};

class ZovZCacheManBase : public ZovZObjContents {
public:
    ZovZCacheManBase();
    // Waits for every object in use, then evicts every entry.
    ~ZovZCacheManBase() override;
    ZovZCacheManBase(const ZovZCacheManBase&) = delete;
    ZovZCacheManBase& operator=(const ZovZCacheManBase&) = delete;

    // Without noWait, retries (yielding between attempts) until the object was delivered or the
    // key is gone. With noWait, 0 for a present key even when its object is in use (out unchanged,
    // outLock then shows no object). Given outLock without out, the locker holds the entry's own
    // container: the entry then counts as in use, for its holder too, until the locker lets go
    // (no trim evicts it, RemoveByKey answers 1 and an Add of its key waits).
    virtual INT16S LockByKey(const ZovZCacheManKey& key, ZovZObjContainer* out, ZovZObjContainerLocker* outLock,
                             bool noWait, bool touch, INT32U* outIndex);
    virtual INT16S FindByObject(const ZovZObjContainerLocker& held, INT32S* outIndex, ZovZCacheManKey* outKey,
                                bool touch);
    // With out given, FindByKey and GetAt wait (outside the cache lock) while the object is in use.
    virtual INT16S GetAt(ZovZObjContainer* out, INT32S index, ZovZCacheManKey* outKey, INT64U* outTimeStamp);
    virtual INT16S FindByKey(const ZovZCacheManKey& key, ZovZObjContainer* out, bool touch, INT32S* outIndex);
    // Replaces the key's entry (waiting while its object is in use). -1 when no entry could be
    // made, or when the container is empty (an entry must hold an object).
    virtual INT16S Add(const ZovZCacheManKey& key, ZovZObjContainer object);
    virtual INT16S Reserved();

    INT16S SetMaxCount(INT32S n);
    INT16S TryLockByKey(const ZovZCacheManKey& key, ZovZObjContainer* out, ZovZObjContainerLocker* outLock, bool touch,
                        INT32U* outIndex);
    // 0 removed, 1 the object is in use, -1 not found.
    INT16S RemoveByKey(const ZovZCacheManKey& key);
    // 0 evicted, 1 the tail's object is in use, -1 empty.
    INT16S EvictTail();
    // Evicts from the tail while above the maximum; a busy tail ends it early.
    void Trim();

    INT32S GetCount();

    INT32S maxCount;
    ZovZList entries;  // head: most recently added or touched; the cache deletes the elements
    ZovZSemaphoreX cacheLock;  // taken re-entrantly by every operation
    ZovZSemaphoreX secondLock;

private:
    typedef ZovZCacheManElementBase Element;
    // With the cache lock held: the entry nearest the head that matches, with its index, moved
    // to the head and stamped when touch is set. NULL when none.
    Element* SearchLocked(const ZovZCacheManKey* key, const ZovZObjContents* object, bool touch, INT32S* index);
    // With the cache lock held: takes the entry out, keeping the cursor valid.
    void UnlinkLocked(Element* e, INT32S index);
    void LinkHeadLocked(Element* e);
    // The shared body of TryLockByKey and LockByKey; *delivered tells whether the object (or
    // the lock) was handed over.
    INT16S TryLockImpl(const ZovZCacheManKey& key, ZovZObjContainer* out, ZovZObjContainerLocker* outLock, bool touch,
                       INT32U* outIndex, bool* delivered);
};

template <class T>
class ZovZCacheMan : public ZovZCacheManBase {};
