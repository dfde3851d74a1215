// The shell wrappers' common base: owns exactly one reference to a COM interface, the one that the
// producing call returned (construction does not AddRef), and releases it when destroyed.
#pragma once
#include <windows.h>
#include <unknwn.h>
#include "ZovZTypes.h"

class ZovYshBase {
public:
    explicit ZovYshBase(IUnknown* p) : m_interface(p) {}
    virtual ~ZovYshBase();
    ZovYshBase(const ZovYshBase&) = delete;
    ZovYshBase& operator=(const ZovYshBase&) = delete;

    // The held interface's AddRef result; 0 for an empty wrapper.
    INT32U AddRef();
    // A new wrapper (owned by the caller) of the held object's iid interface, made by the factory
    // registered for iid; NULL when the wrapper is empty, the object refuses, or no factory is
    // registered (the queried reference is then released).
    ZovYshBase* QueryInterface(REFIID iid);
    // QueryInterface typed as the wrapper class T; NULL (and nothing held) when the registered
    // factory made something else.
    template <class T>
    T* QueryInterfaceAs(REFIID iid) {
        ZovYshBase* base = QueryInterface(iid);
        T* typed = dynamic_cast<T*>(base);
        if (typed == nullptr)
            delete base;
        return typed;
    }
    bool IsValid() const { return m_interface != nullptr; }

protected:
    IUnknown* m_interface;
};
