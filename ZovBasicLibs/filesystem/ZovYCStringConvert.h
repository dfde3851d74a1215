// Conversions between the framework's wide string and the library's narrow string in a code page,
// the escaped form (65530) and the marked form (0x01 followed by the escaped form) included. Every
// path class that takes or gives a framework string goes through them.
#pragma once
#include "CString.h"
#include "ZovZString.h"
#include "ZovZTypes.h"

// out becomes a new string holding text in codePage (65530: the escaped form without marker),
// tagged codePage. A character that codePage cannot represent (one the system would replace by a
// similar character included) fails the conversion: out is then empty (still tagged codePage) and *status (when given) is -1 or the converter's code; else 0.
ZovZString& ZovYCStringWToString(ZovZString& out, const CStringW& text, INT32U codePage, INT16S* status = nullptr);
// out becomes text decoded from codePage: 65530 reads the escaped form (the marked form when the
// text starts with 0x01); 0xFFFFFFFF reads marked text as such and other text in the system's ANSI
// code page; any other value reads that code page, a leading 0x01 included. The string's own tag
// is not consulted. A text that does not decode leaves out empty and *status (when given) below 0.
CStringW& ZovYStringToCStringW(CStringW& out, const ZovZString& text, INT32U codePage, INT16S* status = nullptr);
// out becomes a path text given as narrow bytes: marked text decoded as such, any other text read
// in codePage. A text that does not decode leaves out empty and *status (when given) below 0.
CStringW& ZovYPathTextToCStringW(CStringW& out, const char* text, INT32U codePage, INT16S* status = nullptr);
