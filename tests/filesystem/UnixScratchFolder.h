// A scratch folder for tests that plant Unix symbolic links and names that Windows cannot hold:
// such entries cannot be removed through Windows calls (deleting a link to a file removes its
// target under Wine), so the folder is removed from the Unix side, before and after the test.
#pragma once
#include <windows.h>
#include <string>
#include "ShellTestSupport.h"
#include "WineUnixSide.h"

class UnixScratchFolder {
public:
    explicit UnixScratchFolder(const wchar_t* tag) {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
        std::wstring base = (n > 0 && n <= MAX_PATH) ? std::wstring(temp, n) : std::wstring(L"C:\\");
        if (base.back() != L'\\')
            base += L'\\';
        m_path = base + L"zovy_" + tag + L"_" + std::to_wstring(::GetCurrentProcessId());
        Remove();
        ::CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~UnixScratchFolder() { Remove(); }
    UnixScratchFolder(const UnixScratchFolder&) = delete;
    UnixScratchFolder& operator=(const UnixScratchFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    bool Exists() const { return ::GetFileAttributesW(m_path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    void Remove() {
        const std::string unixPath = wine_unix::UnixPath(m_path);
        if (Exists() && !unixPath.empty() && wine_unix::StartTool(L"rm", {"-rf", "--", unixPath}))
            wine_unix::WaitFor([&] { return !Exists(); });
        RemoveTestTree(m_path);
    }

    std::wstring m_path;
};
