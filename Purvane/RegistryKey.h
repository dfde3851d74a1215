// An open registry key with one owner, and bounded reads of its string values.
#pragma once
#include <windows.h>
#include "CString.h"

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { Close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens a key below HKEY_LOCAL_MACHINE with KEY_READ and no view flag.
    bool OpenLocalMachine(const wchar_t* path);
    void Close();
    HKEY Get() const { return m_key; }

    // The subkey name at the index (name buffer of 1024 characters); false when the call fails.
    bool EnumSubkey(DWORD index, CString& name) const;

    // Reads a value with at most `byteCount` bytes of data. True when the read succeeded; `type`
    // receives its type. For string types `text` is the data up to its first NUL, never more than
    // the bytes returned: a value stored without a terminator still ends inside the buffer.
    bool ReadValue(const wchar_t* name, DWORD byteCount, DWORD& type, CString& text) const;

private:
    HKEY m_key = nullptr;
};
