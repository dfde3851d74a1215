#include "ZovZInterfaceRegistry.h"
#include <cstring>
#include <new>
#include "FrameworkExceptions.h"

ZovZInterfaceRegistryEntry* ZovZInterfaceRegistry::records = nullptr;
INT32S ZovZInterfaceRegistry::count = 0;
INT32S ZovZInterfaceRegistry::capacity = 0;
bool ZovZInterfaceRegistry::initialised = false;
ZovZInterfaceRegistryInitHook ZovZInterfaceRegistry::initHook = nullptr;

namespace {
const INT32S kGrowBy = 10;

// Identifiers are compared as two 64-bit halves.
bool SameIid(const IID* a, const IID* b) {
    INT64U ha[2], hb[2];
    std::memcpy(ha, a, sizeof ha);
    std::memcpy(hb, b, sizeof hb);
    return ha[0] == hb[0] && ha[1] == hb[1];
}
}  // namespace

void ZovZInterfaceRegistry::Init() {
    if (initialised)
        return;
    initialised = true;
    if (initHook != nullptr)
        initHook();
}

void ZovZInterfaceRegistry::SetInitHook(ZovZInterfaceRegistryInitHook hook) { initHook = hook; }

void ZovZInterfaceRegistry::Term() {
    if (!initialised)
        return;
    initialised = false;
    Clear();
}

INT32S ZovZInterfaceRegistry::Register(const ZovZInterfaceRegistryEntry& entry) {
    if (Find(entry.iid) != nullptr)
        return 1;
    if (count >= capacity)
        Grow();
    records[count] = entry;
    ++count;
    return 1;
}

ZovZInterfaceRegistryEntry* ZovZInterfaceRegistry::Find(const IID* iid) {
    for (INT32S i = 0; i < count; ++i) {
        if (SameIid(records[i].iid, iid))
            return &records[i];
    }
    return nullptr;
}

void* ZovZInterfaceRegistry::CreateWrapper(const IID* iid, IUnknown* p) {
    ZovZInterfaceRegistryEntry* e = Find(iid);
    if (e == nullptr)
        return nullptr;
    return e->factory(p);
}

void ZovZInterfaceRegistry::Clear() {
    delete[] records;
    records = nullptr;
    count = 0;
    capacity = 0;
}

INT32S ZovZInterfaceRegistry::Grow() {
    ZovZInterfaceRegistryEntry* grown = new (std::nothrow) ZovZInterfaceRegistryEntry[capacity + kGrowBy];
    if (grown == nullptr)
        AfxThrowMemoryException();
    for (INT32S i = 0; i < count; ++i)
        grown[i] = records[i];
    delete[] records;
    records = grown;
    capacity += kGrowBy;
    return 1;
}
