// A list kept in ascending order of a 64-bit key, found by binary search over indexed access. It
// is also a reference-counted object. T derives from ZovZListElement and carries its sort key in
// a member named `key`; the list links the T objects themselves.
#pragma once
#include "ZovZList.h"
#include "ZovZObjContainer.h"
#include "ZovZTypes.h"

// Status of an insertion whose neighbour could not be found.
const INT16S kZovZListSortedInsertFailed = -10202;

template <class L, class T, class K>
class ZovZListSorted : public ZovZObjContents, public L {
public:
    ZovZListSorted() {}
    // The list part first (deleting the elements when it owns them), then the object part.
    ~ZovZListSorted() override {}

    // The element at the index; NULL outside 0 to count - 1. Ascending reads take one step each.
    T* GetAt(int index) {
        {
            ZovZSemaphoreXLock guard(&this->lock, __LINE__, __FILE__, true);
            if (this->cursorIndex >= 0) {
                if (index >= this->count)
                    return nullptr;
                if (index == this->cursorIndex + 1) {
                    this->cursorIndex = index;
                    this->cursorElem = this->cursorElem->next;
                    return static_cast<T*>(this->cursorElem);
                }
                if (index == this->cursorIndex)
                    return static_cast<T*>(this->cursorElem);
            }
        }
        return static_cast<T*>(L::GetAt(index));
    }

    // The smallest index among the first `count` elements whose key is not below *key; `count`
    // when there is none. A count beyond the list's own is taken as the list's count, so that no
    // missing element is ever read.
    int FindInsertPos(int count, const K* key) {
        if (count > this->count)
            count = this->count;
        if (count < 1)
            return 0;
        if (*key <= GetAt(0)->key)
            return 0;
        const int last = count - 1;
        if (GetAt(last)->key < *key)
            return count;
        if (last <= 1)
            return 1;
        int lo = 1;
        int hi = last;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (GetAt(mid)->key >= *key)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

    // Links the element before the first one whose key is not below its own: 0, or
    // kZovZListSortedInsertFailed when the element before that position cannot be found. The
    // linking takes no lock: the list's user serialises insertions.
    INT16S Insert(T* element) {
        const int pos = FindInsertPos(this->count, &element->key);
        if (pos == 0) {
            element->LinkAfter(&this->sentinel);
        } else {
            ZovZListElement* before = GetAt(pos - 1);
            if (before == nullptr)
                return kZovZListSortedInsertFailed;
            element->LinkAfter(before);
        }
        ++this->count;
        if (pos <= this->cursorIndex)
            ++this->cursorIndex;  // the cached element moved one place up
        return 0;
    }
};
