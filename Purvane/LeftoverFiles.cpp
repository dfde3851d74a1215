#include "LeftoverFiles.h"
#include <windows.h>
#include <string>
#include "CFileFind.h"
#include "CStringArray.h"
#include "RegistryKey.h"
#include "ZovYVerifiedDelete.h"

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

std::wstring Upper(const wchar_t* text) {
    std::wstring s(text ? text : L"");
    if (!s.empty())
        ::CharUpperBuffW(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

// Deletes the files of the folder (by its final path) that match the pattern by their long names,
// read-only ones included. Names are collected first, so the deletions never disturb the search.
// Each is deleted through the verified deletion: a name that climbs out of the folder, a link, or
// an entry that no longer lies in this folder is refused and stays.
void DeleteMatches(const ZovYVerifiedFolder& folder, const wchar_t* pattern) {
    CStringArray names;
    {
        CFileFind finder;
        BOOL more = finder.FindFile(ZovYJoinFinalPath(folder.FinalPath(), pattern));
        while (more) {
            more = finder.FindNextFile();
            if (finder.IsDirectory())
                continue;  // a folder named like a pattern is not a leftover file
            if (!LongNameMatches(pattern, finder.GetFileName()))
                continue;  // found through its short name only
            names.Add(finder.GetFileName());
        }
    }
    for (int i = 0; i < names.GetSize(); ++i)
        ZovYDeleteEntry(folder, names[i], ZovYEntryKind::File);
}

// True when the folder (by its final path) holds anything besides "." and "..".
bool HoldsAnything(const CString& folderFinal) {
    CFileFind finder;
    BOOL more = finder.FindFile(ZovYJoinFinalPath(folderFinal, L"*.*"));
    while (more) {
        more = finder.FindNextFile();
        if (!finder.IsDots())
            return true;
    }
    return false;
}

// The table's deletions in a folder whose final path was taken and verified before: sub-folders are
// entered only when they are plain folders lying exactly there, and every deletion checks its own
// entry again, so a sub-folder swapped for a link meanwhile leads nothing elsewhere.
INT32U RemoveFilesInFolder(ZovYVerifiedFolder& folder, const LeftoverFileEntry* table) {
    INT32U kept = 0;
    for (const LeftoverFileEntry* entry = table; entry->name != nullptr; ++entry) {
        if (entry->subTable == nullptr) {
            DeleteMatches(folder, entry->name);
            continue;
        }
        ZovYVerifiedFolder sub;
        switch (ZovYVerifySubFolder(folder, entry->name, sub)) {
        case ZovYVerifyResult::Ok:
            kept += RemoveFilesInFolder(sub, entry->subTable);
            break;
        case ZovYVerifyResult::Missing:
        case ZovYVerifyResult::WrongKind:
            break;  // no such folder: nothing to delete there (a file of that name keeps this folder)
        default:
            // A junction or link may lead out of the product's folder: never entered. It stays,
            // and so does the folder that holds it.
            ++kept;
            break;
        }
    }
    if (kept != 0)
        return kept;
    if (HoldsAnything(folder.FinalPath()))
        return 1;
    ZovYDeleteVerifiedFolder(folder);
    return 0;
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
    ZovYVerifiedFolder verified;
    bool isLink = true;
    switch (ZovYOpenVerifiedFolder(folder, verified, &isLink)) {
    case ZovYVerifyResult::Ok:
        return isLink ? 1 : RemoveFilesInFolder(verified, table);  // a linked folder is never entered
    case ZovYVerifyResult::Missing:
    case ZovYVerifyResult::WrongKind:
        return 0;  // nothing there to delete
    default:
        return 1;
    }
}

int RemoveProductFiles() {
    RegistryKey key;
    if (!key.OpenLocalMachine(kProductKey))
        return 0;
    DWORD type = REG_NONE;
    CString folder;
    if (!key.ReadValue(L"DIRECTORY", kDirectoryBytes, type, folder) || type != REG_SZ)
        return 0;
    // It is verified and held once, here; a root, a relative or device path, a link or an empty
    // value never drives deletion.
    ZovYVerifiedFolder verified;
    switch (CheckProductFolder(folder, verified)) {
    case ProductFolderState::Usable:
        return RemoveFilesInFolder(verified, kLeftoverFileTable) == 0 ? 1 : 0;
    case ProductFolderState::Missing:
        return 1;  // nothing left to remove
    default:
        return 0;
    }
}
