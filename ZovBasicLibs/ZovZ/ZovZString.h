// The core library's narrow text: bytes ended by a zero byte, tagged with the code page they are
// written in, guarded by a lock of its own. Texts of up to 127 bytes live inside the object;
// longer ones live in a heap block of exactly their size. A heap block that a change replaces is
// kept as the spare block until the next heap block is replaced, so a text pointer handed out
// just before a change stays readable across it.
#pragma once
#include <cstddef>
#include "ZovZSemaphoreX.h"
#include "ZovZTypes.h"

// Code pages with a meaning of their own; every other value is a Windows code page.
const INT32U kZovZCodePageEscaped = 65530;  // the library's escaped form of UTF-16
const INT32U kZovZCodePageUtf8 = 65001;
const INT32U kZovZCodePageUtf7 = 65000;
const INT32U kZovZCodePageAnsi = 0xFFFFFFFFu;     // the system's ANSI code page
const INT32U kZovZCodePageDefault = 0xFFFFFFFEu;  // the library default; untagged where tags are compared
const INT32U kZovZCodePageTakeDefault = 0xFFFFFFFDu;  // constructor argument: take the library default

// The library default code page (-2). Nothing changes it.
extern INT32U ZovZStringDefaultCodePage;

class ZovZString {
public:
    static const int kInlineBytes = 128;

    // The first min(length, maxLen) bytes of src (NULL: empty); codePage -3 takes the library default.
    ZovZString(const char* src = nullptr, int maxLen = 0x7FFFFFFF, INT32U codePage = kZovZCodePageTakeDefault);
    // n copies of c (n <= 0: empty).
    ZovZString(char c, int n, INT32U codePage);
    // The hexadecimal digit of value ("0"-"9", "A"-"F"); values above 15 give the empty text.
    ZovZString(unsigned char value, INT32U codePage);
    ZovZString(const ZovZString& other);
    ~ZovZString();

    // Copies text and tag; no conversion.
    ZovZString& operator=(const ZovZString& other);
    // Copies the bytes (NULL: empty); the tag is unchanged.
    ZovZString& operator=(const char* src);

    // Appends other's text, converted into this string's code page when the tags differ. A text that
    // cannot be converted is not appended; Append reports that with -1, operator+= records it as a
    // silent assertion.
    INT16S Append(const ZovZString& other);
    ZovZString& operator+=(const ZovZString& other);
    ZovZString& operator+=(const char* src);
    ZovZString& operator+=(char c);

    ZovZString Mid(int first) const;
    ZovZString Left(int n) const;
    ZovZString Right(int n) const;

    // ASCII letters only, byte by byte.
    void MakeLower();
    void MakeUpper();
    int ReverseFind(char c) const;

    // Byte-for-byte comparison; code pages play no part.
    bool operator==(const char* s) const;
    bool operator!=(const char* s) const { return !(*this == s); }

    // Makes the text exactly n bytes long and returns it for writing (at most n bytes).
    char* GetBufferSetLength(int n);
    void ReleaseBuffer() {}

    const char* GetString() const;
    int GetLength() const;
    bool IsEmpty() const;
    void Empty();

    // Conversions between code pages (status 0, or -1 / a negative code on failure). A failed
    // conversion leaves the text and its tag as they were.
    INT16S SetFromWide(const wchar_t* src, bool failIfDefaultChar, INT32U cp);
    INT16S SetEscaped(const wchar_t* src);
    INT16S SetEscapedFromMultiByte(const char* src, INT32U cp);
    INT16S SetFromEscaped(const char* escaped, bool failIfDefaultChar, INT32U cp);
    INT16S SetWideInCodePage(const wchar_t* src, bool failIfDefaultChar, INT32U cp);
    INT16S SetFromMarked(const char* marked, INT32U cp);
    INT16S SetConverted(INT32U target, const char* src, INT32U source, bool failIfDefaultChar);
    // A copy converted into the target code page. When the conversion fails the copy keeps this
    // string's text and tag, and *status (when given) receives -1.
    ZovZString ConvertCodePage(INT32U target, INT32U source, INT16S* status = nullptr) const;
    // The absolute form of the path held here, as UTF-8 in *out (tagged 65001): its length in UTF-16
    // units, or 0 on failure.
    int GetFullPath(ZovZString* out) const;

    char* text;
    char inlineText[kInlineBytes];
    mutable ZovZSemaphoreX lock;
    char* spare;
    INT32U codePage;

private:
    // With the lock held: the text becomes the n bytes at src, which may lie in this string's own
    // storage (they are copied before anything is retired).
    void AssignLocked(const char* src, size_t n);
    // The substrings (Mid, Left, Right) in one place.
    ZovZString Sub(int from, int count, bool fromEnd) const;
    // With the lock held: appends n bytes.
    void AppendLocked(const char* src, size_t n);
    // With the lock held: the new storage becomes the text; an old heap text becomes the spare.
    void Install(char* storage);
    static char* NewBlock(size_t bytes);
};

ZovZString operator+(const ZovZString& a, const ZovZString& b);
ZovZString operator+(const ZovZString& a, const char* b);
ZovZString operator+(const char* a, const ZovZString& b);
