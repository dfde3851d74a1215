// Test helpers that shape the Unix side of a Wine prefix from inside a test program: symbolic links
// (Wine's CreateSymbolicLinkW reports success without making one) and file names that Windows cannot
// hold. Wine starts a Unix program given to CreateProcessW but cannot wait for it, so each helper
// waits (boundedly) until the change is visible. Outside Wine there is no Unix path and the tests skip;
// under Wine a change that does not show within the bound is a failure, never a reason to skip.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace wine_unix {

// The Unix path of a Windows path, "" when not running under Wine.
inline std::string UnixPath(const std::wstring& windowsPath) {
    typedef char*(CDECL * ToUnix)(const wchar_t*);
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    ToUnix toUnix = kernel ? reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
                                 ::GetProcAddress(kernel, "wine_get_unix_file_name")))
                           : nullptr;
    if (toUnix == nullptr)
        return std::string();
    char* unix = toUnix(windowsPath.c_str());
    if (unix == nullptr)
        return std::string();
    std::string path(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return path;
}

inline std::wstring Widen(const std::string& text) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n : 1, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], n);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// Starts a Unix program (/bin/<tool>) with the arguments; true when it was started.
inline bool StartTool(const wchar_t* tool, const std::vector<std::string>& args) {
    std::wstring line = tool;
    for (const std::string& a : args) {
        if (a.find('"') != std::string::npos)
            return false;
        line += L" \"" + Widen(a) + L"\"";
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const std::wstring exe = std::wstring(L"Z:\\bin\\") + tool;
    // A Unix program has no process of Windows: what Wine leaves in `process` for it is no handle of
    // ours, and closing it closes whatever handle has that value (a cached registry key, a thread).
    return ::CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process) != FALSE;
}

// Waits up to 30 seconds for `done` to hold.
template <typename Done>
bool WaitFor(Done done) {
    for (int i = 0; i < 1500; ++i) {
        if (done())
            return true;
        ::Sleep(20);
    }
    return done();
}

// True when the folder lists an entry of exactly that name (links included, never followed).
inline bool Lists(const std::wstring& folder, const std::wstring& name) {
    WIN32_FIND_DATAW data;
    HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    do
        found = found || name == data.cFileName;
    while (!found && ::FindNextFileW(h, &data));
    ::FindClose(h);
    return found;
}

// Makes `folder\name` a Unix symbolic link to `target` (a Windows path).
inline bool MakeLink(const std::wstring& folder, const std::wstring& name, const std::wstring& target) {
    const std::string unixFolder = UnixPath(folder), unixTarget = UnixPath(target);
    if (unixFolder.empty() || unixTarget.empty())
        return false;
    std::string unixName(name.begin(), name.end());
    if (!StartTool(L"ln", {"-s", "--", unixTarget, unixFolder + "/" + unixName}))
        return false;
    return WaitFor([&] { return Lists(folder, name); });
}

// Makes `folder\name` a second name (a hard link) of the file `target` (a Windows path).
inline bool MakeHardLink(const std::wstring& folder, const std::wstring& name, const std::wstring& target) {
    const std::string unixFolder = UnixPath(folder), unixTarget = UnixPath(target);
    if (unixFolder.empty() || unixTarget.empty())
        return false;
    std::string unixName(name.begin(), name.end());
    if (!StartTool(L"ln", {"--", unixTarget, unixFolder + "/" + unixName}))
        return false;
    return WaitFor([&] { return Lists(folder, name); });
}

// Renames the file `folder\from` to `to`, a Unix name that may hold characters that Windows names
// never hold (a backslash, for one).
inline bool RenameToUnixName(const std::wstring& folder, const std::wstring& from, const std::string& to) {
    const std::string unixFolder = UnixPath(folder);
    if (unixFolder.empty())
        return false;
    std::string unixFrom(from.begin(), from.end());
    if (!StartTool(L"mv", {"--", unixFolder + "/" + unixFrom, unixFolder + "/" + to}))
        return false;
    return WaitFor([&] { return !Lists(folder, from); });
}

}  // namespace wine_unix
