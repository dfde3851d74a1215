#include "ZovYFolderWalk.h"
#include <windows.h>
#include <shlobj.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "ZovYVerifiedDelete.h"
#include "ZovYshShellItemIDList.h"

namespace {

// A search of a folder, closed when it goes.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : m_handle(handle) {}
    ~FindHandle() {
        if (IsOpen())
            ::FindClose(m_handle);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

bool IsDots(const wchar_t* name) { return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0')); }

bool PassesFilters(const ZovYPathSpecA& path, const ZovYPathSpecFileKind* filters, INT32S filterCount) {
    const ZovYPathSpecFileKind kind = path.GetFileKind();
    for (INT32S i = 0; i < filterCount; ++i)
        if (kind.IsEqual(filters[i]))
            return true;
    return false;
}

// A junction or link by its own attributes (not those of what it leads to).
bool IsReparsePoint(const CStringW& path) {
    if (path.IsEmpty())
        return false;
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The components of path below folder ("C:\a" and "C:\a\x\y.txt" give x, y.txt), compared without
// regard to case; false when path does not lie below folder or holds an empty component.
bool ComponentsBelow(const CStringW& path, const CStringW& folder, std::vector<std::wstring>& parts) {
    parts.clear();
    std::wstring prefix = folder.str();
    while (!prefix.empty() && (prefix.back() == L'\\' || prefix.back() == L'/'))
        prefix.pop_back();
    const std::wstring& full = path.str();
    if (prefix.empty() || full.size() <= prefix.size() + 1 || full[prefix.size()] != L'\\')
        return false;
    if (::CompareStringOrdinal(full.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                               static_cast<int>(prefix.size()), TRUE) != CSTR_EQUAL)
        return false;
    size_t start = prefix.size() + 1;
    while (start <= full.size()) {
        size_t end = full.find(L'\\', start);
        if (end == std::wstring::npos)
            end = full.size();
        if (end == start)
            return false;
        parts.push_back(full.substr(start, end - start));
        start = end + 1;
    }
    return !parts.empty();
}

// The folders of one tree, each verified once from the root down through the verified deletion's
// checks (a folder that is a link, or that lies elsewhere, has none) and held while the tree is
// deleted.
class VerifiedFolders {
public:
    explicit VerifiedFolders(ZovYVerifiedFolder& root) : m_root(root) {}

    // The folder made of the first count components; nullptr when one of them does not verify.
    ZovYVerifiedFolder* FolderOf(const std::vector<std::wstring>& parts, size_t count) {
        ZovYVerifiedFolder* current = &m_root;
        std::wstring key;
        for (size_t i = 0; i < count; ++i) {
            key += parts[i];
            key += L'\\';
            auto found = m_known.find(key);
            if (found == m_known.end()) {
                ZovYVerifiedFolder sub;
                if (ZovYVerifySubFolder(*current, parts[i].c_str(), sub) != ZovYVerifyResult::Ok)
                    sub.Close();
                found = m_known.emplace(key, std::move(sub)).first;
            }
            if (!found->second.IsOpen())
                return nullptr;
            current = &found->second;
        }
        return current;
    }

private:
    ZovYVerifiedFolder& m_root;
    std::map<std::wstring, ZovYVerifiedFolder> m_known;
};

// Deletes the entry that path names below the tree (the prefixes: the forms of the root that the
// walks produce paths from). A folder is deleted as the folder held for it, which lets it go.
void DeleteBelow(VerifiedFolders& verified, const std::vector<CStringW>& prefixes, const CStringW& path,
                 ZovYEntryKind kind) {
    std::vector<std::wstring> parts;
    for (const CStringW& prefix : prefixes) {
        if (!ComponentsBelow(path, prefix, parts))
            continue;
        if (kind == ZovYEntryKind::Folder) {
            if (ZovYVerifiedFolder* folder = verified.FolderOf(parts, parts.size()))
                ZovYDeleteVerifiedFolder(*folder);
        } else if (ZovYVerifiedFolder* folder = verified.FolderOf(parts, parts.size() - 1)) {
            ZovYDeleteEntry(*folder, parts.back().c_str(), kind);
        }
        return;
    }
}

}  // namespace

INT16S ZovYEnumFiles(ZovZListTemplate<ZovYPathSpecA>& files, const ZovYPathSpecDirA& folder,
                     const ZovYPathSpecFileKind* filters, INT32S filterCount, INT32S depth) {
    INT16S result = -1;
    const CStringW path = folder.GetPathW();
    if (path.IsEmpty())
        return -1;  // an unset folder: "\*.*" would list the current drive's root
    CStringW pattern = path;
    if (pattern.GetAt(pattern.GetLength() - 1) != L'\\')
        pattern += L'\\';
    pattern += L"*.*";
    WIN32_FIND_DATAW found;
    FindHandle search(::FindFirstFileW(pattern, &found));
    if (!search.IsOpen())
        return -1;
    const bool filtered = filters != nullptr && filterCount >= 1;
    do {
        if (IsDots(found.cFileName) || !ZovYIsPlainEntryName(found.cFileName))
            continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            ZovYPathSpecR name;
            if (name.SetPath(CStringW(found.cFileName)) != 0)
                return -1;
            ZovYPathSpecA file = folder.MakePath(name);
            if (filtered && !PassesFilters(file, filters, filterCount))
                continue;
            file.creationTime.SetFromFileTime(found.ftCreationTime);
            file.writeTime.SetFromFileTime(found.ftLastWriteTime);
            file.accessTime.SetFromFileTime(found.ftLastAccessTime);
            file.size = (static_cast<INT64U>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            files.AddTail(file);
            result = 0;
        } else if (depth != 0 && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            ZovYPathSpecDirR name;
            // A name that does not convert would leave the folder itself to be walked again.
            if (name.SetPath(CStringW(found.cFileName)) != 0 || name.pathString.IsEmpty())
                return -1;
            const ZovYPathSpecDirA sub = folder.Combine(name);
            if (ZovYEnumFiles(files, sub, filters, filterCount, depth - 1) == 0)
                result = 0;
        }
    } while (::FindNextFileW(search.Get(), &found));
    return result;
}

namespace {
// The shell walk. With treeFolders (the tree deletion's walk for its sub-folders) it asks for
// hidden items too, as a hidden sub-folder left behind would keep the whole tree, and for no
// non-folder items, whose entries that walk would only throw away (the shell's look at each file
// is most of the walk's time).
INT16S EnumShellItems(ZovZListTemplate<ZovYPathSpecA>& files, const ZovYPathSpecDirA& folder,
                      const ZovYPathSpecFileKind* filters, INT32U filterCount, INT32S depth,
                      ZovZListTemplate<ZovYPathSpecDirA>* folders, ZovYEnumCancel* cancel,
                      ZovYEnumAcceptFunc accept, INT64S param, bool treeFolders) {
    INT16S result = -1;
    std::unique_ptr<ZovYshShellItemIDList> identity;
    if (folder.idList.object != nullptr) {
        identity.reset(new ZovYshShellItemIDList(*folder.idList.object));
    } else {
        const CStringW path = folder.GetPathW();
        if (!path.IsEmpty())  // an unset folder is not the desktop
            identity.reset(ZovYshShellItemIDList::ParseDisplayName(path, nullptr));
    }
    if (identity != nullptr && identity->GetIDList() != nullptr) {
        const INT32S childDepth = depth >= 1 ? depth - 1 : depth;
        INT32U flags = (depth != 0 ? (SHCONTF_FOLDERS | SHCONTF_NONFOLDERS) : SHCONTF_NONFOLDERS);
        if (treeFolders)
            flags = SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN;
        if (identity->BeginEnum(flags, nullptr)) {
            std::unique_ptr<ZovYshShellItemIDList> item;
            for (;;) {
                if (cancel != nullptr && cancel->IsCancelled())
                    break;
                item.reset(identity->Next(false));
                if (item == nullptr)
                    break;
                const INT32U attributes = item->GetAttributes();
                const bool fileSystemFolder = (attributes & SFGAO_FILESYSTEM) != 0 && (attributes & SFGAO_FOLDER) != 0;
                // A shortcut to a folder is an entry of this folder, never a way into its target.
                const bool shortcut = (attributes & SFGAO_LINK) != 0;
                if (!fileSystemFolder || shortcut || depth == -2) {
                    ZovYPathSpecA entry;
                    entry.SetIDList(item.get());
                    if (accept != nullptr && !accept(&entry, param))
                        continue;
                    const bool isFolderEntry = fileSystemFolder && !shortcut;
                    if (!isFolderEntry && filterCount > 0 &&
                        !PassesFilters(entry, filters, static_cast<INT32S>(filterCount)))
                        continue;
                    files.AddTail(entry);
                    continue;
                }
                ZovYPathSpecDirA sub;
                sub.SetIDList(item.get());
                if (IsReparsePoint(sub.GetPathW()))
                    continue;  // a junction or link: what it leads to lies outside this tree
                if (folders != nullptr)
                    folders->AddTail(sub);
                EnumShellItems(files, sub, filters, filterCount, childDepth, folders, cancel, accept, param, treeFolders);
            }
            item.reset();
            identity->EndEnum();
            result = files.GetCount() == 0 ? 1001 : 0;
        }
    }
    identity.reset();
    if (cancel != nullptr && cancel->IsCancelled())
        result = 1;
    return result;
}
}  // namespace

INT16S ZovYEnumShellItems(ZovZListTemplate<ZovYPathSpecA>& files, const ZovYPathSpecDirA& folder,
                          const ZovYPathSpecFileKind* filters, INT32U filterCount, INT32S depth,
                          ZovZListTemplate<ZovYPathSpecDirA>* folders, ZovYEnumCancel* cancel,
                          ZovYEnumAcceptFunc accept, INT64S param) {
    return EnumShellItems(files, folder, filters, filterCount, depth, folders, cancel, accept, param, false);
}

INT16S ZovYDeleteFolderTree(const ZovYPathSpecDirA& root) {
    const CStringW rootPath = root.GetPathW();
    ZovYVerifiedFolder rootFolder;
    bool isLink = true;
    if (rootPath.IsEmpty() || ZovYOpenVerifiedFolder(rootPath, rootFolder, &isLink) != ZovYVerifyResult::Ok)
        return 0;  // taken once, before anything in it is touched
    if (isLink)
        return 0;  // a root that is a link: what it leads to is not this tree

    ZovZListTemplate<ZovYPathSpecA> files;
    ZovYEnumFiles(files, root, nullptr, 0, -1);
    ZovZListTemplate<ZovYPathSpecA> scratch;
    ZovZListTemplate<ZovYPathSpecDirA> folders;
    const ZovYPathSpecFileKind ini(".ini");
    EnumShellItems(scratch, root, &ini, 1, -1, &folders, nullptr, nullptr, 0, true);

    // The walks give paths below the root as it was written and as the shell names it.
    std::vector<CStringW> prefixes(1, rootPath);
    std::unique_ptr<ZovYshShellItemIDList> shellRoot(ZovYshShellItemIDList::ParseDisplayName(rootPath, nullptr));
    if (shellRoot != nullptr) {
        CStringW shellPath;
        shellRoot->GetPathW(shellPath, false);
        if (!shellPath.IsEmpty() && shellPath.CompareNoCase(rootPath) != 0)
            prefixes.push_back(shellPath);
    }

    VerifiedFolders verified(rootFolder);
    for (ZovZListElement* e = files.GetHead(); e != nullptr && e != &files.sentinel; e = e->next)
        DeleteBelow(verified, prefixes, static_cast<ZovZListElementTemplate<ZovYPathSpecA>*>(e)->value.GetPathW(),
                    ZovYEntryKind::File);
    // Pre-order backwards: every sub-folder before the folder that holds it.
    for (ZovZListElement* e = folders.GetTail(); e != nullptr && e != &folders.sentinel; e = e->prev)
        DeleteBelow(verified, prefixes, static_cast<ZovZListElementTemplate<ZovYPathSpecDirA>*>(e)->value.GetPathW(),
                    ZovYEntryKind::Folder);
    return ZovYDeleteVerifiedFolder(rootFolder) == ZovYVerifyResult::Ok ? 1 : 0;
}
