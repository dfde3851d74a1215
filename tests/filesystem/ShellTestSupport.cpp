#include "ShellTestSupport.h"
#include <gtest/gtest.h>
#include <shobjidl.h>
#include <vector>

namespace {
// COM for the whole test program, as the application initialises it at start-up.
class ComEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr))); }
    void TearDown() override { ::CoUninitialize(); }
};
::testing::Environment* const g_comEnvironment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

template <class T>
struct Released {
    T* p = nullptr;
    ~Released() {
        if (p)
            p->Release();
    }
};
}  // namespace

ScratchFolder::ScratchFolder(const wchar_t* tag) {
    static int serial = 0;
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    std::wstring base = (n > 0 && n <= MAX_PATH) ? std::wstring(temp, n) : std::wstring(L"C:\\");
    if (base.back() != L'\\')
        base += L'\\';
    m_path = base + L"zovy_" + tag + L"_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++serial);
    RemoveTestTree(m_path);
    ::CreateDirectoryW(m_path.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveTestTree(m_path); }

bool WriteTestFile(const std::wstring& path, const char* text) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(h, text, static_cast<DWORD>(strlen(text)), &written, nullptr) != FALSE;
    ::CloseHandle(h);
    return ok;
}

bool MakeShortcut(const std::wstring& linkPath, const wchar_t* target, PCIDLIST_ABSOLUTE list) {
    Released<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link.p))))
        return false;
    if (target != nullptr ? FAILED(link.p->SetPath(target)) : FAILED(link.p->SetIDList(list)))
        return false;
    Released<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))))
        return false;
    return SUCCEEDED(file.p->Save(linkPath.c_str(), TRUE));
}

std::wstring RawShortcutTarget(const std::wstring& linkPath) {
    Released<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link.p))))
        return std::wstring();
    Released<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) ||
        file.p->Load(linkPath.c_str(), STGM_READ) != S_OK)
        return std::wstring();
    wchar_t buffer[520] = {};
    WIN32_FIND_DATAW found = {};
    if (link.p->GetPath(buffer, 520, &found, SLGP_UNCPRIORITY) != S_OK)
        return std::wstring();
    return buffer;
}

std::wstring TestProgramFolder() {
    std::vector<wchar_t> path(32768);
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    std::wstring text(path.data(), n);
    return text.substr(0, text.find_last_of(L'\\') + 1);
}

std::wstring SpecialFolderPath(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return path;
}

std::string Utf8Of(const std::wstring& text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize(strlen(out.c_str()));
    return out;
}
