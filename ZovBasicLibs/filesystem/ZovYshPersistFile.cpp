#include "ZovYshPersistFile.h"
#include "ZovYshFactoryRecords.h"
#include "ZovYPathSpecA.h"
#include "ZovYshShellItemIDList.h"

void* ZovYshPersistFile::CreateFromInterface(IUnknown* p) {
    return static_cast<ZovYshBase*>(new ZovYshPersistFile(reinterpret_cast<IPersistFile*>(p)));
}

void ZovYshPersistFile::RegisterFactory() { ZovZInterfaceRegistry::Register(g_zovyshPersistFileFactoryRecord); }

bool ZovYshPersistFile::Load(const wchar_t* path, INT32U mode) {
    if (path == nullptr || m_interface == nullptr)
        return false;
    return Get()->Load(path, mode) == S_OK;
}

bool ZovYshPersistFile::LoadPathSpec(const ZovYPathSpecA& path, INT32U mode) {
    const ZovYshShellItemIDList* list = path.idList.object;
    if (list == nullptr || m_interface == nullptr)
        return false;
    wchar_t buffer[520];
    if (!list->GetPathBuffer(buffer, 520))
        return false;
    return Load(buffer, mode);
}
