// Removal of shortcuts from the desktops and start menus: the ones Windows Installer attributes to a
// removed edition, and plain ones that point into the product's folder.
#include "RegistInfoList.h"
#include <windows.h>
#include <msi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <memory>
#include <vector>
#include "ZovYPathSpecDirA.h"
#include "ZovYVerifiedDelete.h"
#include "ZovYshShellItemIDList.h"
#include "ZovYshShellLink.h"

namespace {
// Owns a running FindFirstFileW search.
class FindHandle {
public:
    explicit FindHandle(HANDLE h) : m_handle(h) {}
    ~FindHandle() {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::FindClose(m_handle);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Whether the ordinary path of an entry, the one the shell and Windows Installer read a shortcut by,
// names exactly that entry. Windows rewrites the names in such a path: it drops trailing dots and
// spaces ("doc.lnk." is read as "doc.lnk", "Sub.\doc.lnk" as "Sub\doc.lnk") and takes a device name
// with any extension ("COM1.lnk", "nul .txt") for the device.
bool OrdinaryPathNamesExactly(const wchar_t* name) {
    const size_t length = wcslen(name);
    if (length == 0 || name[length - 1] == L'.' || name[length - 1] == L' ')
        return false;
    size_t base = 0;
    while (name[base] != L'\0' && name[base] != L'.')
        ++base;
    while (base > 0 && name[base - 1] == L' ')
        --base;
    const auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
    const auto startsWith = [&](const wchar_t* word) {
        for (size_t i = 0; i < 3; ++i) {
            if (upper(name[i]) != word[i])
                return false;
        }
        return true;
    };
    if (base == 3) {
        for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"}) {
            if (startsWith(device))
                return false;
        }
    } else if (base == 4 && (startsWith(L"COM") || startsWith(L"LPT"))) {
        const wchar_t digit = name[3];
        if ((digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3')
            return false;  // the superscript digits one to three count as well
    }
    return true;
}

struct FolderEntry {
    CStringW name;
    bool isFolder;
    bool isLink;  // a junction or link by the listing's attributes
};

// The entries of the folder (by its final path), read to the end before anything in it is deleted.
// Names that no Windows folder entry can hold (a Unix name with a backslash, say) are left out: a
// path built from one would name something else, possibly outside the folder.
bool ListFolder(const CStringW& folderFinal, std::vector<FolderEntry>& entries) {
    WIN32_FIND_DATAW data = {};
    FindHandle search(::FindFirstFileW(ZovYJoinFinalPath(folderFinal, L"*.*"), &data));
    if (search.Get() == INVALID_HANDLE_VALUE)
        return false;
    do {
        data.cFileName[MAX_PATH - 1] = 0;
        if (!ZovYIsPlainEntryName(data.cFileName))
            continue;
        // So is an entry that the ordinary path would not name exactly: its shortcut would be
        // examined as another file (a user's "doc.lnk" beside "doc.lnk.", a device) and then this
        // entry deleted; a folder would lead the examination to another folder's files.
        if (!OrdinaryPathNamesExactly(data.cFileName))
            continue;
        entries.push_back({CStringW(data.cFileName), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    } while (::FindNextFileW(search.Get(), &data));
    return true;
}

// The ordinary form of a final path ("C:\...", "\\server\share\..."), for the shell and Windows
// Installer, which read a shortcut by its path; deletions keep to the final path.
CStringW OrdinaryPath(const CStringW& finalPath) {
    if (finalPath.Left(8).CompareNoCase(L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + finalPath.Mid(8);
    if (finalPath.Left(4) == L"\\\\?\\")
        return finalPath.Mid(4);
    return finalPath;
}

// The target as the shortcut's item identifier list gives it; empty when it gives none. The text
// path can hold '?' for each character outside the ANSI code page (so Wine gives it), where the
// list keeps the whole name.
void TargetFromIDList(ZovYshShellLink& link, CStringW& target) {
    target.Empty();
    const std::unique_ptr<ZovYshShellItemIDList> list(link.GetIDList());
    if (list != nullptr)
        list->GetPathW(target, false);
}

// Whether the shortcut at `path` is to be removed: one Windows Installer knows by its product code
// (and only then), any other by its target lying in `folder`.
bool ShortcutMatches(const CString& code, const CString& folder, const CStringW& path) {
    // The shell's attribute query takes paths shorter than MAX_PATH only: a longer one is never
    // reported as a link (Wine spends some milliseconds finding that out).
    if (path.GetLength() >= MAX_PATH)
        return false;
    SHFILEINFOW info = {};
    if (::SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_ATTRIBUTES) == 0 || (info.dwAttributes & SFGAO_LINK) == 0)
        return false;
    wchar_t product[39] = {};
    wchar_t feature[39] = {};
    wchar_t component[39] = {};
    if (::MsiGetShortcutTargetW(path, product, feature, component) == ERROR_SUCCESS) {
        product[38] = 0;
        return !code.IsEmpty() && code == product;
    }
    if (folder.IsEmpty())
        return false;
    ZovYshShellLink link;
    link.Load(path, 0);
    CStringW target;
    link.GetPath(target);
    if (target.Find(L'?') >= 0)
        TargetFromIDList(link, target);
    CStringW inside = folder;
    if (inside.Right(1) != L"\\")
        inside += L'\\';
    return target.Find(inside) >= 0;
}

// Searches one shell folder: its final path is taken once here, following the links on the way
// and in its own name (a user's Desktop under Wine is a Unix link into the home folder); every
// sub-folder below it is then verified before it is entered.
void RemoveShortcutsInShellFolder(const CString& code, const CString& folder, const CStringW& path) {
    if (path.IsEmpty())
        return;
    CStringW finalPath;
    if (ZovYGetFolderFinalPath(path, finalPath) != ZovYVerifyResult::Ok)
        return;
    CRegistInfoList::RemoveShortcutsInFolder(code, folder, finalPath);
}
}  // namespace

void CRegistInfoList::RemoveShortcuts(const CString& code, const CString& folder) {
    if (code.IsEmpty() && folder.IsEmpty())
        return;  // nothing can match: no shortcut to read
    ZovYPathSpecDirA shellFolder;
    const ZovYshShellItemIDList desktop;
    shellFolder.SetIDList(&desktop);
    RemoveShortcutsInShellFolder(code, folder, shellFolder.GetPathW());
    for (int csidl : {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU}) {
        ZovYshShellItemIDList* list = ZovYshGetSpecialFolderIDList(csidl, nullptr);
        if (list == nullptr)
            continue;
        shellFolder.SetIDList(list);
        delete list;
        RemoveShortcutsInShellFolder(code, folder, shellFolder.GetPathW());
    }
}

namespace {
// Far deeper than any start menu; a folder tree made deeper than this (to exhaust the stack) is not
// entered below it.
const int kMaxFolderDepth = 256;

// A folder of the walk. It is held (verified from the held folder above it, down from the shell
// folder) only once something in it is to be deleted: a folder that only leads deeper, or whose
// shortcuts all stay, costs no check, whatever its depth. Reading a shortcut deletes nothing; every
// deletion goes through the held folder.
class WalkFolder {
public:
    WalkFolder(WalkFolder* parent, const CStringW& name)
        : m_parent(parent), m_name(name), m_path(ZovYJoinFinalPath(parent->Path(), name)) {}
    explicit WalkFolder(ZovYVerifiedFolder&& shellFolder)
        : m_held(static_cast<ZovYVerifiedFolder&&>(shellFolder)), m_path(m_held.FinalPath()) {}
    WalkFolder(const WalkFolder&) = delete;
    WalkFolder& operator=(const WalkFolder&) = delete;

    // Its final path as the walk reaches it (its parent's plus its name).
    const CStringW& Path() const { return m_path; }
    // The folder held, or null when it (or a folder above it) is not a plain folder lying exactly
    // there: a junction or link may lead out of the shell folders.
    ZovYVerifiedFolder* Held() {
        if (m_held.IsOpen())
            return &m_held;
        if (m_refused || m_parent == nullptr)
            return nullptr;
        ZovYVerifiedFolder* above = m_parent->Held();
        if (above == nullptr || ZovYVerifySubFolder(*above, m_name, m_held) != ZovYVerifyResult::Ok) {
            m_refused = true;
            return nullptr;
        }
        return &m_held;
    }
    ZovYVerifiedFolder* HeldIfTaken() { return m_held.IsOpen() ? &m_held : nullptr; }

private:
    WalkFolder* m_parent = nullptr;
    CStringW m_name;
    ZovYVerifiedFolder m_held;
    CStringW m_path;
    bool m_refused = false;
};

bool RemoveShortcutsBelow(const CString& code, const CString& folder, WalkFolder& searchFolder, int depth) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(searchFolder.Path(), entries))
        return false;
    bool removed = false;
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder) {
            // A junction or link is never entered: it may lead out of the shell folders.
            if (entry.name.GetAt(0) == L'.' || entry.isLink || depth >= kMaxFolderDepth)
                continue;
            WalkFolder sub(&searchFolder, entry.name);
            // A sub-folder is removed only when this pass emptied it (it was held for that); one
            // empty before stays.
            if (RemoveShortcutsBelow(code, folder, sub, depth + 1) && sub.HeldIfTaken() != nullptr &&
                ZovYDeleteVerifiedFolder(*sub.HeldIfTaken()) == ZovYVerifyResult::Ok)
                removed = true;
            continue;
        }
        if (!ShortcutMatches(code, folder, OrdinaryPath(ZovYJoinFinalPath(searchFolder.Path(), entry.name))))
            continue;
        // Deleted as the held folder's entry, never through a link: a shortcut that is a link to a
        // file elsewhere stays, and so does that file.
        ZovYVerifiedFolder* held = searchFolder.Held();
        if (held != nullptr && ZovYDeleteEntry(*held, entry.name, ZovYEntryKind::File) == ZovYVerifyResult::Ok)
            removed = true;
    }
    return removed;
}
}  // namespace

bool CRegistInfoList::RemoveShortcutsInFolder(const CString& code, const CString& folder, const CString& searchFolder) {
    // Held from here on by the final path taken a moment before.
    ZovYVerifiedFolder verified;
    if (ZovYOpenVerifiedFolder(searchFolder, verified) != ZovYVerifyResult::Ok)
        return false;
    WalkFolder shellFolder(static_cast<ZovYVerifiedFolder&&>(verified));
    return RemoveShortcutsBelow(code, folder, shellFolder, 0);
}
