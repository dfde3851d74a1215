#include "ZovYshMalloc.h"
#include <shlobj.h>
#include <cstring>

namespace {
IMalloc* ShellAllocator() {
    IMalloc* allocator = nullptr;
    if (::SHGetMalloc(&allocator) != S_OK)
        return nullptr;
    return allocator;
}
}  // namespace

ZovYshMalloc::ZovYshMalloc() : ZovYshBase(ShellAllocator()) {}

void* ZovYshMalloc::Alloc(INT32U size) {
    if (m_interface == nullptr)
        return nullptr;
    void* block = static_cast<IMalloc*>(m_interface)->Alloc(size);
    if (block != nullptr)
        std::memset(block, 0, size);
    return block;
}

void ZovYshMalloc::Free(void* p) {
    IMalloc* allocator = ShellAllocator();
    if (allocator == nullptr)
        return;
    allocator->Free(p);
    allocator->Release();
}
