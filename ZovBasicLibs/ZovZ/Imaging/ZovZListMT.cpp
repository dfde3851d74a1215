#include "ZovZListMT.h"
#include "ZovZImagingGlobals.h"

namespace {
const char kFile[] = "ZovZListMT";
}

INT32S ZovZListMT::GetCount() {
    ZovZSemaphoreXLock guard(&listLock, __LINE__, kFile);
    return count;
}

void ZovZListMT::AddTail(ZovZListElement* e) {
    ZovZSemaphoreXLock guard(&listLock, __LINE__, kFile);
    e->LinkAfter(sentinel.prev);
    ++count;
}

void ZovZListMT::AddHead(ZovZListElement* e) {
    ZovZSemaphoreXLock guard(&listLock, __LINE__, kFile);
    e->LinkAfter(&sentinel);
    ++count;
    if (cursorIndex >= 0)
        ++cursorIndex;
}

ZovZListElement* ZovZListMT::Remove(ZovZListElement* e) {
    ZovZSemaphoreXLock guard(&listLock, __LINE__, kFile);
    e->Unlink();
    --count;
    cursorIndex = -1;
    return e;
}

ZovZListElement* ZovZListMT::PopHead() {
    ZovZSemaphoreXLock guard(&listLock, __LINE__, kFile);
    if (count <= 0)
        return nullptr;
    ZovZListElement* e = sentinel.next;
    e->Unlink();
    --count;
    cursorIndex = cursorIndex < 1 ? -1 : cursorIndex - 1;
    return e;
}

ZovZProfileCounter::ZovZProfileCounter(const char* counterName)
    : name(counterName), calls(0), secondCount(0), events() {}

ZovZProfileCounter::~ZovZProfileCounter() {
    if (calls != 0)
        g_zovzProfileList.Remove(this);
}
