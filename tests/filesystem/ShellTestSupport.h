// Support of the file-system library's tests: COM on the test thread, scratch folders in the
// prefix, and shortcuts made with the shell's own interfaces (not the library's wrappers).
#pragma once
#include <windows.h>
#include <shlobj.h>
#include <string>
#include "../support/TestFiles.h"

// A fresh folder below the prefix's temporary folder, deleted with its plain contents at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const wchar_t* tag = L"fs");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::wstring& Path() const { return m_path; }
    // path\name
    std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

// Writes a small file; true on success.
bool WriteTestFile(const std::wstring& path, const char* text = "x");
// Saves a shortcut at linkPath with IShellLinkW::SetPath(target) (or SetIDList when target is
// NULL and list is given) and IPersistFile::Save; true on success.
bool MakeShortcut(const std::wstring& linkPath, const wchar_t* target, PCIDLIST_ABSOLUTE list = nullptr);
// Target path of a shortcut through the raw interfaces; empty when it has none.
std::wstring RawShortcutTarget(const std::wstring& linkPath);
// The folder of the running test program, ending with '\'.
std::wstring TestProgramFolder();
// The path of a special folder (SHGetFolderPathW), empty when unknown.
std::wstring SpecialFolderPath(int csidl);
// Text as UTF-8 bytes.
std::string Utf8Of(const std::wstring& text);
