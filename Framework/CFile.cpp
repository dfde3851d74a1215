#include "CFile.h"
#include <cstring>

namespace {
// A file time (100 ns since 1601) as seconds since 1970; 0 for no time.
__time64_t ToUnixSeconds(const FILETIME& t) {
    const ULONGLONG ticks = (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    const ULONGLONG kEpochDifference = 116444736000000000ULL;  // 1601 to 1970 in 100 ns ticks
    if (ticks < kEpochDifference)
        return 0;
    return static_cast<__time64_t>((ticks - kEpochDifference) / 10000000ULL);
}
}  // namespace

BOOL CFile::GetStatus(const wchar_t* path, CFileStatus& status) {
    std::memset(&status, 0, sizeof status);
    if (path == nullptr || path[0] == L'\0')
        return FALSE;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return FALSE;
    status.m_ctime = ToUnixSeconds(data.ftCreationTime);
    status.m_mtime = ToUnixSeconds(data.ftLastWriteTime);
    status.m_atime = ToUnixSeconds(data.ftLastAccessTime);
    status.m_size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    status.m_attribute = static_cast<BYTE>(data.dwFileAttributes & 0xFF);
    return TRUE;
}

void CFile::Rename(const wchar_t* oldName, const wchar_t* newName) {
    if (oldName == nullptr || newName == nullptr || !::MoveFileW(oldName, newName))
        AfxThrowFileException(static_cast<long>(oldName == nullptr || newName == nullptr ? ERROR_INVALID_PARAMETER
                                                                                         : ::GetLastError()));
}
