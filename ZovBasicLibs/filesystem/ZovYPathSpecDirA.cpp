#include "ZovYPathSpecDirA.h"
#include <windows.h>
#include <shlwapi.h>
#include "CFileFind.h"
#include "ZovYCStringConvert.h"
#include "ZovYCStringPath.h"
#include "ZovYPathSpecA.h"
#include "ZovYPathText.h"
#include "ZovYVerifiedDelete.h"
#include "ZovYWindowsPath.h"
#include "ZovYshShellItemIDList.h"
#include "ZovYshShellLink.h"
#include "ZovZInterfaceRegistry.h"
#include "ZovZStringW.h"

namespace {
const INT32U kStgmRead = 0;
const INT32U kLinkTargetCapacity = 520;

// A new list copied from list; NULL when list holds none or the copy cannot be made.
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

// Windows text of a root that lost its separator when the trailing one was dropped: "" (was "/")
// and a bare drive "C:" keep it, since Windows reads "C:" as that drive's current folder.
bool IsBareRoot(const char* windowsText) {
    const char* t = windowsText;
    if (t[0] == '\0')
        return true;
    const char c = t[0];
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && t[1] == ':' && t[2] == '\0';
}

}  // namespace

ZovYPathSpecDirA::ZovYPathSpecDirA() {}

ZovYPathSpecDirA::ZovYPathSpecDirA(const ZovYPathSpecDirA& other) : ZovYPathSpecString(other) {
    idList.Reset(CopyOf(other.idList.object));
}

ZovYPathSpecDirA::~ZovYPathSpecDirA() { idList.Delete(); }

void ZovYPathSpecDirA::EmptyCaches() const {
    fullPath.Empty();
    linkTarget.Empty();
}

bool ZovYPathSpecDirA::IsEqual(const ZovYPathSpecString& other) const {
    if (!IsSet() && !other.IsSet())
        return true;
    return ZovYPathSpecString::IsEqual(other);
}

bool ZovYPathSpecDirA::IsSet() const { return !pathString.IsEmpty() || idList.object != nullptr; }

ZovZString ZovYPathSpecDirA::GetPath(int maxLen) const {
    ZovZString text(nullptr, 0, codePage);
    if (!pathString.IsEmpty()) {
        text = ZovYPathSpecString::GetPath(-1);
    } else {
        ZovYCStringWToString(text, GetPathW(), codePage);
    }
    text.codePage = codePage;
    if (maxLen < 0)
        return text;
    if (maxLen < 3)
        return ZovZString(nullptr, 0, codePage);
    const int length = text.GetLength();
    if (length <= maxLen)
        return text;
    ZovZString shortened("...", 0x7FFFFFFF, codePage);
    shortened += text.GetString() + (length - (maxLen - 3));
    return shortened;
}

void ZovYPathSpecDirA::AssignDir(const ZovYPathSpecDirA& other) {
    if (&other == this)
        return;
    EmptyCaches();
    Assign(other);
    idList.Reset(CopyOf(other.idList.object));
}

bool ZovYPathSpecDirA::IsNotSameDir(const ZovYPathSpecDirA& other) const { return !IsSameDir(other); }

bool ZovYPathSpecDirA::IsSameDir(const ZovYPathSpecDirA& other) const {
    if (!IsSet() && !other.IsSet())
        return true;
    if (idList.object != nullptr && other.idList.object != nullptr)
        return idList.object->IsEqualIDList(*other.idList.object);
    const ZovZString ours(GetPathCStr(), 0x7FFFFFFF, kZovZCodePageEscaped);
    return ZovYCompareNoCase(ours.GetString(), other.GetPathCStr()) == 0;
}

int ZovYPathSpecDirA::GetDriveNumber() const { return ::PathGetDriveNumberW(GetPathW()); }

INT16S ZovYPathSpecDirA::SetPath(const ZovZString& text) {
    ZovZString work(nullptr, 0, codePage);
    if (text.codePage != codePage) {
        const INT16S status = work.SetConverted(codePage, text.GetString(), text.codePage, true);
        if (status != 0)
            return status;
    } else {
        work = text;
    }
    work.codePage = codePage;
    EmptyCaches();
    if (work.IsEmpty()) {
        Clear();
        return 0;
    }
    return SetDirString(work.GetString());
}

INT16S ZovYPathSpecDirA::SetPath(const CStringW& path) {
    if (path.IsEmpty()) {
        Clear();
        return 0;
    }
    ZovZString text;
    INT16S status = 0;
    ZovYCStringWToString(text, path, codePage, &status);
    if (status != 0)
        return status;  // a path the code page cannot hold is not stored as something else
    return SetPath(text);
}

INT16S ZovYPathSpecDirA::SetIDList(const ZovYshShellItemIDList* list) {
    if (list == nullptr)
        return -1;
    EmptyCaches();
    idList.Reset(CopyOf(list));
    SetPathString(nullptr);
    return 0;
}

INT16S ZovYPathSpecDirA::SetPathDirect(const char* text) {
    if (text == nullptr || text[0] == '\0') {
        Clear();
        return 0;
    }
    return SetPath(ZovZString(text, 0x7FFFFFFF, codePage));
}

INT16S ZovYPathSpecDirA::SetPath(const char* text) {
    CStringW wide;
    INT16S status = 0;
    ZovYPathTextToCStringW(wide, text, codePage, &status);
    if (status != 0)
        return status;
    return SetPath(wide);
}

INT16S ZovYPathSpecDirA::SetPath2(const char* text) { return SetPath(text); }

void ZovYPathSpecDirA::Clear() {
    EmptyCaches();
    SetPathString(nullptr);
    idList.Delete();
}

ZovYPathSpecA ZovYPathSpecDirA::MakePath(const ZovYPathSpecR& rel) const { return ZovYPathSpecA(*this, rel); }

ZovYPathSpecA ZovYPathSpecDirA::MakePath(const ZovYPathSpecFile& file) const { return ZovYPathSpecA(*this, file); }

ZovYPathSpecDirA ZovYPathSpecDirA::Combine(const ZovYPathSpecDirR& rel) const {
    ZovZString text = GetPathString();
    if (text.IsEmpty() && idList.object != nullptr) {
        CStringW wide;
        idList.object->GetPathW(wide, false);
        ZovZString converted;
        ZovYCStringWToString(converted, wide, codePage);
        if (!converted.IsEmpty()) {
            ZovYSetInternalPath(text, converted.GetString());
            text.codePage = codePage;
            if (!ZovYEndsWithSeparator(text.GetString(), codePage))
                text += '/';
        }
    }
    ZovYAppendText(text, rel.pathString);
    ZovYPathSpecDirA result;
    result.SetPath(text);
    return result;
}

ZovYPathSpecFolder ZovYPathSpecDirA::GetFolder() const {
    ZovYPathSpecFolder folder;
    ZovYPathSpecA path;
    path.SetPath(GetPathW());
    folder.SetPathString(path.GetFileName().GetString());
    return folder;
}

const char* ZovYPathSpecDirA::GetPathCStr() const {
    if (!fullPath.IsEmpty())
        return fullPath.GetString();
    if (!pathString.IsEmpty()) {
        ZovZString windows(nullptr, 0, codePage);
        ZovYSetWindowsPath(windows, pathString.GetString());
        const bool marked = ZovZIsMarkedText(windows.GetString());
        const int length = windows.GetLength();
        if (marked && length > 1 && windows.GetString()[length - 1] == '\\')
            windows = windows.Left(length - 1);  // marked text keeps the separator it was stored with
        if (IsBareRoot(windows.GetString() + (marked ? 1 : 0)))
            windows += '\\';
        if (marked) {
            fullPath = windows;
            fullPath.codePage = kZovZCodePageEscaped;
        } else {
            CStringW wide;
            INT16S status = 0;
            ZovYStringToCStringW(wide, windows, codePage, &status);
            ZovZString marked;
            if (status == 0 && ZovZMakeMarkedString(&marked, wide) == 0)
                fullPath = marked;
            fullPath.codePage = kZovZCodePageEscaped;
        }
    } else if (idList.object != nullptr) {
        if ((idList.object->GetAttributes() & SFGAO_LINK) != 0) {
            // A shortcut stands for the folder it points to.
            ZovZInterfaceRegistry::Init();
            const ZovYPathSpecA self(*this);
            ZovYshShellLink link;
            wchar_t target[kLinkTargetCapacity] = {};
            ZovZString marked;
            if (!link.LoadPathSpec(self, kStgmRead) || !link.GetPath(target, kLinkTargetCapacity) ||
                ZovZMakeMarkedString(&marked, target) != 0)
                ZovZMakeMarkedString(&marked, L"");
            fullPath = marked;
        } else {
            idList.object->GetPathEscaped(fullPath, true);
        }
        fullPath.codePage = kZovZCodePageEscaped;
    }
    return fullPath.GetString();
}

CStringW ZovYPathSpecDirA::GetPathW() const {
    ZovZStringW wide;
    if (wide.SetMarked(GetPathCStr()) != 0)
        return CStringW();
    return CStringW(wide.GetText());
}

const char* ZovYPathSpecDirA::ResolveLink() const {
    if (!linkTarget.IsEmpty())
        return linkTarget.GetString();
    if (!pathString.IsEmpty()) {
        linkTarget.codePage = codePage;
        ZovYSetInternalPath(linkTarget, pathString.GetString());
    } else if (idList.object != nullptr) {
        CStringW wide;
        idList.object->GetPathW(wide, false);
        if ((idList.object->GetAttributes() & SFGAO_LINK) != 0 && !wide.IsEmpty()) {
            ZovZInterfaceRegistry::Init();
            ZovYshShellLink link;
            CStringW target;
            if (link.Load(wide, kStgmRead) && !link.GetPath(target).IsEmpty())
                wide = target;
        }
        ZovZString converted;
        ZovYCStringWToString(converted, wide, codePage);
        linkTarget.codePage = codePage;
        ZovYSetInternalPath(linkTarget, converted.GetString());
    }
    return linkTarget.GetString();
}

bool ZovYPathSpecDirA::Create() const {
    const CStringW path = GetPathW();
    if (path.IsEmpty())
        return false;
    return ZovYCreateDirectoryTree(path);
}

bool ZovYPathSpecDirA::IsEmpty() const {
    const CStringW path = GetPathW();
    if (path.IsEmpty())
        return true;
    const wchar_t last = path.GetAt(path.GetLength() - 1);
    const CStringW pattern = (last == L'\\' || last == L'/') ? path + L"*.*" : path + L"\\*.*";
    CFileFind find;
    BOOL more = find.FindFile(pattern);
    bool empty = true;
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) {
            empty = false;
            break;
        }
    }
    find.Close();
    return empty;
}

bool ZovYPathSpecDirA::RemoveIfEmpty() const {
    if (!IsEmpty())
        return false;
    const CStringW path = GetPathW();
    // ".." in a folder's path may stand for a Unix name holding backslashes: never resolved here.
    if (path.IsEmpty() || ZovYHasDotComponent(path))
        return false;
    return ZovYDeletePath(path, ZovYEntryKind::Folder) == ZovYVerifyResult::Ok;
}
