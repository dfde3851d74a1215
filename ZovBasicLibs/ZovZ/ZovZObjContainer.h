// Objects shared by reference counting. A shareable object derives from ZovZObjContents; owners
// hold it through ZovZObjContainer slots, and the container that drops the last reference
// deletes it. ZovZObjContainerLocker holds a container's lock and its object's lock for as long
// as code works on the object. The objects' memory is accounted in the object-memory counter
// from the first reference to the drop of the last.
//
// Lock order: a container's lock before its object's. Every lock here is taken re-entrantly, so
// a thread holding a locker may still set or assign the same container; when that drops the
// object's last reference, the object lives on until the last level of its lock that the thread
// holds is given up, so that no locker is left pointing at freed memory.
#pragma once
#include "ZovZSemaphoreX.h"
#include "ZovZTypes.h"

class ZovZObjContents {
public:
    ZovZObjContents() : refCount(0), attached(false), accountedSize(0) {}
    // Whether the container that drops the last reference deletes the object.
    virtual bool IsAutoDelete();
    virtual ~ZovZObjContents();

    INT32S refCount;
    ZovZSemaphoreX objLock;
    bool attached;
    INT32U accountedSize;  // bytes in the object-memory counter for this object
};

class ZovZObjContainerLocker;

class ZovZObjContainer {
public:
    ZovZObjContainer() : contents(nullptr) {}
    // A copy shares the other's object (containers are handed around by value).
    ZovZObjContainer(const ZovZObjContainer& other);
    ~ZovZObjContainer();
    ZovZObjContainer& operator=(const ZovZObjContainer&) = delete;

    // Puts the object in (NULL empties the container). size is what the object counts for in
    // the object-memory counter when this is its first reference.
    void SetContents(ZovZObjContents* object, INT32U size);
    // Lets this container reference the other's object.
    void Assign(const ZovZObjContainer& other);
    // The reference exchange; the caller holds this container's lock.
    void ReplaceContents(ZovZObjContents* object, INT32U size);
    ZovZObjContainerLocker Lock(bool noWait);

    mutable ZovZSemaphoreX containerLock;  // guards contents; taken re-entrantly
    ZovZObjContents* contents;
};

class ZovZObjContainerLocker {
public:
    explicit ZovZObjContainerLocker(ZovZObjContainer* c = nullptr, bool noWait = false);
    ~ZovZObjContainerLocker() { Release(); }
    ZovZObjContainerLocker(const ZovZObjContainerLocker&) = delete;
    ZovZObjContainerLocker& operator=(const ZovZObjContainerLocker&) = delete;

    // Locks container c and its current object, then gives up what was held before. NULL
    // releases. In no-wait mode a lock held by another thread, or an empty container, gives -1
    // and the locker stays as it was.
    INT16S Set(ZovZObjContainer* c, bool noWait);
    void Release() { Set(nullptr, false); }
    // Puts another object into the locked container; the locker then holds the new object.
    INT16S ReplaceContents(ZovZObjContents* object, INT32U size);

    ZovZObjContainer* container;
    ZovZObjContents* lockedContents;  // the object whose lock this locker holds a level of
    bool containerLocked;
    bool contentsLocked;
};
