#include "ZovZStringEx2.h"
#include <cstring>
#include <new>

INT32U g_zovzStringEx2GrowUnit = 64;

namespace {
INT64U RoundUp(INT64U bytes, INT32U unit) { return (bytes + unit - 1) / unit * unit; }
}  // namespace

ZovZStringEx2Element::ZovZStringEx2Element() : length(0), growUnit(g_zovzStringEx2GrowUnit) {
    if (text.New(growUnit, true) != nullptr)
        text.data[0] = '\0';
}

ZovZStringEx2Element::~ZovZStringEx2Element() {
    text.DeleteFunc();
    length = 0;
}

INT16S ZovZStringEx2Element::Grow(INT64U bytes) {
    if (bytes > 0x7FFFFFFFu)
        return -1;
    ZovZBufferAligned<char, 128> grown;
    if (grown.New(static_cast<INT32U>(bytes), true) == nullptr)
        return -1;
    if (text.data != nullptr)
        std::memcpy(grown.data, text.data, length + 1);
    else
        grown.data[0] = '\0';
    text.SwapStorage(grown);  // the old storage leaves with `grown`
    return 0;
}

INT16S ZovZStringEx2Element::SetText(const char* src, INT32S n) {
    if (src == nullptr)
        src = "";
    const size_t want = n < 0 ? std::strlen(src) : static_cast<size_t>(n);
    if (text.count < want + 1) {
        text.retries = g_zovzBufferDefaultRetries;
        // Old contents are dropped, but the source may be this element's own text: keep it until
        // the copy is made.
        ZovZBufferAligned<char, 128> grown;
        if (want + 1 > 0x7FFFFFFFu || grown.New(static_cast<INT32U>(RoundUp(want + 1, growUnit)), true) == nullptr)
            return -1;
        std::memcpy(grown.data, src, want);
        grown.data[want] = '\0';
        text.SwapStorage(grown);
        length = static_cast<INT32U>(want);
        return 0;
    }
    if (text.data == nullptr)
        return -1;
    std::memmove(text.data, src, want);
    text.data[want] = '\0';
    length = static_cast<INT32U>(want);
    return 0;
}

INT16S ZovZStringEx2Element::Append(const char* src) {
    if (src == nullptr)
        src = "";
    const size_t m = std::strlen(src);
    const INT64U needed = static_cast<INT64U>(length) + m + 1;
    if (text.count >= needed) {
        if (text.data == nullptr)
            return -1;
        std::memmove(text.data + length, src, m + 1);
        length += static_cast<INT32U>(m);
        return 0;
    }
    ZovZBufferAligned<char, 128> grown;
    const INT64U bytes = RoundUp(needed, growUnit);
    if (bytes > 0x7FFFFFFFu || grown.New(static_cast<INT32U>(bytes), true) == nullptr)
        return -1;
    if (text.data != nullptr)
        std::memcpy(grown.data, text.data, length);
    std::memcpy(grown.data + length, src, m + 1);
    text.SwapStorage(grown);
    length += static_cast<INT32U>(m);
    return 0;
}

ZovZStringEx2Element* ZovZStringEx2::NewElement(const char* src, INT32U length, INT64U bytes) {
    ZovZStringEx2Element* e = new (std::nothrow) ZovZStringEx2Element();
    if (e == nullptr)
        return nullptr;
    if (e->text.count < bytes && e->Grow(bytes) != 0) {
        delete e;
        return nullptr;
    }
    std::memcpy(e->text.data, src, length);
    e->text.data[length] = '\0';
    e->length = length;
    return e;
}

ZovZStringEx2::ZovZStringEx2() {
    ZovZStringEx2Element* e = new (std::nothrow) ZovZStringEx2Element();
    if (e == nullptr)
        AfxThrowMemoryException();
    current.SetContents(e, sizeof(ZovZStringEx2Element));
    second.SetContents(nullptr, 0);
}

ZovZStringEx2::ZovZStringEx2(const ZovZStringEx2& other) : ZovZObjContents() { current.Assign(other.current); }

ZovZStringEx2& ZovZStringEx2::operator=(const ZovZStringEx2& other) {
    if (this != &other)
        current.Assign(other.current);
    return *this;
}

// The containers release their elements in the reverse order of their declaration: earlier
// snapshot, last snapshot, second, current.
ZovZStringEx2::~ZovZStringEx2() {}

INT16S ZovZStringEx2::SetText(const char* src) {
    if (src == nullptr)
        src = "";
    ZovZObjContainerLocker locker(&current, false);
    ZovZStringEx2Element* e = static_cast<ZovZStringEx2Element*>(current.contents);
    if (e == nullptr || e->refCount != 1) {
        const size_t n = std::strlen(src);
        ZovZStringEx2Element* copy = nullptr;
        if (n < 0x7FFFFFFFu) {
            const INT32U unit = g_zovzStringEx2GrowUnit;
            copy = NewElement(src, static_cast<INT32U>(n), (static_cast<INT64U>(n) + 1 + unit - 1) / unit * unit);
        }
        if (copy == nullptr)
            return -1;
        locker.ReplaceContents(copy, sizeof(ZovZStringEx2Element));
        return 0;
    }
    return e->SetText(src, -1);
}

INT16S ZovZStringEx2::Append(const char* src) {
    ZovZObjContainerLocker locker(&current, false);
    ZovZStringEx2Element* e = static_cast<ZovZStringEx2Element*>(current.contents);
    if (e == nullptr)
        return -1;
    if (e->refCount >= 2) {
        ZovZStringEx2Element* copy = NewElement(e->text.data ? e->text.data : "", e->length, e->text.count);
        if (copy == nullptr)
            return -1;
        copy->growUnit = e->growUnit;
        locker.ReplaceContents(copy, sizeof(ZovZStringEx2Element));
        e = copy;
    }
    return e->Append(src);
}

const char* ZovZStringEx2::GetText() {
    if (lastSnapshot.contents != current.contents) {
        earlierSnapshot.Assign(lastSnapshot);
        lastSnapshot.Assign(current);
    }
    ZovZObjContainerLocker locker(&current, false);
    ZovZStringEx2Element* e = static_cast<ZovZStringEx2Element*>(current.contents);
    return (e != nullptr && e->text.data != nullptr) ? e->text.data : "";
}
