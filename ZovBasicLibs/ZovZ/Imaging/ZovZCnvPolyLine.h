// A converted poly-line: its items (inline for up to 256 bytes, on the heap beyond), a spline
// and two cache keys. The class that the library's cache manager holds.
#pragma once
#include "ZovZCacheManKey.h"
#include "ZovZObjContainer.h"
#include "ZovZSpline.h"
#include "ZovZTypes.h"

class ZovZCnvPolyLine : public ZovZObjContents {
public:
    static const int kInlineBytes = 256;

    ZovZCnvPolyLine();
    ~ZovZCnvPolyLine() override;

    INT32U itemCount;
    INT8U* items;  // NULL, the inline storage, or an owned heap array (new[])
    alignas(8) INT8U inlineItems[kInlineBytes];
    INT32S firstValue;
    INT32S secondValue;
    ZovZSpline spline;
    ZovZCacheManKey firstKey;
    ZovZCacheManKey secondKey;
};
