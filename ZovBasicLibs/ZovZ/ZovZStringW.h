// The UTF-16 side of the library's code-page conversions, and the escaped form of UTF-16 in
// narrow text (code page 65530): a unit of 0x01-0x7F is its own byte; any other unit is four bytes
// 9h Ah Eh Bh whose low halves carry its hexadecimal digits, most significant first. No byte below
// 0x80 stands for anything but its ASCII character, so byte-wise ASCII operations work on escaped
// text as on plain text. Marked text is the byte 0x01 followed by the escaped form.
#pragma once
#include "ZovZBuffer.h"
#include "ZovZString.h"
#include "ZovZTypes.h"

// Status of a text given as marked that is neither empty nor marked.
const INT16S kZovZStatusNotMarked = -10001;

bool ZovZIsMarkedText(const char* s);
// UTF-16 units that the escaped text s (no marker) decodes to; 0 for ""; -1 when malformed (a
// group for a unit below 0x80, zero included, is malformed: only the shortest form is valid).
// Reads nothing past the terminator.
int ZovZCountEscapedChars(const char* s);
// Value of the hexadecimal digit at c, or -1.
signed char ZovZHexCharToInt(const char* c);
// Index of the first byte equal to c that is not the second byte of a double-byte (Shift-JIS lead
// byte) character; -1 when there is none.
int ZovZFindCharMB(const char* s, char c);
// Narrow text to UTF-16 in a caller buffer of dstBytes bytes: 0, or -1 when it cannot be decoded
// (for UTF-8, any invalid sequence) or does not fit (the result, its terminator and one more unit
// must fit).
INT16S ZovZMultiByteToWide(const char* src, wchar_t* dst, int dstBytes, INT32U* outLength, INT32U codePage, INT32U flags);
// UTF-16 to narrow text in a caller buffer of dstBytes bytes: 0, or -1 when it does not fit, when
// the text holds a lone surrogate and the code page is UTF-8, or, with failIfDefaultChar, when a
// character has no representation in the code page.
INT16S ZovZWideToMultiByte(const wchar_t* src, char* dst, int dstBytes, bool failIfDefaultChar, INT32U codePage, INT32U flags);
// *out (when not NULL) becomes the marked form of src, tagged 65530.
INT16S ZovZMakeMarkedString(ZovZString* out, const wchar_t* src);
// The path with a trailing '\' when it ends in neither '\' nor '/'.
ZovZString ZovZAddBackslash(const char* path, INT32U codePage);

// Writes the escaped form of one UTF-16 unit (not 0) to out: 1 or 4 bytes, the count returned.
int ZovZEscapeUnit(unsigned short unit, char* out);

class ZovZStringW {
public:
    ZovZStringW();
    explicit ZovZStringW(const wchar_t* src);
    ZovZStringW(const ZovZStringW&) = delete;
    ZovZStringW& operator=(const ZovZStringW& other);

    // Decoded escaped text (no marker); NULL gives the empty text; -1 when malformed.
    INT16S SetEscaped(const char* escaped);
    // Decoded marked text; NULL or "" empties; any other unmarked text gives -10001.
    INT16S SetMarked(const char* marked);
    // src read in codePage; with -1, marked text is decoded as such.
    INT16S SetMultiByte(const char* src, INT32U codePage);

    const wchar_t* GetText() const;  // NULL when empty
    int GetLength() const { return length; }

    ZovZBufferAligned<unsigned short, 520> text;
    ZovZBufferAligned<unsigned short, 520> work;
    INT32S length;
    INT32U growUnit;

private:
    void Clear();
    // Stores n units (and a terminator) by the capacity rule; -1 leaves the object without text.
    INT16S Store(const unsigned short* units, size_t n);
};
