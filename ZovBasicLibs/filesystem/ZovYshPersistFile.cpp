#include "ZovYshPersistFile.h"
#include "ZovYshFactoryRecords.h"

void* ZovYshPersistFile::CreateFromInterface(IUnknown* p) {
    return static_cast<ZovYshBase*>(new ZovYshPersistFile(reinterpret_cast<IPersistFile*>(p)));
}

void ZovYshPersistFile::RegisterFactory() { ZovZInterfaceRegistry::Register(g_zovyshPersistFileFactoryRecord); }

bool ZovYshPersistFile::Load(const wchar_t* path, INT32U mode) {
    if (path == nullptr || m_interface == nullptr)
        return false;
    return Get()->Load(path, mode) == S_OK;
}
