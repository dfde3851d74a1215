// The library's simple single owner: deletes the object it holds when reset or destroyed.
#pragma once

template <class T>
class ZovZStDeleter {
public:
    ZovZStDeleter() : object(nullptr), owns(false) {}
    virtual ~ZovZStDeleter() { Delete(); }
    ZovZStDeleter(const ZovZStDeleter&) = delete;
    ZovZStDeleter& operator=(const ZovZStDeleter&) = delete;

    // Deletes the object held (when owned), then holds p, owned exactly when p is not NULL.
    // Resetting to the object already held changes nothing: deleting it and keeping it would
    // leave a dangling pointer to be deleted a second time.
    void Reset(T* p) {
        if (p == object)
            return;
        if (owns)
            delete object;
        object = p;
        owns = (p != nullptr);
    }
    void Delete() {
        if (!owns)
            return;
        delete object;
        object = nullptr;
        owns = false;
    }

    T* object;
    bool owns;
};
