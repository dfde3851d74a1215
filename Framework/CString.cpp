#include "CString.h"
#include <windows.h>
#include <algorithm>
#include <cwchar>

CStringW::CStringW(const wchar_t* text, int length) {
    if (text && length > 0)
        m_text.assign(text, static_cast<size_t>(length));
}

CStringW::CStringW(wchar_t ch, int repeat) {
    if (repeat > 0)
        m_text.assign(static_cast<size_t>(repeat), ch);
}

CStringW& CStringW::operator=(const wchar_t* text) {
    m_text = text ? text : L"";
    return *this;
}

CStringW CStringW::Left(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CStringW(m_text.c_str(), count);
}

CStringW CStringW::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CStringW(m_text.c_str() + (GetLength() - count), count);
}

CStringW CStringW::Mid(int first) const { return Mid(first, GetLength()); }

CStringW CStringW::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CStringW(m_text.c_str() + first, count);
}

int CStringW::Find(const wchar_t* sub, int start) const {
    if (!sub || start < 0 || start > GetLength())
        return -1;
    size_t at = m_text.find(sub, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CStringW::Find(wchar_t ch, int start) const {
    if (start < 0 || start >= GetLength())
        return -1;
    size_t at = m_text.find(ch, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CStringW::ReverseFind(wchar_t ch) const {
    size_t at = m_text.rfind(ch);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CStringW::Compare(const wchar_t* other) const { return m_text.compare(other ? other : L""); }

int CStringW::CompareNoCase(const wchar_t* other) const {
    return ::lstrcmpiW(m_text.c_str(), other ? other : L"");
}

wchar_t* CStringW::GetBuffer(int minLength) {
    size_t room = std::max(static_cast<size_t>(std::max(minLength, 0)), m_text.size());
    m_text.resize(room + 1, L'\0');  // the extra unit keeps a terminator inside the room
    return &m_text[0];
}

void CStringW::ReleaseBuffer(int newLength) {
    size_t room = m_text.empty() ? 0 : m_text.size() - 1;
    size_t length;
    if (newLength < 0)
        length = wcsnlen(m_text.c_str(), room);
    else
        length = std::min(static_cast<size_t>(newLength), room);
    m_text.resize(length);
}

CStringW operator+(const CStringW& a, const CStringW& b) { CStringW r(a); r += b; return r; }
CStringW operator+(const CStringW& a, const wchar_t* b) { CStringW r(a); r += b; return r; }
CStringW operator+(const wchar_t* a, const CStringW& b) { CStringW r(a); r += b; return r; }
CStringW operator+(const CStringW& a, wchar_t b) { CStringW r(a); r += b; return r; }
bool operator==(const CStringW& a, const CStringW& b) { return a.str() == b.str(); }
bool operator==(const CStringW& a, const wchar_t* b) { return a.Compare(b) == 0; }
bool operator==(const wchar_t* a, const CStringW& b) { return b.Compare(a) == 0; }
bool operator!=(const CStringW& a, const CStringW& b) { return !(a == b); }
bool operator!=(const CStringW& a, const wchar_t* b) { return !(a == b); }
bool operator<(const CStringW& a, const CStringW& b) { return a.str() < b.str(); }
