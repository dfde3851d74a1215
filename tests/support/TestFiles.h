// Test support shared by the test programs: a test's own files and folders.
#pragma once
#include <windows.h>
#include <string>

inline bool TestPathExists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The whole content of a file, or "<missing>" when it cannot be opened.
inline std::string ReadTestFile(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    ::CloseHandle(h);
    return bytes;
}

// Makes a folder the process's current folder, and puts the previous one back when it goes.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring& path) {
        wchar_t saved[MAX_PATH + 1] = {};
        ::GetCurrentDirectoryW(MAX_PATH + 1, saved);
        m_saved = saved;
        ::SetCurrentDirectoryW(path.c_str());
    }
    ~CurrentFolder() { ::SetCurrentDirectoryW(m_saved.c_str()); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::wstring m_saved;
};

// Removes a file or a folder tree of a test through Windows calls, read-only files included. A linked
// folder is removed itself, never entered, so nothing it leads to is touched.
inline void RemoveTestTree(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        WIN32_FIND_DATAW found;
        HANDLE h = ::FindFirstFileW((path + L"\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L"..")
                    RemoveTestTree(path + L"\\" + name);
            } while (::FindNextFileW(h, &found));
            ::FindClose(h);
        }
    }
    ::RemoveDirectoryW(path.c_str());
}
