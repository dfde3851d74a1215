// An open registry key with one owner, bounded reads of its string values, and the opens and the
// deletion that never follow a registry link.
#pragma once
#include <windows.h>
#include "CString.h"

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { Close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    RegistryKey(RegistryKey&& other) noexcept : m_key(other.m_key) { other.m_key = nullptr; }
    RegistryKey& operator=(RegistryKey&& other) noexcept;

    // Opens a key below HKEY_LOCAL_MACHINE with KEY_READ and no view flag.
    bool OpenLocalMachine(const wchar_t* path);
    void Close();

    // Opens the subkey `name` (one component, no separator) of `parent` with REG_OPTION_OPEN_LINK:
    // when it is a link, the link key itself is opened, not its target.
    bool OpenLink(HKEY parent, const wchar_t* name, REGSAM access);
    // Opens a path below HKEY_LOCAL_MACHINE one component at a time with OpenLink. Every component
    // but the last must be an ordinary key: a link on the way, an empty component or an empty path
    // fails, so the key opened is always the one the path names.
    bool OpenLocalMachineLink(const wchar_t* path, REGSAM access);
    // True when the open key is a registry link (it holds the REG_LINK value "SymbolicLinkValue").
    bool IsLink() const;
    // Deletes the open key itself (the handle needs DELETE access); a link is deleted, never its
    // target. Fails for a key that still has subkeys. The handle stays open.
    bool DeleteOpenKey() const;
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
