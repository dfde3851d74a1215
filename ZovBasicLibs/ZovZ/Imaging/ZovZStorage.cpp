#include "ZovZStorage.h"
#include <memory>
#include <new>
#include "ZovZDebug.h"

ZovZStorage::~ZovZStorage() {}

long ZovZStorage::GetType() { return 0; }

INT16S ZovZStorage::Seek(long offset, long origin) {
    long target;
    switch (origin) {
    case ZOVZ_STORAGE_BEGIN: target = offset; break;
    case ZOVZ_STORAGE_END: target = GetSize() - offset; break;
    case ZOVZ_STORAGE_CURRENT: target = position + offset; break;
    default: target = position; break;
    }
    const long n = GetSize();
    if (target < 0)
        position = 0;
    else if (target > n)
        position = n;
    else
        position = target;
    return 0;
}

long ZovZStorage::GetPosition() { return position; }

INT16S ZovZStorage::SetSize(long newSize) {
    const long old = GetSize();
    size = newSize;
    if (old > newSize)
        Seek(GetPosition(), ZOVZ_STORAGE_BEGIN);
    return 0;
}

long ZovZStorage::GetSize() { return size; }

INT16S ZovZStorage::Write(const void*, long*) { return ZOVZ_STORAGE_ERR_UNSUPPORTED; }

INT16S ZovZStorage::Read(void*, long* count) {
    if (count != nullptr)
        *count = 0;
    return ZOVZ_STORAGE_ERR_UNSUPPORTED;
}

INT16S ZovZStorage::Reserved1() { return 0; }

INT16S ZovZStorage::CopyFrom(ZovZStorage* source, long chunk) {
    const unsigned long sourceNeeds = ZOVZ_STORAGE_CAN_READ | ZOVZ_STORAGE_CAN_POSITION | ZOVZ_STORAGE_CAN_SIZE;
    const unsigned long targetNeeds = ZOVZ_STORAGE_CAN_WRITE | ZOVZ_STORAGE_CAN_POSITION | ZOVZ_STORAGE_CAN_RESIZE;
    if (source == nullptr || (source->GetCapabilities() & sourceNeeds) != sourceNeeds ||
        (GetCapabilities() & targetNeeds) != targetNeeds)
        return 1;
    const long n = source->GetSize();
    if (n <= 0)
        return 0;
    INT16S r;
    if (n != GetSize()) {
        r = SetSize(n);
        if (r != 0)
            return r;
    }
    const long sourceSaved = source->GetPosition();
    r = source->Seek(0, ZOVZ_STORAGE_BEGIN);
    if (r != 0) {
        source->Seek(sourceSaved, ZOVZ_STORAGE_BEGIN);
        return r;
    }
    const long targetSaved = GetPosition();
    r = Seek(0, ZOVZ_STORAGE_BEGIN);
    if (r != 0) {
        Seek(targetSaved, ZOVZ_STORAGE_BEGIN);
        source->Seek(sourceSaved, ZOVZ_STORAGE_BEGIN);
        return r;
    }

    const long block = chunk < 1 ? n : chunk;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(block)]);
    INT16S result;
    if (!buffer) {
        result = 1;
    } else {
        long copied = 0;
        long count = block;
        INT16S last = 0;
        while (copied < n && count == block) {
            count = block;
            const INT16S rr = source->Read(buffer.get(), &count);
            last = rr;
            // A failed read vouches only for a part of a block: a count of 0, or one claiming the
            // whole block (a storage that leaves the count as asked), says nothing was read.
            if (rr != 0 && (count <= 0 || count >= block))
                break;
            if (count < 0 || count > block) {
                last = ZOVZ_STORAGE_ERR_FAILED;  // more than the buffer holds: nothing to trust
                break;
            }
            const INT16S w = Write(buffer.get(), &count);
            if (w != 0) {
                last = w;
                break;
            }
            copied += count;
        }
        result = copied == n ? 0 : last;
    }
    buffer.reset();

    const INT16S t = Seek(targetSaved, ZOVZ_STORAGE_BEGIN);
    if (result == 0)
        result = t;
    const INT16S s = source->Seek(sourceSaved, ZOVZ_STORAGE_BEGIN);
    if (result == 0)
        result = s;
    return result;
}

unsigned long ZovZStorage::GetCapabilities() {
    return ZOVZ_STORAGE_CAN_READ | ZOVZ_STORAGE_CAN_WRITE | ZOVZ_STORAGE_CAN_POSITION | ZOVZ_STORAGE_CAN_RESIZE |
           ZOVZ_STORAGE_CAN_SIZE;
}

INT16S ZovZStorage::GetName(ZovZString&) { return -1; }

INT16S ZovZStorage::Reserved2(unsigned long* out) {
    if (out != nullptr)
        *out = 0;
    return 0;
}

INT16S ZovZStorage::GetCacheManKey(ZovZCacheManKey*) {
    ZovZDebug::Trace("%s\n", "ZovZStorage::GetCacheManKey() を派生してコーディングしてください。");
    return -1;
}

INT16S ZovZStorage::Reserved3() { return -1; }
INT16S ZovZStorage::Reserved4() { return -1; }
INT16S ZovZStorage::Reserved5() { return -1; }

INT16S ZovZStorage::Reserved6(ZovZObjContainer container) {
    container.SetContents(nullptr, 0);
    return -1;
}

INT16S ZovZStorage::Reserved7() { return -1; }
