#include "CFileFind.h"
#include <cstring>

CFileFind::CFileFind() : m_search(INVALID_HANDLE_VALUE), m_hasFound(false), m_hasNext(false) {
    std::memset(&m_found, 0, sizeof(m_found));
    std::memset(&m_next, 0, sizeof(m_next));
}

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
    if (m_search != INVALID_HANDLE_VALUE) {
        ::FindClose(m_search);
        m_search = INVALID_HANDLE_VALUE;
    }
    m_hasFound = false;
    m_hasNext = false;
    m_root.Empty();
}

BOOL CFileFind::FindFile(const wchar_t* name, DWORD) {
    Close();
    const CString pattern(name != nullptr && name[0] != L'\0' ? name : L"*.*");
    m_search = ::FindFirstFileW(pattern, &m_next);
    if (m_search == INVALID_HANDLE_VALUE)
        return FALSE;
    m_hasNext = true;

    // The root is the full path of the pattern without its last component.
    DWORD needed = ::GetFullPathNameW(pattern, 0, nullptr, nullptr);
    if (needed > 0) {
        CString full;
        DWORD written = ::GetFullPathNameW(pattern, needed, full.GetBuffer(static_cast<int>(needed)), nullptr);
        full.ReleaseBuffer(written < needed ? static_cast<int>(written) : 0);
        int cut = full.ReverseFind(L'\\');
        int slash = full.ReverseFind(L'/');
        if (slash > cut)
            cut = slash;
        m_root = cut >= 0 ? full.Left(cut) : CString();
    }
    return TRUE;
}

BOOL CFileFind::FindNextFile() {
    if (!m_hasNext)
        return FALSE;
    m_found = m_next;
    m_hasFound = true;
    if (::FindNextFileW(m_search, &m_next))
        return TRUE;
    m_hasNext = false;
    return FALSE;
}

CString CFileFind::GetFileName() const {
    if (!m_hasFound)
        return CString();
    return CString(m_found.cFileName, static_cast<int>(wcsnlen(m_found.cFileName, MAX_PATH)));
}

CString CFileFind::GetFilePath() const {
    if (!m_hasFound)
        return CString();
    return m_root + L'\\' + GetFileName();
}

BOOL CFileFind::IsDots() const {
    if (!m_hasFound || !IsDirectory())
        return FALSE;
    const wchar_t* n = m_found.cFileName;
    return (n[0] == L'.' && (n[1] == L'\0' || (n[1] == L'.' && n[2] == L'\0'))) ? TRUE : FALSE;
}

BOOL CFileFind::MatchesMask(DWORD mask) const {
    return (m_hasFound && (m_found.dwFileAttributes & mask) != 0) ? TRUE : FALSE;
}
