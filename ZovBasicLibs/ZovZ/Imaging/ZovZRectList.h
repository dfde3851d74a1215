// A list of rectangles for use from several threads. Freed elements pass to the process-wide
// rectangle pool (up to 4096 of them), which hands them back, most recently freed first, when a
// rectangle is added to any list.
#pragma once
#include "ZovZListMT.h"

class ZovZRectElement : public ZovZListElement {
public:
    ZovZRectElement() : rect() {}
    ~ZovZRectElement() override {}

    INT32S rect[4];
};

class ZovZRectList : protected ZovZListMT {
public:
    static const INT32S kPoolLimit = 4096;

    ZovZRectList() {}
    // Every element goes to the pool, or is deleted (the pool itself, or a full pool).
    ~ZovZRectList() override;

    using ZovZListMT::GetCount;
    // Appends the rectangle in an element from the pool, or a new one. -1 when none can be had.
    INT16S AddRect(const INT32S r[4]);
    // Takes the head rectangle out into out (four zeros when the list is empty); returns out.
    INT32S* PopRect(INT32S out[4]);
    // To the pool while it has room and this is not the pool; otherwise deleted. NULL is ignored.
    void FreeElem(ZovZRectElement* e);
};
