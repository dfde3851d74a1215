// The storage of a disk file, built on the buffered file. Its cache key identifies the file by
// its path (ASCII case ignored), modification time and size, fixed when the object is made. The
// file is opened through the file part (Open, Create, CreateOrOpen) before it is read or written.
#pragma once
#include "ZovZFile4html.h"
#include "ZovZStorage.h"

class ZovZStorageFile : public ZovZStorage, public ZovZFile4html {
public:
    explicit ZovZStorageFile(const ZovZString& path);
    ~ZovZStorageFile() override;

    // A storage for the path text, not opened: code page 65530 for a marked text, the library
    // default otherwise. Owned by the caller (normally handed to a container); NULL when it cannot
    // be made. This is what a path object calls to offer its file as a storage.
    static ZovZStorage* CreateFromPath(const char* path);

    long GetType() override;
    INT16S Seek(long offset, long origin) override;
    long GetPosition() override;
    // Only lengthens the file (a shorter size fails with ZOVZ_STORAGE_ERR_FAILED).
    INT16S SetSize(long newSize) override;
    // 0 when the size cannot be had.
    long GetSize() override;
    INT16S Write(const void* buffer, long* count) override;
    INT16S Read(void* buffer, long* count) override;
    INT16S GetName(ZovZString& out) override;
    INT16S GetCacheManKey(ZovZCacheManKey* out) override;

    // The storage status for a status of the file part.
    static INT16S MapFileStatus(INT16S fileStatus);

    INT32S filePosition;  // the file position as last known; -1 when the file could not tell it
    ZovZCacheManKey key;  // value 0: no key

private:
    void ComputeKey();
    void RereadPosition();
};
