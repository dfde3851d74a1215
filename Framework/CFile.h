// The framework's file statics: the status of a file or folder by path, and renaming.
#pragma once
#include <windows.h>
#include "CString.h"
#include "FrameworkExceptions.h"

struct CFileStatus {
    // Seconds since 1 January 1970 (UTC); 0 when the file system keeps no such time.
    __time64_t m_ctime;
    __time64_t m_mtime;
    __time64_t m_atime;
    ULONGLONG m_size;
    BYTE m_attribute;  // the low byte of the file attributes
};

class CFile {
public:
    // The status of the file or folder at path; FALSE (status zeroed) when it cannot be read.
    static BOOL GetStatus(const wchar_t* path, CFileStatus& status);
    // Renames (moves) oldName to newName; an existing newName is not replaced. Throws a
    // CFileException (released by the catcher with Delete) when the system refuses.
    static void Rename(const wchar_t* oldName, const wchar_t* newName);
};
