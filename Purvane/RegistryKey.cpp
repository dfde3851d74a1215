#include "RegistryKey.h"
#include <cwchar>
#include <vector>

bool RegistryKey::OpenLocalMachine(const wchar_t* path) {
    Close();
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    m_key = key;
    return true;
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
