// The intrusive list for use from several threads: a lock of its own and a handful of whole
// operations, each taken entirely under that lock (never re-entered, nothing else taken inside).
#pragma once
#include "ZovZList.h"
#include "ZovZSemaphoreX.h"
#include "ZovZTypes.h"

class ZovZListMT : protected ZovZList {
public:
    ZovZListMT() {}
    ~ZovZListMT() override {}

    INT32S GetCount();
    // The element must be in no list.
    void AddTail(ZovZListElement* e);
    void AddHead(ZovZListElement* e);
    // The element must be in this list; it comes back linked to itself.
    ZovZListElement* Remove(ZovZListElement* e);
    // The former head, or NULL when the list is empty.
    ZovZListElement* PopHead();

protected:
    ZovZSemaphoreX listLock;
};

// A list of elements of class T (itself a list element), for use from several threads.
template <class T>
class ZovZListPtrMT : public ZovZListMT {
public:
    ~ZovZListPtrMT() override {}
};

// A named counter of the profile list. Counting is never switched on in this library, so a
// counter keeps its zero counts and never joins the list.
class ZovZProfileCounter : public ZovZListElement {
public:
    explicit ZovZProfileCounter(const char* counterName);
    ~ZovZProfileCounter() override;

    const char* name;  // not copied
    ZovZSemaphoreX lock;
    INT32S calls;  // in the profile list while not 0
    INT32S secondCount;
    INT32U events[32];
};
