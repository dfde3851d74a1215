#include "CSemaphore.h"
#include "FrameworkExceptions.h"

CSemaphore::CSemaphore(LONG initialCount, LONG maxCount, LPCWSTR name, LPSECURITY_ATTRIBUTES attributes)
    : m_hObject(::CreateSemaphoreW(attributes, initialCount, maxCount, name)) {
    if (m_hObject == nullptr)
        AfxThrowResourceException();
}

CSemaphore::~CSemaphore() {
    if (m_hObject != nullptr)
        ::CloseHandle(m_hObject);
}

BOOL CSemaphore::Lock(DWORD timeout) {
    return ::WaitForSingleObject(m_hObject, timeout) == WAIT_OBJECT_0;
}

BOOL CSemaphore::Unlock() { return Unlock(1, nullptr); }

BOOL CSemaphore::Unlock(LONG count, LONG* previousCount) {
    return ::ReleaseSemaphore(m_hObject, count, previousCount);
}
