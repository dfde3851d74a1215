#include "ZovYCStringConvert.h"
#include <cstring>
#include <cwchar>
#include "ZovZStringW.h"

namespace {

// Texts up to these sizes are converted in a buffer on the stack with the same converters that the
// strings use, so that a path costs no heap block of scratch space; longer texts go through the
// strings' own conversions. The rooms match those the strings give the converters.
const size_t kStackUnits = 80;   // (3 * 80 + 3) * 2 bytes: room for any code page's bytes
const size_t kStackBytes = 255;  // 2 * (255 + 1) units

}  // namespace

ZovZString& ZovYCStringWToString(ZovZString& out, const CStringW& text, INT32U codePage, INT16S* status) {
    out.Empty();
    const wchar_t* wide = text.GetString();
    const size_t units = std::wcslen(wide);
    INT16S result;
    if (units <= kStackUnits) {
        char bytes[(3 * kStackUnits + 3) * 2];
        // The escaped form (65530) comes from the same converter as any code page.
        result = units == 0 ? 0 : ZovZWideToMultiByte(wide, bytes, sizeof(bytes), true, codePage, 0);
        if (result == 0 && units != 0)
            out = bytes;
    } else {
        result = codePage == kZovZCodePageEscaped ? out.SetEscaped(wide) : out.SetFromWide(wide, true, codePage);
        if (result != 0)
            out.Empty();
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
