// Windows Installer's packed form of a GUID, as a shortcut's descriptor holds it: each of the
// GUID's four 32-bit words, in memory order, as five base-85 digits, lowest first.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <cstring>
#include <string>

// Appends the packed form of the braced GUID `text` to `out`; false when it is no GUID.
inline bool PackGuid(const wchar_t* text, std::wstring& out) {
    static const char kBase85[] =
        "!$%&'()*+,-.0123456789=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{}~";
    GUID guid;
    if (FAILED(::CLSIDFromString(const_cast<LPOLESTR>(text), &guid)))
        return false;
    DWORD words[4];
    static_assert(sizeof(words) == sizeof(guid), "a GUID is four words");
    std::memcpy(words, &guid, sizeof(words));
    for (DWORD word : words) {
        for (int digit = 0; digit < 5; ++digit) {
            out += static_cast<wchar_t>(kBase85[word % 85]);
            word /= 85;
        }
    }
    return true;
}
