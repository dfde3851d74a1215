#include "ZovZStorageFile.h"
#include <new>
#include <sys/stat.h>
#include "ZovZStringW.h"

namespace {
// A 64-bit value below 0xFFFFFFFF is one 32-bit value of the key, a larger one two.
void AddU64(ZovZCacheManKey& key, INT64S v) {
    key.AddU32(static_cast<INT32U>(v));
    if (v >= static_cast<INT64S>(0xFFFFFFFFu))
        key.AddU32(static_cast<INT32U>(static_cast<INT64U>(v) >> 32));
}
}  // namespace

ZovZStorageFile::ZovZStorageFile(const ZovZString& p) : ZovZFile4html(p), filePosition(0) { ComputeKey(); }

ZovZStorageFile::~ZovZStorageFile() {}

ZovZStorage* ZovZStorageFile::CreateFromPath(const char* pathText) {
    if (pathText == nullptr)
        return nullptr;
    const INT32U cp = ZovZIsMarkedText(pathText) ? kZovZCodePageEscaped : ZovZStringDefaultCodePage;
    ZovZString p(pathText, 0x7FFFFFFF, cp);
    return new (std::nothrow) ZovZStorageFile(p);
}

void ZovZStorageFile::ComputeKey() {
    const ZovZString p(path);
    if (p.IsEmpty())
        return;
    ZovZString upper(p);
    upper.MakeUpper();
    key.AddString(upper.GetString());
    if (ZovZIsMarkedText(p.GetString())) {
        ZovZStringW wide;
        struct _stat64 st;
        if (wide.SetMarked(p.GetString()) != 0 || wide.GetText() == nullptr || ::_wstat64(wide.GetText(), &st) != 0)
            return;
        AddU64(key, static_cast<INT64S>(st.st_mtime));
        AddU64(key, static_cast<INT64S>(st.st_size));
    } else {
        struct _stat64i32 st;
        if (::_stat64i32(p.GetString(), &st) != 0)
            return;
        const INT64S mtime = static_cast<INT64S>(st.st_mtime);
        if (mtime < static_cast<INT64S>(0xFFFFFFFFu))
            key.AddU32(static_cast<INT32U>(mtime));
        key.AddU32(static_cast<INT32U>(st.st_size));
    }
}

INT16S ZovZStorageFile::MapFileStatus(INT16S s) {
    switch (s) {
    case 0: return 0;
    case ZOVZ_FILE_ERR_SHORT_READ: return ZOVZ_STORAGE_ERR_SHORT_READ;
    case -10511: return -10606;
    case ZOVZ_FILE_ERR_SHORT_WRITE: return ZOVZ_STORAGE_ERR_WRITE;
    case -10516: return -10602;
    case ZOVZ_FILE_ERR_SEEK: return ZOVZ_STORAGE_ERR_SEEK;
    case -10521: return -10603;
    default: return ZOVZ_STORAGE_ERR_FAILED;
    }
}

void ZovZStorageFile::RereadPosition() {
    unsigned long at = 0;
    filePosition = Tell(&at) == 0 ? static_cast<INT32S>(at) : -1;
}

long ZovZStorageFile::GetType() { return 3; }

INT16S ZovZStorageFile::Seek(long offset, long origin) {
    if ((origin == ZOVZ_STORAGE_BEGIN && offset == filePosition) || (origin == ZOVZ_STORAGE_CURRENT && offset == 0))
        return 0;
    long fileOrigin;
    switch (origin) {
    case ZOVZ_STORAGE_END: fileOrigin = ZOVZ_FILE_END; break;
    case ZOVZ_STORAGE_CURRENT: fileOrigin = ZOVZ_FILE_CURRENT; break;
    default: fileOrigin = ZOVZ_FILE_BEGIN; break;
    }
    const INT16S r = ZovZFile4html::Seek(offset, fileOrigin);
    if (r != 0) {
        RereadPosition();
        return MapFileStatus(r);
    }
    if (origin == ZOVZ_STORAGE_BEGIN)
        filePosition = offset;
    else if (origin == ZOVZ_STORAGE_CURRENT)
        filePosition += offset;
    else
        RereadPosition();
    return 0;
}

long ZovZStorageFile::GetPosition() { return filePosition; }

INT16S ZovZStorageFile::SetSize(long newSize) {
    const INT16S r = SetLength(static_cast<unsigned long>(newSize));
    unsigned long at = 0;
    if (Tell(&at) == 0)
        filePosition = static_cast<INT32S>(at);
    return MapFileStatus(r);
}

long ZovZStorageFile::GetSize() {
    unsigned long n = 0;
    return ZovZFile4html::GetSize(&n) == 0 ? static_cast<long>(n) : 0;
}

INT16S ZovZStorageFile::Write(const void* buffer, long* count) {
    unsigned long done = static_cast<unsigned long>(*count);
    const INT16S r = ZovZFile4html::Write(buffer, *count, &done);
    *count = static_cast<long>(done);
    if (r == 0) {
        filePosition += *count;
        return 0;
    }
    RereadPosition();
    return MapFileStatus(r);
}

INT16S ZovZStorageFile::Read(void* buffer, long* count) {
    unsigned long done = static_cast<unsigned long>(*count);
    const INT16S r = ZovZFile4html::Read(buffer, *count, &done);
    *count = static_cast<long>(done);
    if (r == 0 || r == ZOVZ_FILE_ERR_SHORT_READ) {
        filePosition += *count;
        return MapFileStatus(r);
    }
    RereadPosition();
    return MapFileStatus(r);
}

INT16S ZovZStorageFile::GetName(ZovZString& out) {
    out = path;
    return 0;
}

INT16S ZovZStorageFile::GetCacheManKey(ZovZCacheManKey* out) {
    if (out == nullptr || key.GetValue() == 0)
        return -1;
    out->keyLow = key.keyLow;
    out->keyHigh = key.keyHigh;
    return 0;
}
