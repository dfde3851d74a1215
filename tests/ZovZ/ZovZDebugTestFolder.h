// A temporary folder of a test's own, named with accented and Japanese characters, removed with
// what the test left in it.
#pragma once
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>

class ZovZDebugTestFolder {
public:
    ZovZDebugTestFolder() {
        static int serial = 0;
        wchar_t temp[MAX_PATH + 1];
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
        if (n == 0 || n > MAX_PATH)
            return;
        wchar_t name[96];
        std::swprintf(name, 96, L"zovz-d\u00E9bug-\u65E5\u672C\u8A9E-%lu-%d", ::GetCurrentProcessId(), ++serial);
        path = std::wstring(temp) + name;
        if (!::CreateDirectoryW(path.c_str(), nullptr))
            path.clear();
    }
    ~ZovZDebugTestFolder() {
        if (path.empty())
            return;
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            ::DeleteFileW((*it + L"\\ZovZDebugLog.txt").c_str());
            ::RemoveDirectoryW(it->c_str());
        }
        for (const wchar_t* file : {L"ZovZDebugLog.txt", L"out.txt"})
            ::DeleteFileW((path + L"\\" + file).c_str());
        ::RemoveDirectoryW(path.c_str());
    }
    ZovZDebugTestFolder(const ZovZDebugTestFolder&) = delete;
    ZovZDebugTestFolder& operator=(const ZovZDebugTestFolder&) = delete;

    // Makes a sub-folder (removed with the folder); its full path, empty on failure.
    std::wstring MakeSub(const std::wstring& parent, const std::wstring& name) {
        const std::wstring sub = parent + L"\\" + name;
        if (!::CreateDirectoryW(sub.c_str(), nullptr))
            return std::wstring();
        made.push_back(sub);
        return sub;
    }

    // The bytes of a file, or "<missing>".
    static std::string Read(const std::wstring& file) {
        FILE* f = ::_wfopen(file.c_str(), L"rb");
        if (f == nullptr)
            return "<missing>";
        std::string bytes;
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
            bytes.append(chunk, got);
        std::fclose(f);
        return bytes;
    }
    static bool Exists(const std::wstring& file) { return ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // The UTF-8 form of a wide text.
    static std::string Utf8(const std::wstring& text) {
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
        if (n <= 0)
            return std::string();
        std::string out(static_cast<size_t>(n), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
        out.resize(static_cast<size_t>(n - 1));
        return out;
    }

    std::wstring path;  // empty when it could not be made
    std::vector<std::wstring> made;
};
