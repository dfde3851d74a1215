// The framework's wide string, as far as the program uses it.
#pragma once
#include <cstddef>
#include <string>

class CStringW {
public:
    CStringW() = default;
    CStringW(const wchar_t* text) : m_text(text ? text : L"") {}  // NULL gives an empty string
    CStringW(const wchar_t* text, int length);
    CStringW(wchar_t ch, int repeat = 1);
    CStringW(const CStringW&) = default;
    CStringW(CStringW&&) noexcept = default;
    CStringW& operator=(const CStringW&) = default;
    CStringW& operator=(CStringW&&) noexcept = default;
    CStringW& operator=(const wchar_t* text);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    const wchar_t* GetString() const { return m_text.c_str(); }
    operator const wchar_t*() const { return m_text.c_str(); }
    wchar_t GetAt(int index) const { return m_text.at(static_cast<size_t>(index)); }

    // Sub-strings; counts and starts outside the text are clipped to it.
    CStringW Left(int count) const;
    CStringW Right(int count) const;
    CStringW Mid(int first) const;
    CStringW Mid(int first, int count) const;

    // Index of the first occurrence at or after `start`, -1 when there is none.
    int Find(const wchar_t* sub, int start = 0) const;
    int Find(wchar_t ch, int start = 0) const;
    int ReverseFind(wchar_t ch) const;

    int Compare(const wchar_t* other) const;          // exact
    int CompareNoCase(const wchar_t* other) const;    // ignoring case

    CStringW& operator+=(const CStringW& other) { m_text += other.m_text; return *this; }
    CStringW& operator+=(const wchar_t* text) { if (text) m_text += text; return *this; }
    CStringW& operator+=(wchar_t ch) { m_text += ch; return *this; }

    // Room for at least `minLength` characters plus a terminator; ReleaseBuffer(-1) takes the length
    // from the first NUL, and never reads past the room given.
    wchar_t* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);

    const std::wstring& str() const { return m_text; }

private:
    std::wstring m_text;
};

typedef CStringW CString;

CStringW operator+(const CStringW& a, const CStringW& b);
CStringW operator+(const CStringW& a, const wchar_t* b);
CStringW operator+(const wchar_t* a, const CStringW& b);
CStringW operator+(const CStringW& a, wchar_t b);
bool operator==(const CStringW& a, const CStringW& b);
bool operator==(const CStringW& a, const wchar_t* b);
bool operator==(const wchar_t* a, const CStringW& b);
bool operator!=(const CStringW& a, const CStringW& b);
bool operator!=(const CStringW& a, const wchar_t* b);
bool operator<(const CStringW& a, const CStringW& b);
