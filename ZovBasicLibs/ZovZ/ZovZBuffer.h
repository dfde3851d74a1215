// Owned arrays of plain data (and of text objects). ZovZBuffer<T> holds a heap array with its
// element count and an ownership flag; ZovZBufferAligned<T, N> keeps arrays of up to N bytes inside
// the object and puts larger ones in aligned heap blocks. Every heap block is accounted in the
// process-wide buffer-memory counter while the buffer holds it.
//
// Buffers have no lock: an owner that shares one between threads guards it with its own lock.
#pragma once
#include <malloc.h>
#include <algorithm>
#include <type_traits>
#include "FrameworkExceptions.h"
#include "ZovZTypes.h"

// 2-D vector record; the library only allocates, counts and frees arrays of it.
struct _ZOVZVECTOR2 {
    float x;
    float y;
};

// How often New retries a failed allocation, for every buffer built from now on. Nothing changes it.
extern INT32S g_zovzBufferDefaultRetries;

// Sleeps ms milliseconds; always 0.
INT16S ZovZSleep(INT32U ms);

// Aligned heap block of `bytes` bytes whose byte at `offset` is aligned to `alignment`; the block is
// also stored through heapBlock. NULL when it cannot be had. Byte counts are 64-bit: an element
// count times an element size never wraps into a small block.
template <class T>
T* ZovZAlignedAlloc(T** heapBlock, INT64U bytes, INT32U alignment, INT32U offset) {
    T* p = static_cast<T*>(::_aligned_offset_malloc(static_cast<size_t>(bytes), alignment, offset));
    *heapBlock = p;
    return p;
}
void ZovZAlignedFree(void* block);

class ZovZBufferBase {
public:
    // Called by New after an allocation that was retried or that failed. Does nothing.
    void OnNewRetry(INT32S retriesMade, INT64U bytes, bool failed);

protected:
    // The buffer-memory counter: amounts are added just before an allocation and taken back when it
    // fails, when the block is freed, or when it is handed to a caller.
    static void AccountAdd(INT64U bytes);
    static void AccountSub(INT64U bytes);
};

template <class T>
class ZovZBuffer : public ZovZBufferBase {
public:
    ZovZBuffer() : data(nullptr), count(0), owns(true), link(nullptr), retries(g_zovzBufferDefaultRetries), used(-1) {}
    ZovZBuffer(const ZovZBuffer&) = delete;

    // Releases the storage: 0, or -1 when there was none. Storage that the buffer does not own (an
    // array handed away by Detach) is let go without being freed or accounted again. Leaves `owns`
    // as it is.
    virtual INT16S DeleteFunc();
    // Replaces the storage by room for n elements (the old storage is freed when owned). NULL when n,
    // taken as a signed number, is below 1 or the allocation failed; the buffer is then empty.
    virtual T* New(INT32U n, bool ownsStorage);
    virtual ~ZovZBuffer() {
        if (owns)
            ZovZBuffer<T>::DeleteFunc();
    }
    // Hands the array to the caller, who frees it with delete[]; the buffer still shows it but never
    // frees it. NULL when the buffer does not own its storage.
    virtual T* Detach();

    // Copies the source's elements into new storage of this buffer, which owns that storage.
    ZovZBuffer& operator=(const ZovZBuffer& other);

    static INT64U ElementBytes(INT32U n) { return static_cast<INT64U>(n) * sizeof(T); }

    T* data;
    INT32U count;
    bool owns;
    T** link;
    INT32S retries;
    INT32S used;

protected:
    // The part of the copy assignment that does not depend on the storage kind.
    void CopyFrom(const ZovZBuffer& other);
};

template <class T, INT32U N>
class ZovZBufferAligned : public ZovZBuffer<T> {
    static_assert(std::is_trivially_copyable<T>::value, "inline storage holds plain data only");

public:
    ZovZBufferAligned() : heapBlock(nullptr) { GetDefaultAlignment(&alignment, &alignOffset); }
    ZovZBufferAligned(const ZovZBufferAligned&) = delete;
    ~ZovZBufferAligned() override {
        // A buffer that does not own its storage never frees it.
        if (this->owns)
            ZovZBufferAligned::DeleteFunc();
    }

    INT16S DeleteFunc() override;
    T* New(INT32U n, bool ownsStorage) override;
    // The inline storage (or NULL when empty); NULL when the storage is an aligned heap block or is
    // not owned.
    T* Detach() override;

    ZovZBufferAligned& operator=(const ZovZBufferAligned& other) {
        if (this != &other) {
            this->CopyFrom(other);
            alignment = other.alignment;
            alignOffset = other.alignOffset;
        }
        return *this;
    }

    // Exchanges the storage (and its alignment) of two buffers, moving inline contents across, so that
    // a grown copy can replace the storage without a second copy and without losing the old storage
    // when the new one cannot be had.
    void SwapStorage(ZovZBufferAligned& other);

    static void GetDefaultAlignment(INT32U* align, INT32U* offset) {
        *align = 0;
        *offset = 0;
    }
    T* InlineData() { return reinterpret_cast<T*>(inlineStorage); }
    bool IsInline() const { return this->data == reinterpret_cast<const T*>(inlineStorage); }

    T* heapBlock;
    INT32U alignment;  // 0 = not chosen yet; 0 or 1 = no alignment needed
    INT32U alignOffset;
    alignas(T) unsigned char inlineStorage[N];
};

class ZovZBufferINT8U : public ZovZBufferAligned<unsigned char, 128> {
public:
    ZovZBufferINT8U() {}
    ZovZBufferINT8U(INT32U n, bool ownsStorage) { New(n, ownsStorage); }
};

class ZovZBufferINT16U : public ZovZBufferAligned<unsigned short, 128> {
public:
    ZovZBufferINT16U() {}
    ZovZBufferINT16U(INT32U n, bool ownsStorage) { New(n, ownsStorage); }
};

class ZovZBufferZOVZVECTOR2 : public ZovZBufferAligned<_ZOVZVECTOR2, 128> {
public:
    ZovZBufferZOVZVECTOR2() {}
    ZovZBufferZOVZVECTOR2(INT32U n, bool ownsStorage) { New(n, ownsStorage); }
};

namespace ZovZBufferDetail {
// Array of n default-constructed elements, or NULL when the allocator or a constructor fails.
template <class T>
T* NewArray(INT32U n) {
    try {
        return new T[n];
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return nullptr;
}
// The silent assertion raised when an aligned buffer is asked to free storage it does not hold.
void ReportForeignStorage();
}  // namespace ZovZBufferDetail

template <class T>
INT16S ZovZBuffer<T>::DeleteFunc() {
    if (data == nullptr)
        return -1;
    // After Detach the array is the caller's: freeing it here would free it under the caller, and
    // its bytes already left the counter.
    if (owns) {
        delete[] data;
        AccountSub(ElementBytes(count));
    }
    data = nullptr;
    count = 0;
    if (link != nullptr)
        *link = nullptr;
    used = -1;
    return 0;
}

template <class T>
T* ZovZBuffer<T>::New(INT32U n, bool ownsStorage) {
    if (owns)
        DeleteFunc();
    if (static_cast<INT32S>(n) < 1) {
        data = nullptr;
        count = 0;
    } else {
        count = 0;
        data = nullptr;
        const INT64U bytes = ElementBytes(n);
        INT32S k = 0;
        for (;;) {
            AccountAdd(bytes);
            T* p = ZovZBufferDetail::NewArray<T>(n);
            if (p != nullptr) {
                data = p;
                count = n;
                break;
            }
            AccountSub(bytes);
            if (k >= retries)
                break;
            ZovZSleep(10 * static_cast<INT32U>(k + 1));
            ++k;
        }
        if (k > 0 || data == nullptr)
            OnNewRetry(k, bytes, data == nullptr);
    }
    owns = ownsStorage;
    used = -1;
    return data;
}

template <class T>
T* ZovZBuffer<T>::Detach() {
    if (!owns)
        return nullptr;
    owns = false;
    if (data != nullptr)
        AccountSub(ElementBytes(count));
    return data;
}

template <class T>
void ZovZBuffer<T>::CopyFrom(const ZovZBuffer& other) {
    const INT32U n = (other.used >= 0 && static_cast<INT32U>(other.used) <= other.count)
                         ? static_cast<INT32U>(other.used)
                         : other.count;
    used = -1;
    retries = g_zovzBufferDefaultRetries;
    // The new block is this buffer's own allocation, so it owns it even when its previous array had
    // been detached: otherwise nobody would ever free it.
    New(n, true);
    if (link != nullptr)
        *link = data;
    if (data != nullptr && other.data != nullptr && n > 0)
        std::copy(other.data, other.data + n, data);
}

template <class T>
ZovZBuffer<T>& ZovZBuffer<T>::operator=(const ZovZBuffer& other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

template <class T, INT32U N>
INT16S ZovZBufferAligned<T, N>::DeleteFunc() {
    if (this->data == nullptr)
        return -1;
    // A buffer frees only storage that it allocated and owns; storage it does not own is let go.
    if (this->owns) {
        if (heapBlock != nullptr) {
            ZovZAlignedFree(heapBlock);
            ZovZBufferBase::AccountSub(this->ElementBytes(this->count));
        } else if (!IsInline()) {
            // Storage that this buffer did not allocate: freeing it would use the wrong allocator.
            ZovZBufferDetail::ReportForeignStorage();
        }
    }
    this->data = nullptr;
    this->count = 0;
    if (this->link != nullptr)
        *this->link = nullptr;
    this->used = -1;
    heapBlock = nullptr;
    return 0;
}

template <class T, INT32U N>
T* ZovZBufferAligned<T, N>::New(INT32U n, bool ownsStorage) {
    if (this->owns)
        DeleteFunc();
    if (static_cast<INT32S>(n) < 1) {
        this->data = nullptr;
        this->count = 0;
        heapBlock = nullptr;
    } else {
        this->count = 0;
        this->data = nullptr;
        const INT64U bytes = this->ElementBytes(n);
        // The alignment, once chosen, stays for the life of the buffer.
        if (alignment == 0) {
            if (bytes >= 4096)
                alignment = 256;
            else if (bytes > N)
                alignment = 16;
        }
        if (alignment <= 1 && bytes <= N) {
            this->data = InlineData();
            this->count = n;
            heapBlock = nullptr;
        } else {
            INT32S k = 0;
            for (;;) {
                ZovZBufferBase::AccountAdd(bytes);
                if (ZovZAlignedAlloc(&heapBlock, bytes, alignment, alignOffset) != nullptr) {
                    this->data = heapBlock;
                    this->count = n;
                    break;
                }
                ZovZBufferBase::AccountSub(bytes);
                heapBlock = nullptr;
                if (k >= this->retries)
                    break;
                ZovZSleep(10 * static_cast<INT32U>(k + 1));
                ++k;
            }
            if (k > 0 || this->data == nullptr)
                this->OnNewRetry(k, bytes, this->data == nullptr);
        }
    }
    this->owns = ownsStorage;
    this->used = -1;
    return this->data;
}

template <class T, INT32U N>
T* ZovZBufferAligned<T, N>::Detach() {
    if (!this->owns || heapBlock != nullptr)
        return nullptr;
    this->owns = false;
    return this->data;
}

template <class T, INT32U N>
void ZovZBufferAligned<T, N>::SwapStorage(ZovZBufferAligned& other) {
    if (this == &other)
        return;
    const bool thisInline = IsInline();
    const bool otherInline = other.IsInline();
    unsigned char saved[N];
    if (thisInline)
        std::copy(inlineStorage, inlineStorage + N, saved);
    if (otherInline)
        std::copy(other.inlineStorage, other.inlineStorage + N, inlineStorage);
    if (thisInline)
        std::copy(saved, saved + N, other.inlineStorage);
    T* thisData = thisInline ? other.InlineData() : this->data;
    T* otherData = otherInline ? InlineData() : other.data;
    this->data = otherData;
    other.data = thisData;
    std::swap(this->count, other.count);
    std::swap(this->owns, other.owns);
    std::swap(this->used, other.used);
    std::swap(heapBlock, other.heapBlock);
    std::swap(alignment, other.alignment);
    std::swap(alignOffset, other.alignOffset);
    if (this->link != nullptr)
        *this->link = this->data;
    if (other.link != nullptr)
        *other.link = other.data;
}
