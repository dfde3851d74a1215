// Helpers shared by the path tests: the process default path code page for the time of a test,
// and readable forms of narrow and wide texts.
#pragma once
#include <windows.h>
#include <string>
#include "CString.h"
#include "ZovYPathSpecBase.h"
#include "ZovZString.h"

// Sets the process default path code page and puts the previous one back when it goes.
class DefaultPathCodePage {
public:
    explicit DefaultPathCodePage(INT32U cp) : m_saved(ZovYPathSpecDefaultCodePage) { ZovYPathSpecDefaultCodePage = cp; }
    ~DefaultPathCodePage() { ZovYPathSpecDefaultCodePage = m_saved; }
    DefaultPathCodePage(const DefaultPathCodePage&) = delete;
    DefaultPathCodePage& operator=(const DefaultPathCodePage&) = delete;

private:
    INT32U m_saved;
};

inline std::string Text(const ZovZString& s) { return s.GetString(); }

// UTF-16 to UTF-8 bytes, for building expected texts.
inline std::string Utf8(const std::wstring& w) {
    if (w.empty())
        return std::string();
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

inline std::wstring Wide(const CStringW& s) { return s.str(); }
