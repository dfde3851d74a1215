// The framework's semaphore: owns one kernel semaphore handle.
#pragma once
#include <windows.h>

class CSemaphore {
public:
    // Throws CResourceException* when the kernel object cannot be created.
    CSemaphore(LONG initialCount = 1, LONG maxCount = 1, LPCWSTR name = nullptr,
               LPSECURITY_ATTRIBUTES attributes = nullptr);
    ~CSemaphore();
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    // Waits at most `timeout` ms; TRUE when the semaphore was obtained.
    BOOL Lock(DWORD timeout = INFINITE);
    // Releases one count; a semaphore already at its maximum stays there (FALSE).
    BOOL Unlock();
    BOOL Unlock(LONG count, LONG* previousCount);

    HANDLE m_hObject;
};
