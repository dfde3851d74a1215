#include "RegistryKey.h"
#include <winternl.h>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

// The one call that deletes a key through its own handle: RegDeleteKeyW opens the key by name again
// and so would follow a link to its target.
extern "C" NTSYSAPI NTSTATUS NTAPI NtDeleteKey(HANDLE keyHandle);

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
        Close();
        m_key = other.m_key;
        other.m_key = nullptr;
    }
    return *this;
}

bool RegistryKey::OpenLocalMachine(const wchar_t* path) {
    Close();
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    m_key = key;
    return true;
}

bool RegistryKey::OpenLink(HKEY parent, const wchar_t* name, REGSAM access) {
    Close();
    if (parent == nullptr || name == nullptr || *name == L'\0' || std::wcschr(name, L'\\') != nullptr)
        return false;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(parent, name, REG_OPTION_OPEN_LINK, access, &key) != ERROR_SUCCESS)
        return false;
    m_key = key;
    return true;
}

bool RegistryKey::OpenLocalMachineLink(const wchar_t* path, REGSAM access) {
    Close();
    if (path == nullptr || *path == L'\0')
        return false;
    RegistryKey current;  // empty: HKEY_LOCAL_MACHINE
    const wchar_t* component = path;
    for (;;) {
        const wchar_t* end = std::wcschr(component, L'\\');
        const std::wstring name = end ? std::wstring(component, end) : std::wstring(component);
        HKEY parent = current.m_key != nullptr ? current.m_key : HKEY_LOCAL_MACHINE;
        RegistryKey next;
        // Components on the way only need to be read (to tell a link); the last gets `access`.
        if (!next.OpenLink(parent, name.c_str(), end ? KEY_QUERY_VALUE : access))
            return false;
        if (end == nullptr) {
            *this = std::move(next);
            return true;
        }
        if (next.IsLink())
            return false;
        current = std::move(next);
        component = end + 1;
    }
}

bool RegistryKey::IsLink() const {
    DWORD type = REG_NONE;
    return ::RegQueryValueExW(m_key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
           type == REG_LINK;
}

bool RegistryKey::DeleteOpenKey() const {
    return m_key != nullptr && NT_SUCCESS(::NtDeleteKey(m_key));
}

void RegistryKey::Close() {
    if (m_key != nullptr) {
        ::RegCloseKey(m_key);
        m_key = nullptr;
    }
}

bool RegistryKey::EnumSubkey(DWORD index, CString& name) const {
    wchar_t buffer[1024];
    DWORD capacity = 1024;
    if (::RegEnumKeyExW(m_key, index, buffer, &capacity, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    name = CString(buffer, static_cast<int>(capacity < 1024 ? capacity : 1023));
    return true;
}

bool RegistryKey::ReadValue(const wchar_t* name, DWORD byteCount, DWORD& type, CString& text) const {
    // One spare character beyond the byte count keeps room for a terminator of our own.
    std::vector<wchar_t> buffer(byteCount / sizeof(wchar_t) + 1, L'\0');
    DWORD size = byteCount;
    type = REG_NONE;
    if (::RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    size_t units = (size < byteCount ? size : byteCount) / sizeof(wchar_t);
    buffer[units] = L'\0';
    text = CString(buffer.data(), static_cast<int>(wcsnlen(buffer.data(), units)));
    return true;
}
