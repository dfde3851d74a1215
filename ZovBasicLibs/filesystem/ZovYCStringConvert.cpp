#include "ZovYCStringConvert.h"
#include "ZovZStringW.h"

ZovZString& ZovYCStringWToString(ZovZString& out, const CStringW& text, INT32U codePage, INT16S* status) {
    out = ZovZString();
    const INT16S result = codePage == kZovZCodePageEscaped ? out.SetEscaped(text.GetString())
                                                            : out.SetFromWide(text.GetString(), true, codePage);
    if (result != 0)
        out.Empty();
    out.codePage = codePage;
    if (status != nullptr)
        *status = result;
    return out;
}

CStringW& ZovYStringToCStringW(CStringW& out, const ZovZString& text, INT32U codePage, INT16S* status) {
    out.Empty();
    const char* chars = text.GetString();  // read under the string's lock
    bool escapedRoad = codePage == kZovZCodePageEscaped;
    if (codePage == kZovZCodePageAnsi && ZovZIsMarkedText(chars))
        escapedRoad = true;
    ZovZStringW wide;
    INT16S result;
    if (!escapedRoad)
        result = wide.SetMultiByte(chars, codePage);
    else if (ZovZIsMarkedText(chars))
        result = wide.SetMarked(chars);
    else
        result = wide.SetEscaped(chars);
    if (result == 0)
        out = wide.GetText();  // NULL for an empty text gives an empty string
    if (status != nullptr)
        *status = result;
    return out;
}
