#include "ZovYshBase.h"
#include "ZovZInterfaceRegistry.h"

ZovYshBase::~ZovYshBase() {
    if (m_interface != nullptr) {
        m_interface->Release();
        m_interface = nullptr;
    }
}

INT32U ZovYshBase::AddRef() {
    if (m_interface == nullptr)
        return 0;
    return m_interface->AddRef();
}

ZovYshBase* ZovYshBase::QueryInterface(REFIID iid) {
    if (m_interface == nullptr)
        return nullptr;
    IUnknown* queried = nullptr;
    if (m_interface->QueryInterface(iid, reinterpret_cast<void**>(&queried)) != S_OK || queried == nullptr)
        return nullptr;
    void* wrapper = ZovZInterfaceRegistry::CreateWrapper(&iid, queried);
    if (wrapper == nullptr) {
        queried->Release();
        return nullptr;
    }
    // Every registered factory of this library hands its wrapper out as the common base.
    return static_cast<ZovYshBase*>(wrapper);
}
