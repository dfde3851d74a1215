// Wrapper of the shell's allocator (SHGetMalloc): every item identifier list of the library is
// allocated and freed through it.
#pragma once
#include <objidl.h>
#include "ZovYshBase.h"

class ZovYshMalloc : public ZovYshBase {
public:
    // Holds the shell's allocator; empty when SHGetMalloc fails.
    ZovYshMalloc();

    // A zero-filled block of size bytes, or NULL.
    void* Alloc(INT32U size);
    // Frees p through the shell's allocator, obtained afresh; nothing when it cannot be had.
    static void Free(void* p);
};
