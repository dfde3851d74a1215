// Test support shared by the test programs: removing a test's own folder tree.
#pragma once
#include <windows.h>
#include <string>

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
