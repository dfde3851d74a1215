// A scratch folder of its own for each file test, and the path forms the file classes take.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "ZovZString.h"
#include "ZovZStringW.h"

class ImagingTestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::wstring(temp) + L"purvane-imaging-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               Wide(info->name());
        Clean();
        ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
    }
    void TearDown() override { Clean(); }

    static std::wstring Wide(const char* s) { return std::wstring(s, s + strlen(s)); }

    // The full path of a name in the folder, in marked form (any Unicode name).
    ZovZString Marked(const std::wstring& name) const {
        ZovZString out;
        EXPECT_EQ(ZovZMakeMarkedString(&out, (root + L"\\" + name).c_str()), 0);
        return out;
    }
    // The full path of an ASCII name in the folder, as plain narrow text.
    ZovZString Plain(const char* name) const {
        std::string narrow;
        for (wchar_t c : root)
            narrow += static_cast<char>(c);
        return ZovZString((narrow + "\\" + name).c_str());
    }
    std::wstring Full(const std::wstring& name) const { return root + L"\\" + name; }

    void WriteBytes(const std::wstring& name, const std::vector<unsigned char>& bytes) const {
        HANDLE h = ::CreateFileW(Full(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        ::CloseHandle(h);
        ASSERT_EQ(done, bytes.size());
    }
    // The file's bytes; empty when it cannot be read.
    std::vector<unsigned char> ReadBytes(const std::wstring& name) const {
        std::vector<unsigned char> bytes;
        HANDLE h = ::CreateFileW(Full(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return bytes;
        bytes.resize(::GetFileSize(h, nullptr));
        DWORD done = 0;
        if (!bytes.empty())
            ::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        ::CloseHandle(h);
        bytes.resize(done);
        return bytes;
    }
    bool Exists(const std::wstring& name) const {
        return ::GetFileAttributesW(Full(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::wstring root;

private:
    void Clean() {
        WIN32_FIND_DATAW fd;
        HANDLE h = ::FindFirstFileW((root + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                if (fd.cFileName[0] != L'.')
                    ::DeleteFileW((root + L"\\" + fd.cFileName).c_str());
            } while (::FindNextFileW(h, &fd));
            ::FindClose(h);
        }
        ::RemoveDirectoryW(root.c_str());
    }
};

inline std::vector<unsigned char> Pattern(size_t n, unsigned char seed = 1) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>(seed + i * 7);
    return v;
}
