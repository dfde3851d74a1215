#include "ZovYSDKLoader.h"
#include <string>

const wchar_t* const ZovYSDKLoader::kLibraryName = L"ZovYSDK.dll";
HMODULE ZovYSDKLoader::s_module = nullptr;
ZovYSDKCreateEntry ZovYSDKLoader::s_create = nullptr;
ZovYSDKDestroyEntry ZovYSDKLoader::s_destroy = nullptr;
bool ZovYSDKLoader::s_lookedUp = false;
INT32S ZovYSDKLoader::s_references = 0;

namespace {
// The full path of the plug-in library beside the running program; empty when it cannot be had.
std::wstring LibraryBesideProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0)
            return std::wstring();
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= 32768)
            return std::wstring();
        path.resize(path.size() * 2);  // cut short: ask again with more room
    }
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return std::wstring();
    path.resize(slash + 1);
    return path + ZovYSDKLoader::kLibraryName;
}

template <class F>
F Entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}
}  // namespace

ZovYSDKLoader::ZovYSDKLoader() : m_object(nullptr) {
    AddRef();
    if (Load())
        m_object = CreateObject();
}

ZovYSDKLoader::~ZovYSDKLoader() {
    if (m_object != nullptr) {
        DestroyObject(m_object);
        m_object = nullptr;
    }
    Release();
}

void ZovYSDKLoader::AddRef() {
    if (s_references == 0)
        Load();
    ++s_references;
}

void ZovYSDKLoader::Release() {
    --s_references;
    if (s_references <= 0) {
        s_references = 0;
        if (s_module != nullptr)
            ::FreeLibrary(s_module);
        s_module = nullptr;
        s_create = nullptr;
        s_destroy = nullptr;
        s_lookedUp = false;
    }
}

bool ZovYSDKLoader::Load() {
    if (s_module == nullptr) {
        const std::wstring path = LibraryBesideProgram();
        if (path.empty())
            return false;
        s_module = ::LoadLibraryExW(path.c_str(), nullptr, 0);
        if (s_module == nullptr)
            return false;
        s_lookedUp = false;
    }
    if (!s_lookedUp) {
        // Looked up once per load: an entry that is missing stays missing until the library is freed.
        s_lookedUp = true;
        s_create = Entry<ZovYSDKCreateEntry>(s_module, "CreateIShell");
        s_destroy = Entry<ZovYSDKDestroyEntry>(s_module, "DestructIShell");
    }
    if (s_create != nullptr && s_destroy != nullptr)
        return true;
    s_create = nullptr;
    s_destroy = nullptr;
    return false;
}

ZovYSDKPluginObject* ZovYSDKLoader::CreateObject() {
    if (s_create == nullptr)
        return nullptr;
    return s_create();
}

void ZovYSDKLoader::DestroyObject(ZovYSDKPluginObject* object) {
    if (s_destroy != nullptr && object != nullptr)
        s_destroy(object);
}
