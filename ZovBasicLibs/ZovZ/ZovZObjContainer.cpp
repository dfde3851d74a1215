#include "ZovZObjContainer.h"
#include <windows.h>
#include "ZovZInterlockedCounter.h"

namespace {
const char kFile[] = "ZovZObjContainer";
const INT32U kLineSetContents = 594;
const INT32U kLineAssign = 600;

// Adds a container reference; the caller holds a level of the object's lock. The first
// reference accounts the object's memory.
void TakeReference(ZovZObjContents* o, INT32U size) {
    const INT32S r = o->refCount;
    o->refCount = r + 1;
    if (r <= 0 && size != 0) {
        o->accountedSize = size;
        g_zovzObjectMemCounter.Add(size);
    }
    o->attached = true;
}

// Whether this thread holds a level of the object's lock beyond the caller's own one.
bool HeldFurther(const ZovZObjContents* o) {
    return o->objLock.ownerTid == ::GetCurrentThreadId() && o->objLock.ExLockCnt > 1;
}

// Drops a container reference and gives up the one level of the object's lock that the caller
// holds. The last reference takes back what was accounted for the object and deletes it (after
// that level is released) -- unless this thread still holds other levels of its lock (a locker
// on the object, whose thread set or assigned the container): the object must outlive them, so
// the release of the last of them deletes it (ReleaseLockerLevel).
void DropReference(ZovZObjContents* o) {
    bool last = false;
    if (o->refCount > 0) {
        --o->refCount;
        last = (o->refCount == 0) && o->attached;
    }
    if (!last) {
        o->objLock.ExUnlock();
        return;
    }
    // An object attached with size 0 was never added to the counter, so nothing leaves it; the
    // size is cleared so that an object that outlives its references is not taken back twice.
    const INT32U s = o->accountedSize;
    o->accountedSize = 0;
    const bool stillHeld = HeldFurther(o);
    o->objLock.ExUnlock();
    if (!stillHeld && o->IsAutoDelete())
        delete o;
    if (s != 0)
        g_zovzObjectMemCounter.Sub(s);
}

// Gives up one level of the object's lock that a locker holds. An object that lost its last
// reference while the level was held (attached, yet referenced by no container) is deleted with
// the last level of its lock.
void ReleaseLockerLevel(ZovZObjContents* o) {
    const bool lastLevel = o->objLock.ownerTid == ::GetCurrentThreadId() && o->objLock.ExLockCnt == 1;
    const bool dropped = lastLevel && o->refCount == 0 && o->attached;
    o->objLock.ExUnlock();
    if (dropped && o->IsAutoDelete())
        delete o;
}
}  // namespace

bool ZovZObjContents::IsAutoDelete() { return true; }

ZovZObjContents::~ZovZObjContents() {
    // Through volatile, so that these last stores of the object's life are kept.
    *static_cast<volatile bool*>(&attached) = false;
    *static_cast<volatile INT32S*>(&refCount) = 0;
}

ZovZObjContainer::ZovZObjContainer(const ZovZObjContainer& other) : contents(nullptr) {
    Assign(other);
}

ZovZObjContainer::~ZovZObjContainer() { SetContents(nullptr, 0); }

void ZovZObjContainer::SetContents(ZovZObjContents* object, INT32U size) {
    ZovZSemaphoreXExLock guard(&containerLock, kLineSetContents, kFile);
    ReplaceContents(object, size);
}

void ZovZObjContainer::Assign(const ZovZObjContainer& other) {
    ZovZSemaphoreXExLock2 both(&containerLock, &other.containerLock, kLineAssign, kFile);
    ReplaceContents(other.contents, 0);
}

void ZovZObjContainer::ReplaceContents(ZovZObjContents* object, INT32U size) {
    // The new reference comes first, so that putting in the object already held keeps it alive.
    if (object != nullptr) {
        object->objLock.ExLock(0, nullptr);
        TakeReference(object, size);
        object->objLock.ExUnlock();
    }
    ZovZObjContents* old = contents;
    contents = object;
    if (old != nullptr) {
        old->objLock.ExLock(0, nullptr);
        DropReference(old);
    }
}

ZovZObjContainerLocker ZovZObjContainer::Lock(bool noWait) {
    return ZovZObjContainerLocker(this, noWait);
}

ZovZObjContainerLocker::ZovZObjContainerLocker(ZovZObjContainer* c, bool noWait)
    : container(nullptr), lockedContents(nullptr), containerLocked(false), contentsLocked(false) {
    Set(c, noWait);
}

INT16S ZovZObjContainerLocker::Set(ZovZObjContainer* c, bool noWait) {
    if (c == container)
        return 0;
    ZovZObjContents* locked = nullptr;
    if (c != nullptr) {
        if (!noWait) {
            c->containerLock.ExLock(0, nullptr);
            locked = c->contents;
            if (locked != nullptr)
                locked->objLock.ExLock(0, nullptr);
        } else {
            if (!c->containerLock.TryExLock(0, nullptr))
                return -1;
            locked = c->contents;
            if (locked == nullptr || !locked->objLock.TryExLock(0, nullptr)) {
                c->containerLock.ExUnlock();
                return -1;
            }
        }
    }
    // Give up the levels held before: on the object this locker locked (which need not be what
    // its container holds now), then on its container.
    if (container != nullptr) {
        if (contentsLocked && lockedContents != nullptr)
            ReleaseLockerLevel(lockedContents);
        if (containerLocked)
            container->containerLock.ExUnlock();
    }
    container = c;
    lockedContents = locked;
    containerLocked = contentsLocked = (c != nullptr);
    return 0;
}

INT16S ZovZObjContainerLocker::ReplaceContents(ZovZObjContents* object, INT32U size) {
    if (container == nullptr)
        return object != nullptr ? -1 : 0;
    // This level stays with the locker: the object becomes the container's current object.
    if (object != nullptr) {
        object->objLock.ExLock(0, nullptr);
        TakeReference(object, size);
    }
    ZovZObjContents* held = contentsLocked ? lockedContents : nullptr;
    ZovZObjContents* old = container->contents;
    container->contents = object;
    if (old != nullptr) {
        // Dropping the reference gives up one level of old's lock: the locker's own level when
        // old is the object it locked, otherwise one taken here.
        if (old != held)
            old->objLock.ExLock(0, nullptr);
        else
            held = nullptr;
        DropReference(old);
    }
    if (held != nullptr)
        ReleaseLockerLevel(held);
    lockedContents = object;
    contentsLocked = true;
    return 0;
}
