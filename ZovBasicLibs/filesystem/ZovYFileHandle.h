// A file or folder handle with one owner, closed when the owner goes.
#pragma once
#include <windows.h>

class ZovYFileHandle {
public:
    ZovYFileHandle() = default;
    explicit ZovYFileHandle(HANDLE handle) : m_handle(handle) {}
    ~ZovYFileHandle() { Close(); }
    ZovYFileHandle(const ZovYFileHandle&) = delete;
    ZovYFileHandle& operator=(const ZovYFileHandle&) = delete;
    ZovYFileHandle(ZovYFileHandle&& other) noexcept : m_handle(other.Release()) {}
    ZovYFileHandle& operator=(ZovYFileHandle&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Get() const { return m_handle; }
    void Close() { Reset(INVALID_HANDLE_VALUE); }
    // Gives the handle up to a new owner.
    HANDLE Release() {
        HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }
    // Closes the handle held and takes `handle` in its place.
    void Reset(HANDLE handle) {
        if (IsOpen())
            ::CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};
