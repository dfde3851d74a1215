#include "ZovYshFactoryRecords.h"
#include <shobjidl.h>
#include "ZovYshPersistFile.h"
#include "ZovYshShellLink.h"
#include "ZovZTypes.h"

ZOVZ_INIT_ORDER_FILESYSTEM ZovZInterfaceRegistryEntry g_zovyshShellLinkFactoryRecord(&IID_IShellLinkW, &ZovYshShellLink::CreateFromInterface);
ZOVZ_INIT_ORDER_FILESYSTEM ZovZInterfaceRegistryEntry g_zovyshPersistFileFactoryRecord(&IID_IPersistFile, &ZovYshPersistFile::CreateFromInterface);

void ZovYshRegisterFactories() {
    ZovYshPersistFile::RegisterFactory();
    ZovYshShellLink::RegisterFactory();
}

namespace {
// Built with the library's globals: from then on ZovZInterfaceRegistry::Init registers the wrappers.
struct ZovYshFactoryHookInstaller {
    ZovYshFactoryHookInstaller() { ZovZInterfaceRegistry::SetInitHook(&ZovYshRegisterFactories); }
};
ZOVZ_INIT_ORDER_FILESYSTEM ZovYshFactoryHookInstaller g_zovyshFactoryHookInstaller;
}  // namespace
