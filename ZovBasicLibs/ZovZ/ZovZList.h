// Intrusive circular doubly-linked lists with a sentinel, an element count and a cursor that
// makes ascending indexed access cost one step per call.
#pragma once
#include <new>
#include "FrameworkExceptions.h"
#include "ZovZSemaphoreX.h"
#include "ZovZTypes.h"

class ZovZListElement {
public:
    ZovZListElement() : next(this), prev(this) {}
    // Does not unlink: an element is unlinked before it is destroyed.
    virtual ~ZovZListElement() {}

    // Links this element (linked to itself) after node n.
    void LinkAfter(ZovZListElement* n) {
        n->next->prev = prev;
        prev->next = n->next;
        n->next = this;
        prev = n;
    }
    // Takes this element out of its ring and links it to itself again.
    void Unlink() {
        prev->next = next;
        next->prev = prev;
        next = prev = this;
    }

    ZovZListElement* next;
    ZovZListElement* prev;
};

class ZovZList {
public:
    ZovZList();
    virtual ~ZovZList();
    ZovZList(const ZovZList&) = delete;
    ZovZList& operator=(const ZovZList&) = delete;

    // Unlinks and deletes every element, head first.
    void RemoveAll();
    // The element at the index, NULL outside 0 to count - 1; moves the cursor.
    ZovZListElement* GetAt(int index);

    ZovZListElement* GetHead() { return count > 0 ? sentinel.next : nullptr; }
    ZovZListElement* GetTail() { return count > 0 ? sentinel.prev : nullptr; }
    int GetCount() const { return count; }

    INT32S count;
    ZovZListElement sentinel;
    ZovZSemaphoreX lock;
    INT32S cursorIndex;
    ZovZListElement* cursorElem;
    bool ownsElements;
};

template <class T>
class ZovZListElementTemplateBase : public ZovZListElement {
public:
    explicit ZovZListElementTemplateBase(const T& v) : value(v) {}
    T value;
};

template <class T>
class ZovZListElementTemplate : public ZovZListElementTemplateBase<T> {
public:
    explicit ZovZListElementTemplate(const T& v) : ZovZListElementTemplateBase<T>(v) {}
    ~ZovZListElementTemplate() override {}
};

template <class T, class E>
class ZovZListTemplateBase : public ZovZList {
public:
    // A typed list always owns its elements.
    ~ZovZListTemplateBase() override { RemoveAll(); }
};

template <class T>
class ZovZListTemplate : public ZovZListTemplateBase<T, ZovZListElementTemplate<T>> {
    typedef ZovZListElementTemplate<T> Elem;

public:
    // Appends a copy of the value; throws the framework's memory exception when it cannot allocate.
    void AddTail(const T& value) {
        Elem* e = new (std::nothrow) Elem(value);
        if (e == nullptr)
            AfxThrowMemoryException();
        e->LinkAfter(this->sentinel.prev);
        ++this->count;
    }

    // The value at the index, NULL outside 0 to count - 1. Ascending loops take one step per call.
    T* GetAt(int index) {
        {
            ZovZSemaphoreXLock guard(&this->lock, __LINE__, __FILE__, true);
            if (this->cursorIndex >= 0) {
                if (index >= this->count)
                    return nullptr;
                if (index == this->cursorIndex + 1) {
                    this->cursorIndex = index;
                    this->cursorElem = this->cursorElem->next;
                    return &static_cast<Elem*>(this->cursorElem)->value;
                }
                if (index == this->cursorIndex)
                    return &static_cast<Elem*>(this->cursorElem)->value;
            }
        }
        ZovZListElement* e = ZovZList::GetAt(index);
        return e ? &static_cast<Elem*>(e)->value : nullptr;
    }
};

// A list that links objects of an element class T itself.
template <class T>
class ZovZListPtr : public ZovZList {};
