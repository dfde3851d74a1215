// An area with its zoom buffers.
#pragma once
#include "ZovZTypes.h"

class ZovZRealZoom {
public:
    ZovZRealZoom() : firstBuffer(nullptr), secondBuffer(nullptr), value(0), ready(false) {}
    virtual ~ZovZRealZoom();
    ZovZRealZoom(const ZovZRealZoom&) = delete;
    ZovZRealZoom& operator=(const ZovZRealZoom&) = delete;

    INT8U* firstBuffer;   // owned (new[])
    INT8U* secondBuffer;  // owned (new[])
    INT64S value;
    bool ready;
};

class ZovZAreaBase {
public:
    ZovZAreaBase() {}
    virtual ~ZovZAreaBase() {}
    ZovZAreaBase(const ZovZAreaBase&) = delete;
    ZovZAreaBase& operator=(const ZovZAreaBase&) = delete;

    ZovZRealZoom zoom;
};
