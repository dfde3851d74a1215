#include "ZovZCacheMan.h"
#include <windows.h>
#include <new>
#include "ZovZDebug.h"
#include "ZovZTickCount64.h"

namespace {
const char kFile[] = "ZovZCacheMan";
const INT64U kNoTimeStamp = ~INT64U(0);
}  // namespace

ZovZCacheManElementBase::ZovZCacheManElementBase(const ZovZCacheManKey& k, ZovZObjContainer o)
    : key(k), timeStamp(kNoTimeStamp) {
    object.Assign(o);
}

ZovZCacheManElementBase::~ZovZCacheManElementBase() {
    timeStamp = kNoTimeStamp;
    object.SetContents(nullptr, 0);
}

namespace {
// Lets out share the entry's object when nobody else holds the entry's container or object: the
// locks are only tried, so a thread holding the cache lock never waits for an object's user (who
// may be waiting for the cache lock). False when the entry is in use.
bool ShareIfFree(ZovZCacheManElementBase* e, ZovZObjContainer* out) {
    ZovZObjContainerLocker probe(&e->object, true);
    if (probe.container == nullptr)
        return false;
    out->Assign(e->object);
    return true;
}

// Locks the entry for taking it out of the list, without waiting. False when another thread
// uses it, and also when this thread held the entry's own container already: a lock by key
// without an object hands out a locker on that container, which points into the entry, so the
// entry must stay until that locker lets go (the holder's own trims and removals included).
bool LockForRemoval(ZovZCacheManElementBase* e, ZovZObjContainerLocker* probe) {
    probe->Set(&e->object, true);
    if (probe->container == nullptr)
        return false;
    if (e->object.containerLock.ExLockCnt > 1) {
        probe->Release();
        return false;
    }
    return true;
}
}  // namespace

ZovZCacheManBase::ZovZCacheManBase() : maxCount(0x7FFFFFFF) {}

ZovZCacheManBase::~ZovZCacheManBase() {
    for (;;) {
        const INT16S r = EvictTail();
        if (r == -1)
            break;
        if (r == 1)
            ::Sleep(0);
    }
}

INT32S ZovZCacheManBase::GetCount() {
    ZovZSemaphoreXExLock guard(&cacheLock, __LINE__, kFile);
    return entries.count;
}

void ZovZCacheManBase::UnlinkLocked(Element* e, INT32S index) {
    if (entries.cursorIndex >= 0 && entries.cursorIndex >= index) {
        if (entries.cursorIndex == index)
            entries.cursorElem = e->prev;  // the sentinel when e was the head: index -1
        --entries.cursorIndex;
    }
    e->Unlink();
    --entries.count;
}

void ZovZCacheManBase::LinkHeadLocked(Element* e) {
    e->LinkAfter(&entries.sentinel);
    ++entries.count;
    if (entries.cursorIndex >= 0)
        ++entries.cursorIndex;
}

ZovZCacheManElementBase* ZovZCacheManBase::SearchLocked(const ZovZCacheManKey* key, const ZovZObjContents* object,
                                                        bool touch, INT32S* index) {
    // The cache lock guards the links, so the walk follows them directly (the list's indexed
    // lookup would take the list's own lock at every step); the cursor is left on the entry found.
    const INT32S n = entries.count;
    ZovZListElement* link = entries.sentinel.next;
    for (INT32S i = 0; i < n && link != &entries.sentinel; ++i, link = link->next) {
        Element* e = static_cast<Element*>(link);
        const bool match = key != nullptr ? e->key == *key : e->object.contents == object;
        if (!match)
            continue;
        entries.cursorIndex = i;
        entries.cursorElem = e;
        if (touch) {
            e->timeStamp = ZovZGetTickCount64();
            if (i > 0) {
                UnlinkLocked(e, i);
                LinkHeadLocked(e);
                i = 0;
            }
        }
        *index = i;
        return e;
    }
    return nullptr;
}

INT16S ZovZCacheManBase::FindByKey(const ZovZCacheManKey& key, ZovZObjContainer* out, bool touch, INT32S* outIndex) {
    INT16S status = -1;
    bool over = false;
    for (;;) {
        bool busy = false;
        {
            ZovZSemaphoreXExLock guard(&cacheLock, __LINE__, kFile);
            INT32S index = -1;
            Element* e = SearchLocked(&key, nullptr, touch, &index);
            if (e != nullptr) {
                if (out != nullptr && !ShareIfFree(e, out)) {
                    busy = true;
                } else {
                    if (outIndex != nullptr)
                        *outIndex = index;
                    status = 0;
                }
            }
            over = entries.count > maxCount;
        }
        if (!busy)
            break;
        ::Sleep(0);  // the object's user holds it: wait outside the cache lock
    }
    if (over)
        Trim();
    return status;
}

INT16S ZovZCacheManBase::FindByObject(const ZovZObjContainerLocker& held, INT32S* outIndex, ZovZCacheManKey* outKey,
                                      bool touch) {
    INT16S status = -1;
    if (held.lockedContents != nullptr) {
        ZovZSemaphoreXExLock guard(&cacheLock, __LINE__, kFile);
        INT32S index = -1;
        Element* e = SearchLocked(nullptr, held.lockedContents, touch, &index);
        if (e != nullptr) {
            if (outIndex != nullptr)
                *outIndex = index;
            if (outKey != nullptr) {
                outKey->keyLow = e->key.keyLow;
                outKey->keyHigh = e->key.keyHigh;
            }
            status = 0;
        }
    }
    Trim();
    return status;
}

INT16S ZovZCacheManBase::GetAt(ZovZObjContainer* out, INT32S index, ZovZCacheManKey* outKey, INT64U* outTimeStamp) {
    for (;;) {
        {
            ZovZSemaphoreXExLock guard(&cacheLock, __LINE__, kFile);
            if (index < 0 || index >= entries.count)
                return -1;
            Element* e = static_cast<Element*>(entries.GetAt(index));
            if (e == nullptr)
                return -1;
            if (out == nullptr || ShareIfFree(e, out)) {
                if (outKey != nullptr) {
                    outKey->keyLow = e->key.keyLow;
                    outKey->keyHigh = e->key.keyHigh;
                }
                if (outTimeStamp != nullptr)
                    *outTimeStamp = e->timeStamp;
                return 0;
            }
        }
        ::Sleep(0);
    }
}

INT16S ZovZCacheManBase::TryLockImpl(const ZovZCacheManKey& key, ZovZObjContainer* out,
                                     ZovZObjContainerLocker* outLock, bool touch, INT32U* outIndex, bool* delivered) {
    *delivered = false;
    INT16S status = -1;
    bool over;
    {
        ZovZSemaphoreXExLock guard(&cacheLock, __LINE__, kFile);
        INT32S index = -1;
        Element* e = SearchLocked(&key, nullptr, touch, &index);
        if (e != nullptr) {
            if (out != nullptr) {
                if (ShareIfFree(e, out)) {
                    if (outLock != nullptr) {
                        outLock->Release();
                        outLock->Set(out, true);
                        *delivered = outLock->container != nullptr;
                    } else {
                        *delivered = true;
                    }
                } else if (outLock != nullptr) {
                    outLock->Release();
                }
            } else if (outLock != nullptr) {
                outLock->Release();
                outLock->Set(&e->object, true);
                *delivered = outLock->container != nullptr;
            } else {
                *delivered = true;
            }
            if (outIndex != nullptr)
                *outIndex = static_cast<INT32U>(index);
            status = 0;
        }
        over = entries.count > maxCount;
    }
    if (over)
        Trim();
    return status;
}

INT16S ZovZCacheManBase::TryLockByKey(const ZovZCacheManKey& key, ZovZObjContainer* out,
                                      ZovZObjContainerLocker* outLock, bool touch, INT32U* outIndex) {
    bool delivered;
    return TryLockImpl(key, out, outLock, touch, outIndex, &delivered);
}

INT16S ZovZCacheManBase::LockByKey(const ZovZCacheManKey& key, ZovZObjContainer* out, ZovZObjContainerLocker* outLock,
                                   bool noWait, bool touch, INT32U* outIndex) {
    for (;;) {
        bool delivered;
        const INT16S status = TryLockImpl(key, out, outLock, touch, outIndex, &delivered);
        if (status != 0 || noWait || delivered)
            return status;
        ::Sleep(0);
    }
}

INT16S ZovZCacheManBase::EvictTail() {
    Element* evicted = nullptr;
    INT16S status;
    {
        ZovZSemaphoreXExLock guard(&cacheLock, __LINE__, kFile);
        if (entries.count < 1) {
            status = -1;
        } else {
            Element* tail = static_cast<Element*>(entries.sentinel.prev);
            ZovZObjContainerLocker probe;
            if (LockForRemoval(tail, &probe)) {
                tail->Unlink();
                --entries.count;
                if (entries.count <= entries.cursorIndex)
                    entries.cursorIndex = -1;
                probe.Release();
                ZovZDebug::Assert(tail->next == tail, kFile, 1162, nullptr, true);
                evicted = tail;
                status = 0;
            } else {
                status = 1;
            }
        }
    }
    delete evicted;
    return status;
}

void ZovZCacheManBase::Trim() {
    for (;;) {
        {
            ZovZSemaphoreXExLock guard(&cacheLock, __LINE__, kFile);
            if (entries.count <= maxCount)
                return;
        }
        if (EvictTail() != 0)
            return;
    }
}

INT16S ZovZCacheManBase::SetMaxCount(INT32S n) {
    if (n < 1)
        return -1;
    {
        ZovZSemaphoreXExLock guard(&cacheLock, __LINE__, kFile);
        maxCount = n;
    }
    for (;;) {
        {
            ZovZSemaphoreXExLock guard(&cacheLock, __LINE__, kFile);
            if (entries.count <= maxCount)
                return 0;
        }
        INT16S r;
        while ((r = EvictTail()) == 1)
            ::Sleep(0);
        if (r == -1)
            return 0;
    }
}

INT16S ZovZCacheManBase::RemoveByKey(const ZovZCacheManKey& key) {
    Element* removed = nullptr;
    INT16S status;
    {
        ZovZSemaphoreXExLock guard(&cacheLock, __LINE__, kFile);
        // The search runs under this one hold and trims nothing, so the entry found is still
        // linked when it is taken out.
        INT32S index = -1;
        Element* e = SearchLocked(&key, nullptr, false, &index);
        if (e == nullptr) {
            status = -1;
        } else {
            ZovZObjContainerLocker probe;
            if (LockForRemoval(e, &probe)) {
                UnlinkLocked(e, index);
                probe.Release();
                ZovZDebug::Assert(e->next == e, kFile, 1481, nullptr, true);
                removed = e;
                status = 0;
            } else {
                status = 1;
            }
        }
    }
    delete removed;
    return status;
}

INT16S ZovZCacheManBase::Add(const ZovZCacheManKey& key, ZovZObjContainer object) {
    if (object.contents == nullptr)
        return -1;
    while (RemoveByKey(key) == 1)
        ::Sleep(0);
    INT16S status = -1;
    bool over;
    {
        ZovZSemaphoreXExLock guard(&cacheLock, __LINE__, kFile);
        Element* e = new (std::nothrow) Element(key, object);
        if (e != nullptr) {
            e->timeStamp = ZovZGetTickCount64();
            LinkHeadLocked(e);
            status = 0;
        }
        over = entries.count > maxCount;
    }
    if (over)
        Trim();
    return status;
}

INT16S ZovZCacheManBase::Reserved() { return 0; }
