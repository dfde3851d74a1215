// An absolute file path: an absolute folder and a file name with its extension, optionally backed
// by a shell item identifier list, with the file's three times and its size as a folder walk found
// them. Any Windows path is made absolute and split at its last separator; the path is rendered for
// Windows, compared, and the file tested, deleted (through the verified deletion) and renamed.
#pragma once
#include <windows.h>  // before the class: DeleteFile is a macro of its names
#include "CString.h"
#include "ZovYDateTime.h"
#include "ZovYPathSpecBase.h"
#include "ZovYPathSpecDirA.h"
#include "ZovYPathSpecFile.h"
#include "ZovYPathSpecFileKind.h"
#include "ZovYPathSpecR.h"
#include "ZovZStDeleter.h"
#include "ZovZString.h"

class ZovYshShellItemIDList;
class ZovZObjContainer;
class ZovZStorage;

class ZovYPathSpecA : public ZovYPathSpecBase {
public:
    // Own attribute bits (GetAttributes).
    static const INT32U kAttrReadOnly = 1;
    static const INT32U kAttrHidden = 2;
    static const INT32U kAttrSystem = 4;
    static const INT32U kAttrFolder = 8;

    // Empty folder and file; times invalid, size 0.
    ZovYPathSpecA();
    // base combined with rel's folder part, and rel's file.
    ZovYPathSpecA(const ZovYPathSpecDirA& base, const ZovYPathSpecR& rel);
    // The folder itself as a path: its identifier list (SetIDList), else its wide path
    // (SetPath), so its last component becomes the file name.
    explicit ZovYPathSpecA(const ZovYPathSpecDirA& folder);
    ZovYPathSpecA(const ZovYPathSpecDirA& d, const ZovYPathSpecFile& f);
    // Everything copied, the identifier list deep; the cache empty.
    ZovYPathSpecA(const ZovYPathSpecA& other);
    ~ZovYPathSpecA() override;

    // Code page, folder, file, a deep copy of the identifier list, times and size.
    virtual void Assign(const ZovYPathSpecA& other);
    // True when neither is set; else same folder (IsSameDir) and equal file names.
    virtual bool IsEqual(const ZovYPathSpecA& other) const;
    virtual bool IsNotEqual(const ZovYPathSpecA& other) const;
    // GetName(true) of both without ASCII case; the extension plays no part.
    virtual int Compare(const ZovYPathSpecA& other) const;
    // A name (without extension) and a set folder.
    virtual bool IsSet() const;
    // The file or folder exists.
    virtual bool Exists() const;
    // Display text: folder, "\" and file; with maxLen >= 0 the file part kept and the folder cut.
    virtual ZovZString GetPath(int maxLen) const;
    // The text converted into the object's code page, then SetPath(const char*).
    virtual INT16S SetPath(const wchar_t* text);
    // A copy of list; its file-system path (when it has one) parsed; -1 when no copy can be made.
    virtual INT16S SetIDList(const ZovYshShellItemIDList* list);
    // The parsing step: "" clears; the path made absolute (GetFullPathNameW, any length), converted
    // into the object's code page (a failure returned) and split at its last separator into the
    // folder and the file. -1 when the system gives no full path.
    virtual INT16S SetPath(const CStringW& path);
    // NULL or "" clears; marked text decoded, other text read in the object's code page.
    virtual INT16S SetPath(const char* text);
    // The text read in its own code page; -1 for the library default (untagged) code page.
    virtual INT16S SetPath(const ZovZString& text);
    // Renames the file to target's path; 0, or -1 when the system refuses (an existing target
    // included). This object keeps its path.
    virtual INT16S MoveTo(const ZovYPathSpecA& target) const;
    // Folder, file, cache and identifier list emptied; times and size kept.
    virtual void Clear();
    virtual INT16S SetFileName(const char* fileName);
    virtual ZovZString GetFileName() const;
    virtual ZovZString GetFileName2() const;
    virtual INT16S SetName(const ZovZString& name);
    virtual INT16S SetName(const char* name);
    // The name without extension, after the folder and "\" when withDir and the folder is set.
    virtual ZovZString GetName(bool withDir) const;
    virtual INT16S SetFileKind(const ZovYPathSpecFileKind& fileKind);
    virtual ZovYPathSpecFileKind GetFileKind() const;
    virtual INT16S SetKind(INT32U kind);
    virtual INT32U GetKind() const;
    virtual void MakeExtUpper();
    virtual void MakeExtLower();
    // GetAttributes has the folder bit.
    virtual bool IsDirectory() const;
    // The path as a folder (its identifier list, or its marked full path); false unless it is one.
    virtual bool ToDirA(ZovYPathSpecDirA& out) const;
    virtual ZovYPathSpecFile GetFile() const;
    // A copy of the folder; a path known by an identifier list alone gives its parent's list.
    virtual ZovYPathSpecDirA GetDirA() const;
    // The full path in Windows form as marked text (fills fullPath); empty when the folder is unset.
    virtual const char* GetPathCStr() const;
    // A new storage object (not opened) for the file in the container; 0, or -1 when none can be made.
    virtual INT16S AddStorageTo(ZovZObjContainer& container) const;
    // A new storage object (not opened) for the file, owned by the caller; NULL when none can be made.
    virtual ZovZStorage* OpenStorage() const;
    // out (and the result) = 0xFFFFFFFF, or the low 32 bits of the last-write time (seconds since 1970).
    virtual INT32U GetModifyTime(INT32U& out) const;
    virtual int GetDriveNumber() const;

    // GetPathCStr decoded; empty when it does not decode.
    CStringW GetPathW() const;
    // Own attribute bits (kAttr...): from the identifier list's shell attributes, else from the
    // file system; 0 when they cannot be read.
    INT32U GetAttributes() const;
    // Deletes the file through the verified deletion: the read-only attribute is cleared first;
    // nothing is deleted when the entry is a link (to a file outside, say), when the name is not a
    // plain name ("..\x" from a Unix folder), or when the folder path holds a "." or ".." part.
    // 0 when the file was removed, -1 otherwise.
    INT16S DeleteFile() const;

    ZovYPathSpecDirA dir;
    ZovYPathSpecFile file;
    mutable ZovZString fullPath;  // marked Windows form; empty until GetPathCStr
    ZovZStDeleter<ZovYshShellItemIDList> idList;
    ZovYDateTime creationTime;  // local time; invalid until a walk sets it
    ZovYDateTime writeTime;
    ZovYDateTime accessTime;
    INT64U size;
};
