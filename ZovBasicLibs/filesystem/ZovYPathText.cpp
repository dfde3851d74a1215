#include "ZovYPathText.h"
#include <windows.h>
#include <cstring>
#include <memory>
#include <new>
#include "FrameworkExceptions.h"
#include "ZovZStringW.h"

ZovYLeadBytes::ZovYLeadBytes(INT32U codePage) : any(false) {
    INT32U cp = codePage;
    if (cp == kZovZCodePageUtf8 || cp == kZovZCodePageUtf7 || cp == kZovZCodePageEscaped)
        return;
    if (cp == kZovZCodePageAnsi || cp == kZovZCodePageDefault || cp == kZovZCodePageTakeDefault)
        cp = ::GetACP();
    CPINFO info;
    if (!::GetCPInfo(cp, &info))
        return;
    // Ranges of lead bytes as pairs of bounds, ended by a pair of zeros.
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
        if (!any) {
            std::memset(lead, 0, sizeof(lead));
            any = true;
        }
        for (unsigned b = info.LeadByte[i]; b <= info.LeadByte[i + 1] && b < 256; ++b)
            lead[b] = true;
    }
}

namespace {

// ASCII letters to lower case, every other byte to itself.
struct FoldTable {
    unsigned char to[256];
    constexpr FoldTable() : to() {
        for (int c = 0; c < 256; ++c)
            to[c] = static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c + 0x20 : c);
    }
};
constexpr FoldTable kFold;

// Marked text is escaped, whatever the code page of the string that holds it.
INT32U ReadingCodePage(const char* text, INT32U codePage) {
    return ZovZIsMarkedText(text) ? kZovZCodePageEscaped : codePage;
}

// Copies n bytes of src to dst with every separator byte `from` that is a character of its own
// turned into `to`; the second bytes of double-byte characters pass unchanged.
void ConvertSeparators(const char* src, size_t n, char* dst, char from, char to, const ZovYLeadBytes& lead) {
    if (!lead.Any()) {
        for (size_t i = 0; i < n; ++i)
            dst[i] = src[i] == from ? to : src[i];
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        if (lead.IsLead(src[i]) && i + 1 < n) {
            dst[i] = src[i];
            ++i;
            dst[i] = src[i];
        } else {
            dst[i] = src[i] == from ? to : src[i];
        }
    }
}

// The target's text becomes the first n bytes of text, converted. The bytes are converted into
// a work area first, so text may be the target's own text.
void StoreConverted(ZovZString& target, const char* text, size_t n, char from, char to) {
    const ZovYLeadBytes lead(ReadingCodePage(text, target.codePage));
    char local[260];
    std::unique_ptr<char[]> heap;
    char* work = local;
    if (n + 1 > sizeof(local)) {
        heap.reset(new (std::nothrow) char[n + 1]);
        if (!heap)
            AfxThrowMemoryException();  // as the string itself does when it cannot grow
        work = heap.get();
    }
    ConvertSeparators(text, n, work, from, to, lead);
    work[n] = '\0';
    target = work;
}

}  // namespace

INT16S ZovYSetInternalPath(ZovZString& target, const char* text) {
    if (text == nullptr) {
        target.Empty();
        return 0;
    }
    StoreConverted(target, text, std::strlen(text), '\\', '/');
    return 0;
}

INT16S ZovYSetWindowsPath(ZovZString& target, const char* text) {
    if (text == nullptr) {
        target.Empty();
        return 0;
    }
    size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '/')  // never the second byte of a double-byte character
        --n;
    StoreConverted(target, text, n, '/', '\\');
    return 0;
}

int ZovYFindLastSlash(const char* text) {
    if (text == nullptr)
        return -1;
    const char* found = std::strrchr(text, '/');
    return found == nullptr ? -1 : static_cast<int>(found - text);
}

bool ZovYEndsWithSeparator(const char* text, INT32U codePage) {
    if (text == nullptr || text[0] == '\0')
        return false;
    const ZovYLeadBytes lead(ReadingCodePage(text, codePage));
    char last = '\0';
    for (size_t i = 0; text[i] != '\0'; ++i) {
        if (lead.IsLead(text[i]) && text[i + 1] != '\0') {
            ++i;
            last = '\0';  // a double-byte character is never a separator
        } else {
            last = text[i];
        }
    }
    return last == '/' || last == '\\';
}

int ZovYCompareNoCase(const char* a, const char* b) {
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        const int fa = kFold.to[*pa];
        const int fb = kFold.to[*pb];
        if (fa != fb || fa == 0)
            return fa - fb;
    }
}

int ZovYComparePathText(const char* a, const char* b, INT32U codePage) {
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    const ZovYLeadBytes lead(ReadingCodePage(a, codePage));
    if (!lead.Any())
        return ZovYCompareNoCase(a, b);
    for (size_t i = 0;; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca == cb && lead.IsLead(a[i]) && ca != 0) {
            // Both at the same lead byte: the second bytes must match exactly.
            ++i;
            const unsigned char ta = static_cast<unsigned char>(a[i]);
            const unsigned char tb = static_cast<unsigned char>(b[i]);
            if (ta != tb)
                return static_cast<int>(ta) - static_cast<int>(tb);
            if (ta == 0)
                return 0;
            continue;
        }
        const int fa = kFold.to[ca];
        const int fb = kFold.to[cb];
        if (fa != fb || fa == 0)
            return fa - fb;
    }
}

void ZovYAppendText(ZovZString& target, const ZovZString& tail) {
    if (tail.codePage == target.codePage)
        target += tail.GetString();
    else
        target += tail;
}
