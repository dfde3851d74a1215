// The process-wide table that maps an interface identifier to the factory that wraps a raw
// interface pointer of that kind, so that a query for another interface comes back wrapped in
// the right class without the core library knowing the wrapper classes. It has no lock: it is
// filled, used and emptied on the application's one thread.
#pragma once
#include <windows.h>
#include <unknwn.h>
#include "ZovZTypes.h"

// Wraps p in a new wrapper object that the caller owns. Factories return the wrapper as a
// pointer to the wrappers' common base class.
typedef void* (*ZovZInterfaceFactory)(IUnknown* p);
// Registers the factories of a library that stands on this one; run by Init.
typedef void (*ZovZInterfaceRegistryInitHook)();

class ZovZInterfaceRegistryEntry {
public:
    ZovZInterfaceRegistryEntry() : iid(nullptr), factory(nullptr) {}
    ZovZInterfaceRegistryEntry(const IID* i, ZovZInterfaceFactory f) : iid(i), factory(f) {}

    const IID* iid;  // a constant owned elsewhere
    ZovZInterfaceFactory factory;
};

class ZovZInterfaceRegistry {
public:
    ZovZInterfaceRegistry() = delete;

    // Registers the wrapper factories once (through the hook); again after Term.
    static void Init();
    // The core library does not know the wrapper classes: the library that defines them sets this
    // hook from one of its global objects, and Init runs it. NULL: Init registers nothing.
    static void SetInitHook(ZovZInterfaceRegistryInitHook hook);
    // Empties the table.
    static void Term();
    // Appends a copy of the entry; the first registration of an identifier wins. Returns 1.
    static INT32S Register(const ZovZInterfaceRegistryEntry& entry);
    static ZovZInterfaceRegistryEntry* Find(const IID* iid);
    // The registered factory's wrapper of p, or NULL (p untouched) when iid has no entry.
    static void* CreateWrapper(const IID* iid, IUnknown* p);
    static void Clear();
    // Makes room for 10 more entries. Returns 1.
    static INT32S Grow();

    static ZovZInterfaceRegistryEntry* records;
    static INT32S count;
    static INT32S capacity;
    static bool initialised;
    static ZovZInterfaceRegistryInitHook initHook;
};
