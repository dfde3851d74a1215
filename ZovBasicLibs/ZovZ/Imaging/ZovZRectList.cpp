#include "ZovZRectList.h"
#include <new>
#include "ZovZImagingGlobals.h"

namespace {
// Built on the first freeing and destroyed at process end, before the library's table of objects.
ZovZProfileCounter& FreeElemCounter() {
    static ZovZProfileCounter counter("ZovZRectList::FreeElem()");
    return counter;
}
}  // namespace

ZovZRectList::~ZovZRectList() {
    const INT32S n = GetCount();
    INT32S discard[4];
    for (INT32S i = 0; i < n; ++i)
        PopRect(discard);
}

INT16S ZovZRectList::AddRect(const INT32S r[4]) {
    ZovZRectElement* e = static_cast<ZovZRectElement*>(g_zovzRectPool.PopHead());
    if (e == nullptr)
        e = new (std::nothrow) ZovZRectElement;
    if (e == nullptr)
        return -1;
    for (int i = 0; i < 4; ++i)
        e->rect[i] = r[i];
    AddTail(e);
    return 0;
}

INT32S* ZovZRectList::PopRect(INT32S out[4]) {
    ZovZRectElement* e = static_cast<ZovZRectElement*>(PopHead());
    if (e != nullptr) {
        for (int i = 0; i < 4; ++i)
            out[i] = e->rect[i];
        FreeElem(e);
    } else {
        for (int i = 0; i < 4; ++i)
            out[i] = 0;
    }
    return out;
}

void ZovZRectList::FreeElem(ZovZRectElement* e) {
    FreeElemCounter();
    if (e != nullptr && this != &g_zovzRectPool) {
        // Count and insertion are two holds of the pool's lock: threads freeing at once can take
        // the pool slightly past its limit.
        if (g_zovzRectPool.GetCount() < kPoolLimit) {
            g_zovzRectPool.AddHead(e);
            return;
        }
    }
    delete e;
}
