// The framework's file search: one search handle, owned by the object.
// FindFile starts a search; each FindNextFile makes the next match current. When FindNextFile
// returns FALSE the match it just made current is still valid (it was the last one), so a loop
// "while (more) { more = FindNextFile(); use the match; }" sees every match.
#pragma once
#include <windows.h>
#include "CString.h"

class CFileFind {
public:
    CFileFind();
    virtual ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Starts a search for `name` (a path that may hold * and ?; NULL searches "*.*" in the
    // current folder). TRUE when at least one match exists; no match is current yet.
    BOOL FindFile(const wchar_t* name = nullptr, DWORD unused = 0);
    // Makes the next match current; FALSE when that match was the last (it stays current) or
    // when there is none.
    BOOL FindNextFile();
    void Close();

    CString GetFileName() const;   // the current match's long name
    CString GetFilePath() const;   // the searched folder, a backslash and the name
    CString GetRoot() const { return m_root; }
    BOOL IsDots() const;           // "." or ".."
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL MatchesMask(DWORD mask) const;

private:
    HANDLE m_search;
    WIN32_FIND_DATAW m_found;      // the current match
    WIN32_FIND_DATAW m_next;       // the match that FindNextFile makes current
    bool m_hasFound;
    bool m_hasNext;
    CString m_root;                // full path of the searched folder, no trailing backslash
};
