#include "ZovYPathSpecA.h"
#include <shlobj.h>
#include <shlwapi.h>
#include "CFile.h"
#include "ZovYCStringConvert.h"
#include "ZovYPathText.h"
#include "ZovYVerifiedDelete.h"
#include "ZovYWindowsPath.h"
#include "ZovYshShellItemIDList.h"
#include "ZovZObjContainer.h"
#include "ZovZStorageFile.h"
#include "ZovZStringW.h"

namespace {

ZovYshShellItemIDList* CopyOf(const ZovYshShellItemIDList* list) {
    if (list == nullptr || list->GetIDList() == nullptr)
        return nullptr;
    ZovYshShellItemIDList* copy = new ZovYshShellItemIDList(*list);
    if (copy->GetIDList() == nullptr) {
        delete copy;
        return nullptr;
    }
    return copy;
}

}  // namespace

ZovYPathSpecA::ZovYPathSpecA() : fullPath(nullptr, 0, kZovZCodePageEscaped), size(0) {}

ZovYPathSpecA::ZovYPathSpecA(const ZovYPathSpecDirA& base, const ZovYPathSpecR& rel)
    : dir(base.Combine(rel.GetDirR())), file(rel.GetFile()), fullPath(nullptr, 0, kZovZCodePageEscaped), size(0) {}

ZovYPathSpecA::ZovYPathSpecA(const ZovYPathSpecDirA& folder) : fullPath(nullptr, 0, kZovZCodePageEscaped), size(0) {
    if (folder.idList.object != nullptr)
        SetIDList(folder.idList.object);
    else
        SetPath(folder.GetPathW());
}

ZovYPathSpecA::ZovYPathSpecA(const ZovYPathSpecDirA& d, const ZovYPathSpecFile& f)
    : dir(d), file(f), fullPath(nullptr, 0, kZovZCodePageEscaped), size(0) {}

ZovYPathSpecA::ZovYPathSpecA(const ZovYPathSpecA& other)
    : ZovYPathSpecBase(other),
      dir(other.dir),
      file(other.file),
      fullPath(nullptr, 0, kZovZCodePageEscaped),
      creationTime(other.creationTime),
      writeTime(other.writeTime),
      accessTime(other.accessTime),
      size(other.size) {
    idList.Reset(CopyOf(other.idList.object));
}

ZovYPathSpecA::~ZovYPathSpecA() { idList.Delete(); }

void ZovYPathSpecA::Assign(const ZovYPathSpecA& other) {
    if (&other == this)
        return;
    CopyCodePage(other);
    fullPath.Empty();
    dir.AssignDir(other.dir);
    file.AssignFile(other.file);
    idList.Reset(CopyOf(other.idList.object));
    creationTime = other.creationTime;
    writeTime = other.writeTime;
    accessTime = other.accessTime;
    size = other.size;
}

bool ZovYPathSpecA::IsEqual(const ZovYPathSpecA& other) const {
    if (!IsSet() && !other.IsSet())
        return true;
    return dir.IsSameDir(other.dir) && file.IsEqualFile(other.file);
}

bool ZovYPathSpecA::IsNotEqual(const ZovYPathSpecA& other) const { return !IsEqual(other); }

int ZovYPathSpecA::Compare(const ZovYPathSpecA& other) const {
    const ZovZString ours = GetName(true);
    const ZovZString theirs = other.GetName(true);
    return ZovYCompareNoCase(ours.GetString(), theirs.GetString());
}

bool ZovYPathSpecA::IsSet() const { return !file.pathString.IsEmpty() && dir.IsSet(); }

bool ZovYPathSpecA::Exists() const {
    CFileStatus status;
    return CFile::GetStatus(GetPathW(), status) != FALSE;
}

ZovZString ZovYPathSpecA::GetPath(int maxLen) const {
    if (maxLen < 0) {
        ZovZString result = dir.GetPath(-1);
        result += '\\';
        ZovYAppendText(result, file.GetPath(-1));
        return result;
    }
    const ZovZString filePart = file.GetPath(maxLen);
    const int rest = maxLen - filePart.GetLength();
    if (rest <= 1)
        return filePart;
    ZovZString result = dir.GetPath(rest - 1);
    result += '\\';
    ZovYAppendText(result, filePart);
    return result;
}

INT16S ZovYPathSpecA::SetPath(const wchar_t* text) {
    ZovZString converted;
    INT16S status = 0;
    ZovYCStringWToString(converted, CStringW(text), codePage, &status);
    if (status != 0)
        return status;
    return SetPath(converted.GetString());
}

INT16S ZovYPathSpecA::SetIDList(const ZovYshShellItemIDList* list) {
    fullPath.Empty();
    ZovYshShellItemIDList* copy = CopyOf(list);
    if (copy == nullptr)
        return -1;
    idList.Reset(copy);
    CStringW path;
    copy->GetPathW(path, false);
    if (path.IsEmpty())
        return 0;  // an item outside the file system: the list alone stands for it
    const INT16S status = SetPath(path);
    if (status != 0)
        idList.Delete();
    return status;
}

INT16S ZovYPathSpecA::SetPath(const CStringW& path) {
    fullPath.Empty();
    if (path.IsEmpty()) {
        Clear();
        return 0;
    }
    CStringW full;
    if (!ZovYGetFullPathW(path, full) || full.IsEmpty())
        return -1;
    ZovZString converted;
    INT16S status = 0;
    ZovYCStringWToString(converted, full, codePage, &status);
    if (status != 0)
        return status;  // a path the code page cannot hold is not stored as another path
    ZovZString work(nullptr, 0, codePage);
    ZovYSetInternalPath(work, converted.GetString());
    const int slash = ZovYFindLastSlash(work.GetString());
    if (slash < 0)
        return -1;
    ZovZString name = work.Mid(slash + 1);
    name.codePage = codePage;
    status = file.SetFileName(name);
    if (status != 0)
        return status;
    ZovZString folder = work.Left(slash + 1);
    folder.codePage = codePage;
    return dir.SetPath(folder);
}

INT16S ZovYPathSpecA::SetPath(const char* text) {
    fullPath.Empty();
    if (text == nullptr || text[0] == '\0') {
        Clear();
        return 0;
    }
    CStringW wide;
    INT16S status = 0;
    ZovYPathTextToCStringW(wide, text, codePage, &status);
    if (status != 0)
        return status;
    return SetPath(wide);
}

INT16S ZovYPathSpecA::SetPath(const ZovZString& text) {
    if (text.codePage == kZovZCodePageDefault)
        return -1;
    CStringW wide;
    INT16S status = 0;
    ZovYStringToCStringW(wide, text, text.codePage, &status);
    if (status != 0)
        return status;
    return SetPath(wide);
}

INT16S ZovYPathSpecA::MoveTo(const ZovYPathSpecA& target) const {
    const CStringW from = GetPathW();
    const CStringW to = target.GetPathW();
    if (from.IsEmpty() || to.IsEmpty())
        return -1;
    try {
        CFile::Rename(from, to);
    } catch (CFileException* e) {
        e->Delete();
        return -1;
    }
    return 0;
}

void ZovYPathSpecA::Clear() {
    fullPath.Empty();
    dir.Clear();
    file.Clear();
    idList.Delete();
}

INT16S ZovYPathSpecA::SetFileName(const char* fileName) {
    fullPath.Empty();
    return file.SetFileName(fileName);
}

ZovZString ZovYPathSpecA::GetFileName() const { return file.GetFileName(); }

ZovZString ZovYPathSpecA::GetFileName2() const { return file.GetFileName(); }

INT16S ZovYPathSpecA::SetName(const ZovZString& name) {
    fullPath.Empty();
    return file.SetName(name);
}

INT16S ZovYPathSpecA::SetName(const char* name) {
    fullPath.Empty();
    return file.SetName(name);
}

ZovZString ZovYPathSpecA::GetName(bool withDir) const {
    const ZovZString name = file.GetName();
    ZovZString result(nullptr, 0, codePage);
    if (withDir && dir.IsSet()) {
        if (codePage == kZovZCodePageEscaped) {
            const char* marked = dir.GetPathCStr();
            result = ZovZIsMarkedText(marked) ? marked + 1 : marked;
        } else {
            ZovYCStringWToString(result, dir.GetPathW(), codePage);
        }
        result.codePage = codePage;
        if (!result.IsEmpty() && !ZovYEndsWithSeparator(result.GetString(), codePage))
            result += '\\';  // a root already ends with one
    }
    ZovYAppendText(result, name);
    return result;
}

INT16S ZovYPathSpecA::SetFileKind(const ZovYPathSpecFileKind& fileKind) {
    fullPath.Empty();
    return file.SetFileKind(fileKind);
}

ZovYPathSpecFileKind ZovYPathSpecA::GetFileKind() const { return file.GetFileKind(); }

INT16S ZovYPathSpecA::SetKind(INT32U kind) { return file.SetKind(kind); }

INT32U ZovYPathSpecA::GetKind() const { return file.GetKind(); }

void ZovYPathSpecA::MakeExtUpper() { file.MakeExtUpper(); }

void ZovYPathSpecA::MakeExtLower() { file.MakeExtLower(); }

bool ZovYPathSpecA::IsDirectory() const { return (GetAttributes() & kAttrFolder) != 0; }

bool ZovYPathSpecA::ToDirA(ZovYPathSpecDirA& out) const {
    if (!IsDirectory())
        return false;
    if (idList.object != nullptr)
        out.SetIDList(idList.object);
    else
        out.SetPathDirect(GetPathCStr());
    return true;
}

ZovYPathSpecFile ZovYPathSpecA::GetFile() const { return file; }

ZovYPathSpecDirA ZovYPathSpecA::GetDirA() const {
    ZovYPathSpecDirA result(dir);
    if (idList.object != nullptr && dir.idList.object == nullptr) {
        // Known by its list: the folder is the list's parent.
        ZovYshShellItemIDList* parent = idList.object->GetParent();
        if (parent != nullptr) {
            result.SetIDList(parent);
            delete parent;
        }
    }
    return result;
}

const char* ZovYPathSpecA::GetPathCStr() const {
    if (!fullPath.IsEmpty())
        return fullPath.GetString();
    const ZovZString name = file.GetFileName();
    ZovZString escaped(nullptr, 0, kZovZCodePageEscaped);
    INT16S status = 0;
    if (name.codePage == kZovZCodePageEscaped) {
        escaped = name;
    } else {
        CStringW wide;
        ZovYStringToCStringW(wide, name, name.codePage, &status);
        if (status == 0)
            status = escaped.SetEscaped(wide);
    }
    ZovZString text(nullptr, 0, kZovZCodePageEscaped);
    const char* folder = dir.IsSet() ? dir.GetPathCStr() : "";
    // A folder that renders as nothing (the marker alone: a broken shortcut) gives no path: the
    // name alone would be read as a file of the current folder.
    const bool folderText = folder[0] != '\0' && !(ZovZIsMarkedText(folder) && folder[1] == '\0');
    if (status == 0 && folderText) {
        text = ZovZAddBackslash(folder, kZovZCodePageEscaped);
        text += escaped.GetString();
    }
    fullPath.codePage = kZovZCodePageEscaped;
    ZovYSetWindowsPath(fullPath, text.GetString());
    return fullPath.GetString();
}

INT16S ZovYPathSpecA::AddStorageTo(ZovZObjContainer& container) const {
    ZovZStorage* storage = OpenStorage();
    if (storage == nullptr)
        return -1;
    container.SetContents(storage, sizeof(ZovZStorageFile));
    return 0;
}

ZovZStorage* ZovYPathSpecA::OpenStorage() const { return ZovZStorageFile::CreateFromPath(GetPathCStr()); }

INT32U ZovYPathSpecA::GetModifyTime(INT32U& out) const {
    out = 0xFFFFFFFFu;
    if (!IsSet())
        return out;
    CFileStatus status;
    if (CFile::GetStatus(GetPathW(), status))
        out = static_cast<INT32U>(static_cast<INT64U>(status.m_mtime) & 0xFFFFFFFFu);
    return out;
}

int ZovYPathSpecA::GetDriveNumber() const { return dir.GetDriveNumber(); }

CStringW ZovYPathSpecA::GetPathW() const {
    ZovZStringW wide;
    if (wide.SetMarked(GetPathCStr()) != 0)
        return CStringW();
    return CStringW(wide.GetText());
}

INT32U ZovYPathSpecA::GetAttributes() const {
    INT32U own = 0;
    if (idList.object != nullptr) {
        const INT32U shell = idList.object->GetAttributes();
        if ((shell & SFGAO_READONLY) != 0)
            own |= kAttrReadOnly;
        if ((shell & SFGAO_HIDDEN) != 0)
            own |= kAttrHidden;
        if ((shell & (SFGAO_FOLDER | SFGAO_FILESYSTEM)) == (SFGAO_FOLDER | SFGAO_FILESYSTEM))
            own |= kAttrFolder;
        return own;
    }
    const DWORD attributes = ::GetFileAttributesW(GetPathW());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        own |= kAttrReadOnly;
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0)
        own |= kAttrHidden;
    if ((attributes & FILE_ATTRIBUTE_SYSTEM) != 0)
        own |= kAttrSystem;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        own |= kAttrFolder;
    return own;
}

INT16S ZovYPathSpecA::DeleteFile() const {
    // The entry is named by the folder and the file name as they are held: the whole path is never
    // handed to the system to be resolved, so a name such as "..\..\x" cannot climb out.
    if (!dir.IsSet() || file.GetFileName().IsEmpty())
        return -1;
    const CStringW folder = dir.GetPathW();
    if (folder.IsEmpty() || ZovYHasDotComponent(folder))
        return -1;
    CStringW name;
    INT16S status = 0;
    const ZovZString fileName = file.GetFileName();
    ZovYStringToCStringW(name, fileName, fileName.codePage, &status);
    if (status != 0 || !ZovYIsPlainEntryName(name))
        return -1;
    ZovYVerifiedFolder verified;
    if (ZovYOpenVerifiedFolder(folder, verified) != ZovYVerifyResult::Ok)
        return -1;
    if (name.Find(L'~') >= 0) {
        // A short (8.3) name is compared by the long name that the folder lists for it.
        WIN32_FIND_DATAW found;
        const CStringW joined = ZovYJoinFinalPath(folder, name);
        HANDLE search = ::FindFirstFileExW(joined, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
        if (search != INVALID_HANDLE_VALUE) {
            ::FindClose(search);
            if (ZovYIsPlainEntryName(found.cFileName))
                name = found.cFileName;
        }
    }
    return ZovYDeleteEntry(verified, name, ZovYEntryKind::File) == ZovYVerifyResult::Ok ? 0 : -1;
}
