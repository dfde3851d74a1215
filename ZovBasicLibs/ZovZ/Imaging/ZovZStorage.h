// The library's abstract byte stream: a position, a size, counted block transfers, copying from
// another storage, a name and a cache key. Reference-counted: storages are handed around in
// containers and deleted with their last reference. No lock of its own: one thread at a time.
#pragma once
#include "ZovZCacheManKey.h"
#include "ZovZObjContainer.h"
#include "ZovZString.h"
#include "ZovZTypes.h"

// Statuses of the storages.
enum : INT16S {
    ZOVZ_STORAGE_ERR_FAILED = -10001,       // a failure without a code of its own
    ZOVZ_STORAGE_ERR_UNSUPPORTED = -10006,  // the storage does not support the operation
    ZOVZ_STORAGE_ERR_WRITE = -10601,        // fewer bytes written than asked
    ZOVZ_STORAGE_ERR_SEEK = -10604,         // the file could not be positioned
    ZOVZ_STORAGE_ERR_SHORT_READ = -10605,   // fewer bytes read than asked
    // -10602, -10603 and -10606 stand for file statuses -10516, -10521 and -10511, which the
    // buffered file does not produce.
};

// Capability bits: what CopyFrom needs from each side.
enum : unsigned long {
    ZOVZ_STORAGE_CAN_READ = 0x01,
    ZOVZ_STORAGE_CAN_WRITE = 0x02,
    ZOVZ_STORAGE_CAN_POSITION = 0x20,
    ZOVZ_STORAGE_CAN_RESIZE = 0x40,
    ZOVZ_STORAGE_CAN_SIZE = 0x80,
};

// Seek origins of the storages.
enum : long { ZOVZ_STORAGE_BEGIN = 1, ZOVZ_STORAGE_END = 2, ZOVZ_STORAGE_CURRENT = 3 };

class ZovZStorage : public ZovZObjContents {
public:
    ZovZStorage() : position(0), size(0) {}
    ~ZovZStorage() override;

    virtual long GetType();
    // From the end, a positive offset counts back; the target is held within 0..GetSize().
    virtual INT16S Seek(long offset, long origin);
    virtual long GetPosition();
    virtual INT16S SetSize(long newSize);
    virtual long GetSize();
    virtual INT16S Write(const void* buffer, long* count);
    virtual INT16S Read(void* buffer, long* count);
    virtual INT16S Reserved1();
    // Copies the whole source in blocks of chunk bytes (the whole size when chunk < 1). 1 when a
    // side lacks a capability or the buffer cannot be had; a failed read that delivered nothing
    // it can vouch for ends the copy with its status and writes nothing more.
    virtual INT16S CopyFrom(ZovZStorage* source, long chunk);
    virtual unsigned long GetCapabilities();
    virtual INT16S GetName(ZovZString& out);
    virtual INT16S Reserved2(unsigned long* out);
    virtual INT16S GetCacheManKey(ZovZCacheManKey* out);
    virtual INT16S Reserved3();
    virtual INT16S Reserved4();
    virtual INT16S Reserved5();
    virtual INT16S Reserved6(ZovZObjContainer container);
    virtual INT16S Reserved7();

    INT32S position;
    INT32S size;
};
