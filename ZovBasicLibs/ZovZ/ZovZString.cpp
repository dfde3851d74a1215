#include "ZovZString.h"
#include <algorithm>
#include <cstring>
#include <new>
#include "FrameworkExceptions.h"
#include "ZovZDebug.h"

INT32U ZovZStringDefaultCodePage = kZovZCodePageDefault;

namespace {
const char kFile[] = "ZovZString";

INT32U TakeCodePage(INT32U cp) { return cp == kZovZCodePageTakeDefault ? ZovZStringDefaultCodePage : cp; }

size_t BoundedLength(const char* s, int maxLen) {
    if (s == nullptr || maxLen <= 0)
        return 0;
    const void* end = std::memchr(s, 0, static_cast<size_t>(maxLen));
    return end ? static_cast<size_t>(static_cast<const char*>(end) - s) : static_cast<size_t>(maxLen);
}
}  // namespace

char* ZovZString::NewBlock(size_t bytes) {
    char* block = new (std::nothrow) char[bytes];
    if (block == nullptr)
        AfxThrowMemoryException();
    return block;
}

void ZovZString::Install(char* storage) {
    if (text != inlineText && text != storage) {
        if (spare != nullptr && spare != text)
            delete[] spare;
        spare = text;
    }
    text = storage;
}

void ZovZString::AssignLocked(const char* src, size_t n) {
    if (n + 1 <= static_cast<size_t>(kInlineBytes)) {
        std::memmove(inlineText, src, n);
        inlineText[n] = '\0';
        Install(inlineText);
        return;
    }
    char* block = NewBlock(n + 1);
    std::memcpy(block, src, n);
    block[n] = '\0';
    Install(block);
}

void ZovZString::AppendLocked(const char* src, size_t n) {
    const size_t len = std::strlen(text);
    if (text == inlineText && len + n + 1 <= static_cast<size_t>(kInlineBytes)) {
        // The source may be this very text: its bytes before the terminator are not overwritten.
        std::memmove(inlineText + len, src, n);
        inlineText[len + n] = '\0';
        return;
    }
    // A heap text always moves to a block of exactly the new size.
    char* block = NewBlock(len + n + 1);
    std::memcpy(block, text, len);
    std::memcpy(block + len, src, n);
    block[len + n] = '\0';
    Install(block);
}

ZovZString::ZovZString(const char* src, int maxLen, INT32U cp) : text(inlineText), spare(nullptr), codePage(TakeCodePage(cp)) {
    inlineText[0] = '\0';
    const size_t n = BoundedLength(src, maxLen);
    if (n > 0)
        AssignLocked(src, n);
}

ZovZString::ZovZString(char c, int n, INT32U cp) : text(inlineText), spare(nullptr), codePage(TakeCodePage(cp)) {
    inlineText[0] = '\0';
    if (n <= 0 || c == '\0')
        return;
    const size_t count = static_cast<size_t>(n);
    char* storage = count + 1 <= static_cast<size_t>(kInlineBytes) ? inlineText : NewBlock(count + 1);
    std::memset(storage, c, count);
    storage[count] = '\0';
    text = storage;
}

ZovZString::ZovZString(unsigned char value, INT32U cp) : text(inlineText), spare(nullptr), codePage(cp) {
    inlineText[0] = value < 16 ? "0123456789ABCDEF"[value] : '\0';
    inlineText[1] = '\0';
}

ZovZString::ZovZString(const ZovZString& other) : text(inlineText), spare(nullptr), codePage(other.codePage) {
    inlineText[0] = '\0';
    ZovZSemaphoreXLock guard(&other.lock, __LINE__, kFile);
    AssignLocked(other.text, std::strlen(other.text));
}

ZovZString::~ZovZString() {
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    if (spare != nullptr && spare != text)
        delete[] spare;
    if (text != inlineText)
        delete[] text;
    spare = nullptr;
    text = inlineText;
}

ZovZString& ZovZString::operator=(const ZovZString& other) {
    if (this == &other)
        return *this;
    ZovZSemaphoreXLock2 guard(&lock, &other.lock, __LINE__, kFile);
    codePage = other.codePage;
    AssignLocked(other.text, std::strlen(other.text));
    return *this;
}

ZovZString& ZovZString::operator=(const char* src) {
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    if (src == nullptr)
        AssignLocked("", 0);
    else
        AssignLocked(src, std::strlen(src));
    return *this;
}

INT16S ZovZString::Append(const ZovZString& other) {
    const ZovZString* source = &other;
    ZovZString converted(nullptr, 0, codePage);
    if (other.codePage != codePage) {
        const char* otherText = other.GetString();
        const INT16S status = converted.SetConverted(codePage, otherText, other.codePage, true);
        if (status != 0)
            return status;
        source = &converted;
    }
    ZovZSemaphoreXLock2 guard(&lock, &source->lock, __LINE__, kFile);
    AppendLocked(source->text, std::strlen(source->text));
    return 0;
}

ZovZString& ZovZString::operator+=(const ZovZString& other) {
    if (Append(other) != 0)
        ZovZDebug::Assert(0, kFile, __LINE__, "ZovZString::operator+=() : text not convertible", true);
    return *this;
}

ZovZString& ZovZString::operator+=(const char* src) {
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    AppendLocked(src, std::strlen(src));
    return *this;
}

ZovZString& ZovZString::operator+=(char c) {
    if (c == '\0')
        return *this;
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    AppendLocked(&c, 1);
    return *this;
}

// At most `count` bytes (negative: all) of the text, from `from` (clipped to the text) or, with
// fromEnd, the last ones; the result carries this string's code page.
ZovZString ZovZString::Sub(int from, int count, bool fromEnd) const {
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    const size_t len = std::strlen(text);
    size_t start = from < 0 ? 0 : std::min(static_cast<size_t>(from), len);
    const size_t take = count < 0 ? len - start : std::min(static_cast<size_t>(count), len - start);
    if (fromEnd)
        start = len - take;
    ZovZString result(nullptr, 0, codePage);
    result.codePage = codePage;
    result.AssignLocked(text + start, take);
    return result;
}

ZovZString ZovZString::Mid(int first) const { return Sub(first, -1, false); }

ZovZString ZovZString::Left(int n) const { return Sub(0, n < 0 ? 0 : n, false); }

ZovZString ZovZString::Right(int n) const { return Sub(0, n < 0 ? 0 : n, true); }

void ZovZString::MakeLower() {
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    for (char* p = text; *p != '\0'; ++p) {
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p + 0x20);
    }
}

void ZovZString::MakeUpper() {
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    for (char* p = text; *p != '\0'; ++p) {
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 0x20);
    }
}

int ZovZString::ReverseFind(char c) const {
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    const char* found = std::strrchr(text, c);
    return (found == nullptr || c == '\0') ? -1 : static_cast<int>(found - text);
}

bool ZovZString::operator==(const char* s) const { return std::strcmp(GetString(), s) == 0; }

char* ZovZString::GetBufferSetLength(int n) {
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    const size_t want = n < 0 ? 0 : static_cast<size_t>(n);
    if (text == inlineText && want + 1 <= static_cast<size_t>(kInlineBytes)) {
        inlineText[want] = '\0';
        return text;
    }
    char* block = NewBlock(want + 1);
    const size_t keep = std::min(std::strlen(text), want);
    std::memcpy(block, text, keep);
    std::memset(block + keep, 0, want + 1 - keep);
    Install(block);
    return text;
}

const char* ZovZString::GetString() const {
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    return text;
}

int ZovZString::GetLength() const {
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    return static_cast<int>(std::strlen(text));
}

bool ZovZString::IsEmpty() const {
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    return text[0] == '\0';
}

void ZovZString::Empty() {
    ZovZSemaphoreXLock guard(&lock, __LINE__, kFile);
    AssignLocked("", 0);
}

ZovZString operator+(const ZovZString& a, const ZovZString& b) {
    ZovZString result(a);
    result += b;
    return result;
}

ZovZString operator+(const ZovZString& a, const char* b) {
    ZovZString result(a);
    result += b;
    return result;
}

ZovZString operator+(const char* a, const ZovZString& b) {
    ZovZString result(a, 0x7FFFFFFF, b.codePage);
    result += b;
    return result;
}
