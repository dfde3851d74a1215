// Path text at the byte level: the separator conversions between the internal form ('/' between
// components) and the Windows form ('\'), the search for the last separator and the comparison
// without ASCII case. In a double-byte code page (932 and its kin) the second byte of a character
// may be 0x5C or an ASCII letter: such a byte belongs to its character, so it is never taken for
// a separator and never folded to another case.
#pragma once
#include "ZovZString.h"
#include "ZovZTypes.h"

// The lead bytes of a code page's double-byte characters. -1 and -2 stand for the system's ANSI
// code page; UTF-8, UTF-7 and the escaped form have none.
class ZovYLeadBytes {
public:
    explicit ZovYLeadBytes(INT32U codePage);
    bool Any() const { return any; }
    bool IsLead(char b) const { return any && lead[static_cast<unsigned char>(b)]; }

private:
    bool any;
    bool lead[256];
};

// target's text becomes text (NULL: empty; read in target's code page, whose tag does not change)
// with every '\' turned into '/'. Returns 0.
INT16S ZovYSetInternalPath(ZovZString& target, const char* text);
// target's text becomes text (tag unchanged) without one trailing '/', with every '/' turned into
// '\'. Returns 0.
INT16S ZovYSetWindowsPath(ZovZString& target, const char* text);
// Index of the last '/' in text; -1 when there is none (or text is NULL).
int ZovYFindLastSlash(const char* text);
// tail appended to target: converted into target's code page when their tags differ (as
// ZovZString appending does), copied as bytes when they are the same.
void ZovYAppendText(ZovZString& target, const ZovZString& tail);
// Whether the last character of text (read in codePage; marked text as escaped) is '/' or '\'.
bool ZovYEndsWithSeparator(const char* text, INT32U codePage);
// As _stricmp in the C locale, whatever locale the process has set: ASCII letters match either
// case, other bytes must be equal, the shorter text sorts first. NULL reads as "".
int ZovYCompareNoCase(const char* a, const char* b);
// As ZovYCompareNoCase, with both texts read in codePage: 0 when they are equal.
int ZovYComparePathText(const char* a, const char* b, INT32U codePage);
