// Test support shared by the test programs: a text placed right before an inaccessible page.
#pragma once
#include <windows.h>
#include <cstring>
#include <string>

// Places a text so that its terminator is the last readable byte before an inaccessible page: a
// reader that looks one byte past the terminator faults.
class GuardedText {
public:
    GuardedText() {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        m_page = info.dwPageSize;
        m_base = static_cast<char*>(::VirtualAlloc(nullptr, 2 * m_page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (m_base != nullptr)
            ::VirtualProtect(m_base + m_page, m_page, PAGE_NOACCESS, &old);
    }
    ~GuardedText() {
        if (m_base != nullptr)
            ::VirtualFree(m_base, 0, MEM_RELEASE);
    }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    bool ok() const { return m_base != nullptr; }
    const char* Place(const std::string& bytes) {
        char* at = m_base + m_page - (bytes.size() + 1);
        std::memcpy(at, bytes.data(), bytes.size());
        at[bytes.size()] = '\0';
        return at;
    }

private:
    char* m_base = nullptr;
    size_t m_page = 0;
};
