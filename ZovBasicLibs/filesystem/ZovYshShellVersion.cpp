#include "ZovYshShellVersion.h"
#include <windows.h>
#include <shlwapi.h>
#include <initializer_list>

namespace {
INT32U g_shellVersion = 0;

// The library's own version, 0 when it cannot be read. The library is looked up in the system
// folder only: the program runs elevated and must not pick up a planted copy elsewhere.
INT32U LibraryVersion(const wchar_t* name) {
    HMODULE module = ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr)
        return 0;
    INT32U version = 0;
    auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(::GetProcAddress(module, "DllGetVersion")));
    if (getVersion != nullptr) {
        DLLVERSIONINFO info = {};
        info.cbSize = sizeof info;
        if (SUCCEEDED(getVersion(&info)))
            version = (info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xFFFF);
    }
    ::FreeLibrary(module);
    return version;
}
}  // namespace

INT32U ZovYshGetShellVersion() {
    if (g_shellVersion != 0)
        return g_shellVersion;
    INT32U best = 0;
    for (const wchar_t* name : {L"comctl32.dll", L"shell32.dll", L"shlwapi.dll"}) {
        const INT32U version = LibraryVersion(name);
        if (version > best)
            best = version;
    }
    g_shellVersion = best;
    return best;
}
