#include "ZovYVerifiedDelete.h"
#include <shlwapi.h>
#include "ZovYFileHandle.h"
#include "ZovYWindowsPath.h"

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
const DWORD kLongestPath = 32768;  // characters, the longest path that Windows handles

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

ZovYVerifyResult OpenFailure() {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ZovYVerifyResult::Missing
                                                                          : ZovYVerifyResult::Failed;
}

bool ReadAttributes(HANDLE handle, DWORD& attributes) {
    FILE_ATTRIBUTE_TAG_INFO info = {};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info))
        return false;
    attributes = info.FileAttributes;
    return true;
}

// The full form of `path` without trailing separators except the one that ends a root such as "C:\".
bool FullPath(const wchar_t* path, CStringW& full) {
    if (!ZovYGetFullPathW(path, full))
        return false;
    while (full.GetLength() > 1 && IsSeparator(full.GetAt(full.GetLength() - 1))) {
        const CStringW shorter = full.Left(full.GetLength() - 1);
        const wchar_t* rest = ::PathSkipRootW(shorter);
        if (rest == nullptr || rest - shorter.GetString() > shorter.GetLength() - 1)
            break;  // the separator belongs to the root
        full = shorter;
    }
    return true;
}

// Splits a full path into its parent folder and its last component; false for a root.
bool SplitLast(const CStringW& full, CStringW& parent, CStringW& leaf) {
    const wchar_t* rest = ::PathSkipRootW(full);
    if (rest == nullptr || *rest == L'\0')
        return false;
    int cut = full.GetLength() - 1;
    while (cut >= 0 && !IsSeparator(full.GetAt(cut)))
        --cut;
    const int rootLength = static_cast<int>(rest - full.GetString());
    if (cut < rootLength - 1)
        return false;
    leaf = full.Mid(cut + 1);
    parent = full.Left(cut < rootLength ? rootLength : cut);  // "C:\x" -> "C:\", "C:\a\x" -> "C:\a"
    return !leaf.IsEmpty();
}

// Opens the entry `name` of the folder itself, never a link's target where the system allows it,
// and checks that it is what the caller means: no reparse point, the right kind, and its final path
// exactly the folder's plus its name.
ZovYVerifyResult OpenVerified(const CStringW& folderFinalPath, const wchar_t* name, ZovYEntryKind kind,
                              DWORD access, ZovYFileHandle& entry, DWORD& attributes, CStringW* finalPath) {
    if (!ZovYIsPlainEntryName(name))
        return ZovYVerifyResult::BadName;
    if (folderFinalPath.IsEmpty())
        return ZovYVerifyResult::Failed;
    const CStringW expected = ZovYJoinFinalPath(folderFinalPath, name);
    DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT;
    if (kind == ZovYEntryKind::Folder)
        flags |= FILE_FLAG_BACKUP_SEMANTICS;
    entry.Reset(::CreateFileW(expected, access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
    if (!entry.IsOpen())
        return OpenFailure();
    if (!ReadAttributes(entry.Get(), attributes))
        return ZovYVerifyResult::Failed;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return ZovYVerifyResult::ReparsePoint;
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder != (kind == ZovYEntryKind::Folder))
        return ZovYVerifyResult::WrongKind;
    CStringW actual;
    if (!ZovYGetFinalPath(entry.Get(), actual))
        return ZovYVerifyResult::Failed;
    if (!ZovYSameFinalPath(actual, expected))
        return ZovYVerifyResult::Elsewhere;
    if (finalPath != nullptr)
        *finalPath = actual;
    return ZovYVerifyResult::Ok;
}

bool SetAttributes(HANDLE handle, DWORD attributes) {
    FILE_BASIC_INFO info = {};  // zero times: left as they are
    info.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) != FALSE;
}

}  // namespace

bool ZovYIsPlainEntryName(const wchar_t* name) {
    if (name == nullptr || name[0] == L'\0')
        return false;
    if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0')))
        return false;
    for (const wchar_t* c = name; *c != L'\0'; ++c) {
        if (*c < 0x20 || wcschr(L"\\/:*?\"<>|", *c) != nullptr)
            return false;
    }
    return true;
}

CStringW ZovYJoinFinalPath(const CStringW& folderFinalPath, const wchar_t* name) {
    const int n = folderFinalPath.GetLength();
    if (n > 0 && IsSeparator(folderFinalPath.GetAt(n - 1)))
        return folderFinalPath + name;
    return folderFinalPath + L'\\' + name;
}

bool ZovYSameFinalPath(const wchar_t* a, const wchar_t* b) {
    return ::CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

bool ZovYGetFinalPath(HANDLE handle, CStringW& finalPath) {
    DWORD room = MAX_PATH;
    for (int attempt = 0; attempt < 3; ++attempt) {
        CStringW text;
        const DWORD written = ::GetFinalPathNameByHandleW(handle, text.GetBuffer(static_cast<int>(room)), room + 1,
                                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (written == 0 || written > kLongestPath + 8) {
            text.ReleaseBuffer(0);
            return false;
        }
        if (written <= room) {
            text.ReleaseBuffer(static_cast<int>(written));
            finalPath = text;
            return true;
        }
        text.ReleaseBuffer(0);
        room = written;  // the room needed, terminator included
    }
    return false;
}

ZovYVerifyResult ZovYGetFolderFinalPath(const wchar_t* folder, CStringW& finalPath, bool* isLink) {
    finalPath.Empty();
    if (isLink != nullptr)
        *isLink = false;
    CStringW full;
    if (folder == nullptr || folder[0] == L'\0' || !FullPath(folder, full))
        return ZovYVerifyResult::BadName;
    HANDLE handle = ::CreateFileW(full, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return OpenFailure();
    ZovYFileHandle opened(handle);
    DWORD attributes = 0;
    if (!ReadAttributes(opened.Get(), attributes))
        return ZovYVerifyResult::Failed;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return ZovYVerifyResult::WrongKind;
    CStringW taken;
    if (!ZovYGetFinalPath(opened.Get(), taken))
        return ZovYVerifyResult::Failed;
    if (isLink != nullptr) {
        CStringW parent, leaf;
        if (SplitLast(full, parent, leaf)) {
            // Its own entry, as the folder that holds it lists it (Wine shows a Unix link there).
            WIN32_FIND_DATAW found;
            HANDLE search = ::FindFirstFileExW(full, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
            if (search != INVALID_HANDLE_VALUE) {
                ::FindClose(search);
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                    *isLink = true;
                if (ZovYIsPlainEntryName(found.cFileName))
                    leaf = found.cFileName;  // its long name
            }
            // The entry itself, not what it leads to (Windows opens a junction as such).
            HANDLE own = ::CreateFileW(full, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (own != INVALID_HANDLE_VALUE) {
                ZovYFileHandle ownEntry(own);
                DWORD ownAttributes = 0;
                if (ReadAttributes(ownEntry.Get(), ownAttributes) && (ownAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                    *isLink = true;
            }
            // Whatever the attributes say: a folder that lies where its name says.
            CStringW parentFinal;
            if (ZovYGetFolderFinalPath(parent, parentFinal) != ZovYVerifyResult::Ok)
                return ZovYVerifyResult::Failed;
            if (!ZovYSameFinalPath(taken, ZovYJoinFinalPath(parentFinal, leaf)))
                *isLink = true;
        }
    }
    finalPath = taken;
    return ZovYVerifyResult::Ok;
}

ZovYVerifyResult ZovYVerifySubFolder(const CStringW& folderFinalPath, const wchar_t* name, CStringW& subFinalPath) {
    subFinalPath.Empty();
    ZovYFileHandle entry;
    DWORD attributes = 0;
    return OpenVerified(folderFinalPath, name, ZovYEntryKind::Folder, FILE_READ_ATTRIBUTES, entry, attributes,
                        &subFinalPath);
}

ZovYVerifyResult ZovYDeleteEntry(const CStringW& folderFinalPath, const wchar_t* name, ZovYEntryKind kind) {
    const bool isFile = kind == ZovYEntryKind::File;
    const DWORD access = DELETE | FILE_READ_ATTRIBUTES | (isFile ? FILE_WRITE_ATTRIBUTES : 0);
    ZovYFileHandle entry;
    DWORD attributes = 0;
    const ZovYVerifyResult verified = OpenVerified(folderFinalPath, name, kind, access, entry, attributes, nullptr);
    if (verified != ZovYVerifyResult::Ok)
        return verified;
    const bool readOnly = isFile && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && !SetAttributes(entry.Get(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
        return ZovYVerifyResult::Failed;
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    if (!::SetFileInformationByHandle(entry.Get(), FileDispositionInfo, &disposition, sizeof disposition)) {
        const DWORD error = ::GetLastError();
        if (readOnly)
            SetAttributes(entry.Get(), attributes);  // it stays as it was
        return error == ERROR_DIR_NOT_EMPTY ? ZovYVerifyResult::NotEmpty : ZovYVerifyResult::Failed;
    }
    return ZovYVerifyResult::Ok;  // gone when the handle closes
}

ZovYVerifyResult ZovYDeleteVerifiedFolder(const CStringW& folderFinalPath) {
    int cut = folderFinalPath.GetLength() - 1;
    while (cut >= 0 && !IsSeparator(folderFinalPath.GetAt(cut)))
        --cut;
    if (cut < 0 || cut == folderFinalPath.GetLength() - 1)
        return ZovYVerifyResult::BadName;  // a root ("\\?\C:\") or no path at all
    const CStringW leaf = folderFinalPath.Mid(cut + 1);
    const CStringW parent = folderFinalPath.Left(cut);
    // "\\?\C:" (the drive itself) and "\\?\UNC\server\share" (a share) are roots, not entries.
    const bool shareRoot = parent.Left(8).CompareNoCase(L"\\\\?\\UNC\\") == 0 && parent.Find(L'\\', 8) < 0;
    if (!ZovYIsPlainEntryName(leaf) || parent.GetLength() <= 4 || shareRoot)
        return ZovYVerifyResult::BadName;
    return ZovYDeleteEntry(parent, leaf, ZovYEntryKind::Folder);
}

ZovYVerifyResult ZovYDeletePath(const wchar_t* path, ZovYEntryKind kind) {
    CStringW full, parent, leaf;
    if (path == nullptr || path[0] == L'\0' || !FullPath(path, full) || !SplitLast(full, parent, leaf))
        return ZovYVerifyResult::BadName;
    if (!ZovYIsPlainEntryName(leaf))
        return ZovYVerifyResult::BadName;
    // A short (8.3) name is compared by the long name that the folder lists for it.
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW(full, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        ::FindClose(search);
        if (ZovYIsPlainEntryName(found.cFileName))
            leaf = found.cFileName;
    }
    CStringW parentFinal;
    const ZovYVerifyResult folder = ZovYGetFolderFinalPath(parent, parentFinal);
    if (folder != ZovYVerifyResult::Ok)
        return folder == ZovYVerifyResult::WrongKind ? ZovYVerifyResult::Missing : folder;
    return ZovYDeleteEntry(parentFinal, leaf, kind);
}
