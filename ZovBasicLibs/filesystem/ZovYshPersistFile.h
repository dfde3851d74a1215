// Wrapper of IPersistFile: made by its registered factory when a shortcut is asked for it.
#pragma once
#include <objidl.h>
#include "ZovYshBase.h"
#include "ZovZInterfaceRegistry.h"

class ZovYPathSpecA;

class ZovYshPersistFile : public ZovYshBase {
public:
    explicit ZovYshPersistFile(IPersistFile* p) : ZovYshBase(p) {}

    // The registry's factory for IID_IPersistFile: a wrapper holding p (no AddRef).
    static void* CreateFromInterface(IUnknown* p);
    // Adds the process-wide {IID_IPersistFile, CreateFromInterface} record to the registry.
    static void RegisterFactory();

    // IPersistFile::Load; true only on S_OK; false for a NULL path or an empty wrapper.
    bool Load(const wchar_t* path, INT32U mode);
    // Load of the file-system path of the path object's identifier list; false when it holds no
    // list, the list has no path, or the wrapper is empty.
    bool LoadPathSpec(const ZovYPathSpecA& path, INT32U mode);

private:
    IPersistFile* Get() const { return static_cast<IPersistFile*>(m_interface); }
};

// The library's global record, built before the program starts.
extern ZovZInterfaceRegistryEntry g_zovyshPersistFileFactoryRecord;
