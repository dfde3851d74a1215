#include "ZovYCStringConvert.h"
#include <windows.h>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include "ZovZStringW.h"

namespace {

// Texts up to these sizes are converted in a buffer on the stack, longer ones in a heap block; the
// rooms are those the strings give the same converters.
const size_t kStackUnits = 80;   // (3 * 80 + 3) * 2 bytes: room for any code page's bytes
const size_t kStackBytes = 255;  // 2 * (255 + 1) units

// Flags for converting into cp: the system would otherwise put a similar character in place of one
// the code page lacks ('e' for U+00E9 in 932) and report no default character, so the text would
// come out as another text. Code pages that take no flags get none.
DWORD NarrowingFlags(INT32U cp) {
    if (cp == kZovZCodePageAnsi || cp == kZovZCodePageDefault || cp == kZovZCodePageTakeDefault)
        cp = ::GetACP();
    if (cp == kZovZCodePageUtf8 || cp == kZovZCodePageUtf7 || cp == kZovZCodePageEscaped || cp == 42 ||
        (cp >= 50220 && cp <= 50229) || (cp >= 57002 && cp <= 57011))
        return 0;
    return WC_NO_BEST_FIT_CHARS;
}

}  // namespace

ZovZString& ZovYCStringWToString(ZovZString& out, const CStringW& text, INT32U codePage, INT16S* status) {
    out.Empty();
    const wchar_t* wide = text.GetString();
    const size_t units = std::wcslen(wide);
    INT16S result = 0;
    if (units != 0) {
        // The escaped form (65530) comes from the same converter as any code page.
        const size_t room = (3 * units + 3) * 2;
        char stack[(3 * kStackUnits + 3) * 2];
        std::unique_ptr<char[]> heap;
        char* bytes = stack;
        if (units > kStackUnits) {
            heap.reset(room > 0x7FFFFFFF ? nullptr : new (std::nothrow) char[room]);
            bytes = heap.get();
        }
        result = bytes == nullptr ? -1
                                  : ZovZWideToMultiByte(wide, bytes, static_cast<int>(bytes == stack ? sizeof(stack) : room),
                                                        true, codePage, NarrowingFlags(codePage));
        if (result == 0)
            out = bytes;
    }
    out.codePage = codePage;
    if (status != nullptr)
        *status = result;
    return out;
}

CStringW& ZovYStringToCStringW(CStringW& out, const ZovZString& text, INT32U codePage, INT16S* status) {
    out.Empty();
    const char* chars = text.GetString();  // read under the string's lock
    const bool marked = ZovZIsMarkedText(chars);
    const bool escapedRoad = codePage == kZovZCodePageEscaped || (codePage == kZovZCodePageAnsi && marked);
    INT16S result;
    const size_t length = std::strlen(chars);
    if (!escapedRoad && length <= kStackBytes) {
        wchar_t units[2 * (kStackBytes + 1)];
        result = 0;
        if (length != 0) {
            const INT32U cp = codePage == kZovZCodePageDefault ? kZovZCodePageAnsi : codePage;
            result = ZovZMultiByteToWide(chars, units, sizeof(units), nullptr, cp, 0);
            if (result == 0)
                out = units;
        }
    } else {
        ZovZStringW wide;
        if (!escapedRoad)
            result = wide.SetMultiByte(chars, codePage);
        else if (marked)
            result = wide.SetMarked(chars);
        else
            result = wide.SetEscaped(chars);
        if (result == 0)
            out = wide.GetText();  // NULL for an empty text gives an empty string
    }
    if (status != nullptr)
        *status = result;
    return out;
}

CStringW& ZovYPathTextToCStringW(CStringW& out, const char* text, INT32U codePage, INT16S* status) {
    const INT32U readAs = ZovZIsMarkedText(text) ? kZovZCodePageEscaped : codePage;
    return ZovYStringToCStringW(out, ZovZString(text, 0x7FFFFFFF, codePage), readAs, status);
}
