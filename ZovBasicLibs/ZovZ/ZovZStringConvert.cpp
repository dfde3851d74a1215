// The code-page conversions of ZovZString. A conversion that fails leaves the text and its tag as
// they were: bytes are never labelled with a code page they are not written in.
#include <windows.h>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include "ZovZString.h"
#include "ZovZStringW.h"

INT16S ZovZString::SetFromWide(const wchar_t* src, bool failIfDefaultChar, INT32U cp) {
    if (src == nullptr) {
        Empty();
        return 0;
    }
    INT64U n = 0;
    while (src[n] != 0)
        ++n;
    // Room for the longest narrow form (three bytes per unit, four in the escaped form) twice over.
    const INT64U bytes = (3 * n + 3) * 2;
    if (bytes > 0x7FFFFFFF)
        return -1;
    ZovZBufferAligned<char, 128> scratch;
    if (scratch.New(static_cast<INT32U>(bytes), true) == nullptr)
        return -1;
    if (n == 0) {
        Empty();
        return 0;
    }
    const INT16S status = ZovZWideToMultiByte(src, scratch.data, static_cast<int>(bytes), failIfDefaultChar, cp, 0);
    if (status == 0)
        *this = scratch.data;
    return status;
}

INT16S ZovZString::SetEscaped(const wchar_t* src) {
    if (src == nullptr) {
        Empty();
        return 0;
    }
    // The escaped bytes of every unit, collected in one block: the same text as appending each
    // byte on its own to a growable text, without a lock and a copy per byte.
    std::unique_ptr<char[]> escaped(new (std::nothrow) char[wcslen(src) * 4 + 1]);  // at most four bytes a unit
    if (!escaped)
        return -1;  // a text that could not grow would be cut short: keep the old text and say so
    char* out = escaped.get();
    for (const wchar_t* p = src; *p != 0; ++p)
        out += ZovZEscapeUnit(static_cast<unsigned short>(*p), out);
    *out = '\0';
    *this = escaped.get();
    return 0;
}

INT16S ZovZString::SetEscapedFromMultiByte(const char* src, INT32U cp) {
    ZovZStringW wide;
    const INT16S status = wide.SetMultiByte(src, cp);
    if (status != 0)
        return status;
    return SetEscaped(wide.GetText());
}

INT16S ZovZString::SetFromEscaped(const char* escaped, bool failIfDefaultChar, INT32U cp) {
    ZovZStringW wide;
    const INT16S status = wide.SetEscaped(escaped);
    if (status != 0)
        return status;
    return SetFromWide(wide.GetText(), failIfDefaultChar, cp);
}

INT16S ZovZString::SetWideInCodePage(const wchar_t* src, bool failIfDefaultChar, INT32U cp) {
    const INT16S status = (cp == kZovZCodePageEscaped) ? SetEscaped(src) : SetFromWide(src, failIfDefaultChar, cp);
    if (status == 0)
        codePage = cp;
    return status;
}

INT16S ZovZString::SetFromMarked(const char* marked, INT32U cp) {
    ZovZStringW wide;
    const INT16S status = wide.SetMarked(marked);
    if (status != 0)
        return status;
    return SetWideInCodePage(wide.GetText(), true, cp);
}

INT16S ZovZString::SetConverted(INT32U target, const char* src, INT32U source, bool failIfDefaultChar) {
    if (target == source) {
        *this = src;
        return 0;
    }
    if (target == kZovZCodePageDefault) {
        codePage = source;
        *this = src;
        return 0;
    }
    if (source == kZovZCodePageDefault) {
        *this = src;
        return 0;
    }
    ZovZStringW wide;
    const INT16S status = wide.SetMultiByte(src, source);
    if (status != 0)
        return status;
    return SetWideInCodePage(wide.GetText(), failIfDefaultChar, target);
}

ZovZString ZovZString::ConvertCodePage(INT32U target, INT32U source, INT16S* status) const {
    INT32U s = source;
    if (s == kZovZCodePageDefault)
        s = codePage;
    if (s == kZovZCodePageDefault)
        s = kZovZCodePageAnsi;
    ZovZString result;
    result = *this;
    if (status != nullptr)
        *status = 0;
    if (s == target || target == kZovZCodePageDefault)
        return result;
    ZovZStringW wide;
    INT16S converted = wide.SetMultiByte(GetString(), s);
    if (converted == 0)
        converted = result.SetWideInCodePage(wide.GetText(), true, target);
    if (converted == 0)
        result.codePage = target;
    else if (status != nullptr)
        *status = converted;
    return result;
}

int ZovZString::GetFullPath(ZovZString* out) const {
    const char* path = GetString();
    ZovZStringW wide;
    const INT16S status = ZovZIsMarkedText(path) ? wide.SetMarked(path) : wide.SetMultiByte(path, kZovZCodePageUtf8);
    if (status != 0 || wide.GetText() == nullptr)
        return 0;
    // A full path of 512 units or more does not fit the first buffer: GetFullPathNameW then fills
    // nothing and reports the room it needs, so ask again with that room.
    DWORD room = 512;
    ZovZBufferINT16U buffer;
    DWORD n = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (buffer.New(room, true) == nullptr)
            return 0;
        wchar_t* filePart = nullptr;
        n = ::GetFullPathNameW(wide.GetText(), room, reinterpret_cast<wchar_t*>(buffer.data), &filePart);
        if (n == 0)
            return 0;
        if (n < room)
            break;
        room = n;  // the size needed, terminator included
        n = 0;
    }
    if (n == 0 || out == nullptr)
        return 0;
    if (out->SetFromWide(reinterpret_cast<const wchar_t*>(buffer.data), true, kZovZCodePageUtf8) != 0)
        return 0;
    out->codePage = kZovZCodePageUtf8;
    return static_cast<int>(n);
}
