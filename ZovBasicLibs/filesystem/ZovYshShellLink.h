// Wrapper of the shell's shortcut object (IShellLinkW): opens a shortcut file and reads where it
// points. COM must be initialised on the calling thread, and ZovZInterfaceRegistry::Init must have
// run for Load to reach the persist-file interface.
#pragma once
#include <windows.h>
#include <shobjidl.h>
#include "CString.h"
#include "ZovYshBase.h"
#include "ZovZInterfaceRegistry.h"

class ZovYPathSpecA;
class ZovYshShellItemIDList;

class ZovYshShellLink : public ZovYshBase {
public:
    // A new shortcut object (CoCreateInstance of CLSID_ShellLink); empty when that fails.
    ZovYshShellLink();
    explicit ZovYshShellLink(IShellLinkW* p) : ZovYshBase(p) {}

    // The registry's factory for IID_IShellLinkW: a wrapper holding p (no AddRef).
    static void* CreateFromInterface(IUnknown* p);
    // Adds the process-wide {IID_IShellLinkW, CreateFromInterface} record to the registry.
    static void RegisterFactory();

    // Loads the shortcut file through the object's persist-file interface; true only on S_OK.
    bool Load(const wchar_t* path, INT32U mode);
    // Load through the persist-file interface from the path object's identifier list; false when
    // it holds no list.
    bool LoadPathSpec(const ZovYPathSpecA& path, INT32U mode);
    // The shortcut's own identifier list (owned by the caller), or NULL.
    ZovYshShellItemIDList* GetIDList();
    // IShellLinkW::Resolve(window, timeout << 16 | (flags & 0xFFFF)); true only on S_OK.
    bool Resolve(INT32U timeout, INT32U flags, HWND window);
    // The target path into buffer (capacity characters, terminator included); the buffer is empty
    // and the result false when there is no path.
    bool GetPath(wchar_t* buffer, INT32U capacity);
    // The target path; empty when there is none.
    CStringW& GetPath(CStringW& out);
};

// The library's global record, built before the program starts.
extern ZovZInterfaceRegistryEntry g_zovyshShellLinkFactoryRecord;
