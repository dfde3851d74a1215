#include "ZovZList.h"

ZovZList::ZovZList() : count(0), cursorIndex(-1), cursorElem(nullptr), ownsElements(false) {}

ZovZList::~ZovZList() {
    if (ownsElements)
        RemoveAll();
}

void ZovZList::RemoveAll() {
    for (int n = count; n > 0; --n) {
        if (count <= 0)
            break;
        ZovZListElement* head = sentinel.next;
        head->Unlink();
        --count;
        if (cursorIndex > 0)
            --cursorIndex;  // the cached element keeps its place, one index lower
        else
            cursorIndex = -1;
        delete head;
    }
}

ZovZListElement* ZovZList::GetAt(int index) {
    if (index < 0 || count <= index)
        return nullptr;
    ZovZSemaphoreXLock guard(&lock, __LINE__, __FILE__, true);
    const int half = count / 2;
    ZovZListElement* e;
    if (cursorIndex < 0) {
        e = &sentinel;
        if (index < half) {
            for (int i = 0; i <= index; ++i) e = e->next;
        } else {
            for (int i = 0; i < count - index; ++i) e = e->prev;
        }
    } else {
        if (index == cursorIndex)
            return cursorElem;
        bool fromHead = index < half;
        int distance = fromHead ? index : count - 1 - index;
        e = fromHead ? sentinel.next : sentinel.prev;
        if (distance == 0)
            return e;
        if (cursorIndex < index && index - cursorIndex < distance) {
            e = cursorElem;
            for (int i = cursorIndex; i < index; ++i) e = e->next;
        } else if (cursorIndex > index && cursorIndex - index < distance) {
            e = cursorElem;
            for (int i = cursorIndex; i > index; --i) e = e->prev;
        } else if (fromHead) {
            for (int i = 0; i < distance; ++i) e = e->next;
        } else {
            for (int i = 0; i < distance; ++i) e = e->prev;
        }
    }
    cursorIndex = index;
    cursorElem = e;
    return e;
}
