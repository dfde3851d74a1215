#include "ZovZStringW.h"
#include <windows.h>
#include <algorithm>
#include <cstring>

namespace {

// Lead bytes of double-byte characters (those of Shift-JIS), whatever the system's code page.
struct LeadByteTable {
    bool lead[256];
    constexpr LeadByteTable() : lead() {
        for (int b = 0; b < 256; ++b)
            lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    }
};
constexpr LeadByteTable kLeadBytes;

inline bool IsLeadByte(char b) { return kLeadBytes.lead[static_cast<unsigned char>(b)]; }

// Code page handed to Windows: -1 is the ANSI code page, -2 the library default (ANSI while it
// is itself -2).
INT32U ResolveCodePage(INT32U cp) {
    if (cp == kZovZCodePageDefault)
        cp = ZovZStringDefaultCodePage;
    if (cp == kZovZCodePageAnsi || cp == kZovZCodePageDefault)
        return CP_ACP;
    return cp;
}

// The unit that the group of four bytes at p carries.
inline unsigned short GroupUnit(const unsigned char* p) {
    return static_cast<unsigned short>(((p[0] & 0x0F) << 12) | ((p[1] & 0x0F) << 8) | ((p[2] & 0x0F) << 4) |
                                       (p[3] & 0x0F));
}

// Decodes the well-formed escaped text s into dst (room for cap units, terminator included):
// its units, or -1 when they and their terminator do not fit.
int DecodeEscaped(const char* s, unsigned short* dst, size_t cap) {
    size_t n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p != 0) {
        unsigned short u;
        if (*p < 0x80) {
            u = *p;
            p += 1;
        } else {
            u = GroupUnit(p);
            p += 4;
        }
        if (n + 1 >= cap)
            return -1;
        dst[n++] = u;
    }
    if (n >= cap)
        return -1;
    dst[n] = 0;
    return static_cast<int>(n);
}

size_t WideLength(const wchar_t* s) {
    size_t n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

INT64U RoundUp(INT64U n, INT32U unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

bool ZovZIsMarkedText(const char* s) { return s != nullptr && s[0] == '\x01'; }

int ZovZCountEscapedChars(const char* s) {
    if (s == nullptr)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    int n = 0;
    while (*p != 0) {
        if (*p < 0x80) {
            ++p;
        } else {
            // Each byte is looked at only when the bytes before it belonged to the group, so a
            // terminator inside a group stops the scan there.
            static const unsigned char kTags[4] = {0x90, 0xA0, 0xE0, 0xB0};
            for (int i = 0; i < 4; ++i) {
                if ((p[i] & 0xF0) != kTags[i])
                    return -1;
            }
            // Only the shortest form is valid: a group for a unit below 0x80 (a '/', '\', '.' or
            // the end of the text) would pass every byte-wise check of the narrow text unseen and
            // then appear on decoding, as an over-long form would in UTF-8.
            if (GroupUnit(p) < 0x80)
                return -1;
            p += 4;
        }
        if (n == 0x7FFFFFFF)
            return -1;
        ++n;
    }
    return n;
}

signed char ZovZHexCharToInt(const char* c) {
    const char ch = *c;
    if (ch >= '0' && ch <= '9')
        return static_cast<signed char>(ch - '0');
    if (ch >= 'A' && ch <= 'F')
        return static_cast<signed char>(ch - 'A' + 10);
    if (ch >= 'a' && ch <= 'f')
        return static_cast<signed char>(ch - 'a' + 10);
    return -1;
}

int ZovZFindCharMB(const char* s, char c) {
    if (s == nullptr)
        return -1;
    for (int i = 0; s[i] != '\0'; ++i) {
        if (IsLeadByte(s[i])) {
            if (s[i + 1] == '\0')
                return -1;
            ++i;
        } else if (s[i] == c) {
            return i;
        }
    }
    return -1;
}

int ZovZEscapeUnit(unsigned short u, char* out) {
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    out[0] = static_cast<char>(0x90 | (u >> 12));
    out[1] = static_cast<char>(0xA0 | ((u >> 8) & 0x0F));
    out[2] = static_cast<char>(0xE0 | ((u >> 4) & 0x0F));
    out[3] = static_cast<char>(0xB0 | (u & 0x0F));
    return 4;
}

INT16S ZovZMultiByteToWide(const char* src, wchar_t* dst, int dstBytes, INT32U* outLength, INT32U codePage, INT32U flags) {
    const INT32U cp = ResolveCodePage(codePage);
    const int capacity = dstBytes / 2;
    if (cp == kZovZCodePageEscaped) {
        if (ZovZCountEscapedChars(src) < 0 || capacity < 1)
            return -1;
        // Fewer units than the capacity: the text and its terminator.
        const int n = DecodeEscaped(src, reinterpret_cast<unsigned short*>(dst), static_cast<size_t>(capacity));
        if (n < 0)
            return -1;
        if (outLength != nullptr)
            *outLength = static_cast<INT32U>(n);
        return 0;
    }
    // UTF-8 that is not valid would otherwise become U+FFFD: another text, reported as success.
    if (cp == kZovZCodePageUtf8)
        flags |= MB_ERR_INVALID_CHARS;
    const int r = ::MultiByteToWideChar(cp, flags, src, -1, dst, capacity);
    if (r < 1 || r >= capacity)
        return -1;
    dst[r] = 0;
    if (outLength != nullptr)
        *outLength = static_cast<INT32U>(r);
    return 0;
}

INT16S ZovZWideToMultiByte(const wchar_t* src, char* dst, int dstBytes, bool failIfDefaultChar, INT32U codePage, INT32U flags) {
    const INT32U cp = ResolveCodePage(codePage);
    if (cp == kZovZCodePageEscaped) {
        // The escaped form fits when its bytes are fewer than dstBytes (room for the terminator).
        int at = 0;
        for (const wchar_t* p = src; *p != 0; ++p) {
            char bytes[4];
            const int k = ZovZEscapeUnit(static_cast<unsigned short>(*p), bytes);
            if (at + k >= dstBytes)
                return -1;
            std::memcpy(dst + at, bytes, static_cast<size_t>(k));
            at += k;
        }
        if (at >= dstBytes)
            return -1;
        dst[at] = '\0';
        return 0;
    }
    BOOL usedDefaultChar = FALSE;
    const bool utf = (cp == kZovZCodePageUtf7 || cp == kZovZCodePageUtf8);
    // A lone surrogate has no UTF-8 form: without this it would become U+FFFD and be reported
    // as converted. UTF-8 has no default character to report instead.
    if (cp == kZovZCodePageUtf8)
        flags |= WC_ERR_INVALID_CHARS;
    const int r = ::WideCharToMultiByte(cp, flags, src, -1, dst, dstBytes, nullptr, utf ? nullptr : &usedDefaultChar);
    if (r < 1 || r >= dstBytes)
        return -1;
    if (usedDefaultChar && failIfDefaultChar)
        return -1;
    dst[r] = '\0';
    return 0;
}

ZovZStringW::ZovZStringW() : length(0), growUnit(64) {}

ZovZStringW::ZovZStringW(const wchar_t* src) : length(0), growUnit(64) {
    if (src != nullptr && src[0] != 0)
        Store(reinterpret_cast<const unsigned short*>(src), WideLength(src));
}

ZovZStringW& ZovZStringW::operator=(const ZovZStringW& other) {
    if (this != &other) {
        text = other.text;
        work = other.work;
        length = other.length;
        growUnit = other.growUnit;
    }
    return *this;
}

void ZovZStringW::Clear() {
    text.DeleteFunc();
    length = 0;
}

INT16S ZovZStringW::Store(const unsigned short* units, size_t n) {
    const INT64U room = RoundUp(static_cast<INT64U>(n) + 1, growUnit);
    if (n >= 0x7FFFFFFF || room > 0x7FFFFFFF || text.New(static_cast<INT32U>(room), true) == nullptr) {
        Clear();
        return -1;
    }
    std::memcpy(text.data, units, n * sizeof(unsigned short));
    text.data[n] = 0;
    length = static_cast<INT32S>(n);
    return 0;
}

const wchar_t* ZovZStringW::GetText() const {
    return (length > 0 && text.data != nullptr) ? reinterpret_cast<const wchar_t*>(text.data) : nullptr;
}

INT16S ZovZStringW::SetEscaped(const char* escaped) {
    if (escaped == nullptr) {
        Clear();
        return 0;
    }
    const int n = ZovZCountEscapedChars(escaped);
    if (n < 0)
        return -1;
    const INT64U room = RoundUp(std::max<INT64U>(static_cast<INT64U>(length) + 1, static_cast<INT64U>(n) + 2), growUnit);
    if (room > 0x7FFFFFFF || work.New(static_cast<INT32U>(room), true) == nullptr)
        return -1;
    const int decoded = DecodeEscaped(escaped, work.data, work.count);
    if (decoded <= 0) {
        Clear();
        return 0;
    }
    return Store(work.data, static_cast<size_t>(decoded));
}

INT16S ZovZStringW::SetMarked(const char* marked) {
    if (marked == nullptr || marked[0] == '\0') {
        Clear();
        return 0;
    }
    if (!ZovZIsMarkedText(marked))
        return kZovZStatusNotMarked;
    return SetEscaped(marked + 1);
}

INT16S ZovZStringW::SetMultiByte(const char* src, INT32U codePage) {
    if (src == nullptr) {
        Clear();
        return 0;
    }
    if (codePage == kZovZCodePageAnsi && ZovZIsMarkedText(src))
        return SetMarked(src);
    const size_t len = std::strlen(src);
    // Twice the bytes (and terminator) in units: room to spare for any narrow code page.
    const INT64U units = 2 * (static_cast<INT64U>(len) + 1);
    if (units * 2 > 0x7FFFFFFF)
        return -1;
    ZovZBufferINT16U scratch(static_cast<INT32U>(units), true);
    if (scratch.data == nullptr)
        return -1;
    if (len == 0) {
        Clear();
        return 0;
    }
    if (codePage == kZovZCodePageDefault)
        codePage = kZovZCodePageAnsi;
    const INT16S status = ZovZMultiByteToWide(src, reinterpret_cast<wchar_t*>(scratch.data),
                                              static_cast<int>(scratch.count * 2), nullptr, codePage, 0);
    if (status != 0)
        return status;
    size_t n = 0;
    while (scratch.data[n] != 0)
        ++n;
    if (n == 0) {
        Clear();
        return 0;
    }
    return Store(scratch.data, n);
}

INT16S ZovZMakeMarkedString(ZovZString* out, const wchar_t* src) {
    ZovZString escaped(nullptr, 0, kZovZCodePageEscaped);
    const INT16S status = escaped.SetEscaped(src);
    ZovZString marker('\x01', 1, kZovZCodePageEscaped);
    if (out != nullptr && status == 0)
        *out = marker + escaped;
    return status;
}

ZovZString ZovZAddBackslash(const char* path, INT32U codePage) {
    if (path == nullptr)
        path = "";
    const bool marked = ZovZIsMarkedText(path);
    ZovZString work(nullptr, 0, codePage);
    work.codePage = codePage;
    if (marked)
        work = path;
    else if (work.SetEscapedFromMultiByte(path, kZovZCodePageAnsi) != 0)
        work = path;  // not readable in the ANSI code page: left as it is
    const int len = work.GetLength();
    const char* w = work.GetString();
    if (len >= 2 && w[len - 1] != '/') {
        bool ends = false;
        if (w[len - 1] == '\\') {
            // The last '\' that is a character of its own must stand at the end.
            int last = -1;
            for (int at = 0;;) {
                const int found = ZovZFindCharMB(w + at, '\\');
                if (found < 0)
                    break;
                last = at + found;
                at = last + 1;
            }
            ends = (last == len - 1);
        }
        if (!ends)
            work += '\\';
    }
    if (marked)
        return work;
    ZovZString result(nullptr, 0, codePage);
    result.codePage = codePage;
    if (result.SetFromEscaped(work.GetString(), true, kZovZCodePageAnsi) != 0)
        result = path;
    result.codePage = codePage;
    return result;
}
