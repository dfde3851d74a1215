// The framework's exception objects. They are thrown by pointer and released with Delete().
#pragma once

class CException {
public:
    virtual ~CException() = default;
    void Delete() { delete this; }
};

// Thrown when the framework's allocator runs out of memory.
class CMemoryException : public CException {};

// Thrown when a kernel object (for instance a semaphore) cannot be created.
class CResourceException : public CException {};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowResourceException();

// Thrown by the file statics (CFile::Rename, ...) when the system call fails; m_lOsError holds the
// system's error code.
class CFileException : public CException {
public:
    explicit CFileException(long osError = 0) : m_lOsError(osError) {}
    long m_lOsError;
};

[[noreturn]] void AfxThrowFileException(long osError);
