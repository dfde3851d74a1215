#include "LeftoverFiles.h"
#include <windows.h>
#include <string>
#include "CFileFind.h"
#include "CStringArray.h"
#include "RegistryKey.h"

const wchar_t kProductKey[] = L"SOFTWARE\\ZOV\\QUORIVAN Korvessa Pro 5 Beta";

namespace {
const LeftoverFileEntry kColorModeData[] = {{L"*.q3d", nullptr}, {nullptr, nullptr}};
const LeftoverFileEntry kDefaultDevelopPresets[] = {{L"*.qvq", nullptr}, {nullptr, nullptr}};
const LeftoverFileEntry kDefaultPresets[] = {{L"*.qtf", nullptr}, {L"Index.ini", nullptr}, {nullptr, nullptr}};
const LeftoverFileEntry kDefaultPrintPresets[] = {{L"*.qvq", nullptr}, {nullptr, nullptr}};
const LeftoverFileEntry kIccProfiles[] = {{L"*.icc", nullptr}, {nullptr, nullptr}};
const LeftoverFileEntry kManual[] = {{L"*.html", nullptr}, {L"*.pdf", nullptr}, {nullptr, nullptr}};
const LeftoverFileEntry kRes[] = {
    {L"*.bmp", nullptr}, {L"*.zlf", nullptr}, {L"*.zmf", nullptr}, {L"*.txt", nullptr}, {nullptr, nullptr}};

const DWORD kDirectoryBytes = 1040;  // 520 characters

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Index just past a non-empty run of characters up to the next separator, -1 when the run is empty.
int SkipComponent(const CString& text, int at) {
    int end = at;
    while (end < text.GetLength() && !IsSeparator(text.GetAt(end)))
        ++end;
    return end > at ? end : -1;
}

// Length of the root of an absolute path ("X:\" or "\\server\share\"), 0 when it has none.
int AbsoluteRootLength(const CString& path) {
    const int n = path.GetLength();
    if (n >= 3 && path.GetAt(1) == L':' && IsSeparator(path.GetAt(2))) {
        const wchar_t d = path.GetAt(0);
        return ((d >= L'A' && d <= L'Z') || (d >= L'a' && d <= L'z')) ? 3 : 0;
    }
    if (n >= 2 && IsSeparator(path.GetAt(0)) && IsSeparator(path.GetAt(1))) {
        int at = SkipComponent(path, 2);  // server
        if (at < 0 || at >= n)
            return 0;
        at = SkipComponent(path, at + 1);  // share
        if (at < 0 || at >= n)
            return 0;
        return at + 1;
    }
    return 0;
}

// True when something other than separators follows the root.
bool NamesBelowRoot(const CString& path) {
    const int root = AbsoluteRootLength(path);
    if (root == 0)
        return false;
    for (int i = root; i < path.GetLength(); ++i) {
        if (!IsSeparator(path.GetAt(i)))
            return true;
    }
    return false;
}

std::wstring Upper(const wchar_t* text) {
    std::wstring s(text ? text : L"");
    if (!s.empty())
        ::CharUpperBuffW(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

// Deletes the files that match `path` (a name or pattern in one folder) by their long names,
// read-only ones included. Matches are collected first, so the deletions never disturb the search.
void DeleteMatches(const CString& path, const wchar_t* pattern) {
    CStringArray matches;
    {
        CFileFind finder;
        BOOL more = finder.FindFile(path);
        while (more) {
            more = finder.FindNextFile();
            if (finder.IsDirectory())
                continue;  // a folder named like a pattern is not a leftover file
            if (!LongNameMatches(pattern, finder.GetFileName()))
                continue;  // found through its short name only
            matches.Add(finder.GetFilePath());
        }
    }
    for (int i = 0; i < matches.GetSize(); ++i) {
        const CString& file = matches[i];
        const DWORD attributes = ::GetFileAttributesW(file);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
            ::SetFileAttributesW(file, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        ::DeleteFileW(file);
    }
}

// True when the folder (given with its trailing backslash) holds anything besides "." and "..".
bool HoldsAnything(const CString& base) {
    CFileFind finder;
    BOOL more = finder.FindFile(base + L"*.*");
    while (more) {
        more = finder.FindNextFile();
        if (!finder.IsDots())
            return true;
    }
    return false;
}
}  // namespace

const LeftoverFileEntry kLeftoverFileTable[] = {
    {L"KorvessaDefault.qvd", nullptr},
    {L"KorvessaDefault.qvx", nullptr},
    {L"Korvessa.chm", nullptr},
    {L"KorvessaColor.dat", nullptr},
    {L"ReleaseNotes.html", nullptr},
    {L"Korvessa.exe", nullptr},
    {L"KorvessaLauncher.exe", nullptr},
    {L"KorvessaUpdater.exe", nullptr},
    {L"KorvessaReport.exe", nullptr},
    {L"KorvessaCore.dll", nullptr},
    {L"KorvessaImage.dll", nullptr},
    {L"KorvessaColor.dll", nullptr},
    {L"KorvessaCodec.dll", nullptr},
    {L"KorvessaUi.dll", nullptr},
    {L"Korvessa.ini", nullptr},
    {L"KorvessaUser.ini", nullptr},
    {L"colormodedata", kColorModeData},
    {L"defaultdeveloppresets", kDefaultDevelopPresets},
    {L"defaultpresets", kDefaultPresets},
    {L"defaultprintpresets", kDefaultPrintPresets},
    {L"iccprofiles", kIccProfiles},
    {L"manual", kManual},
    {L"res", kRes},
    {nullptr, nullptr},
};

bool IsUsableProductFolder(const CString& folder) {
    if (!NamesBelowRoot(folder))
        return false;
    // "C:\x\.." is the root again: judge the folder that the path really names.
    const DWORD needed = ::GetFullPathNameW(folder, 0, nullptr, nullptr);
    if (needed == 0)
        return false;
    CString full;
    const DWORD written = ::GetFullPathNameW(folder, needed, full.GetBuffer(static_cast<int>(needed)), nullptr);
    full.ReleaseBuffer(written > 0 && written < needed ? static_cast<int>(written) : 0);
    return NamesBelowRoot(full);
}

bool LongNameMatches(const wchar_t* pattern, const wchar_t* name) {
    const std::wstring p = Upper(pattern);
    const std::wstring n = Upper(name);
    size_t pi = 0, ni = 0;
    size_t starP = std::wstring::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == L'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == L'*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::wstring::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == L'*')
        ++pi;
    return pi == p.size();
}

INT32U RemoveFilesByTable(const wchar_t* folder, const LeftoverFileEntry* table) {
    const CString base = CString(folder) + L'\\';
    INT32U kept = 0;
    for (const LeftoverFileEntry* entry = table; entry->name != nullptr; ++entry) {
        const CString path = base + entry->name;
        if (entry->subTable == nullptr) {
            DeleteMatches(path, entry->name);
            continue;
        }
        const DWORD attributes = ::GetFileAttributesW(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            // A junction or link may lead out of the product's folder: never follow it. It stays,
            // and so does the folder that holds it.
            ++kept;
            continue;
        }
        kept += RemoveFilesByTable(path, entry->subTable);
    }
    if (kept != 0)
        return kept;
    if (HoldsAnything(base))
        return 1;
    ::RemoveDirectoryW(folder);
    return 0;
}

int RemoveProductFiles() {
    RegistryKey key;
    if (!key.OpenLocalMachine(kProductKey))
        return 0;
    DWORD type = REG_NONE;
    CString folder;
    if (!key.ReadValue(L"DIRECTORY", kDirectoryBytes, type, folder) || type != REG_SZ)
        return 0;
    if (!IsUsableProductFolder(folder))
        return 0;  // a root, a relative or an empty value must never drive deletion
    const INT32U result = RemoveFilesByTable(folder, kLeftoverFileTable);
    return result == 0 ? 1 : 0;
}
