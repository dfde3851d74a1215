// An absolute folder, known by a path text (internal form: '/' between components, ending with
// '/'), by a shell item identifier list (a special folder, any shell item), or both. It renders the
// folder for Windows (wide path, marked narrow path, a shortened display text), compares folders,
// and tests, creates and removes the folder on disk. The Windows form has no trailing separator,
// except that a root keeps its own ("C:\", "\"): "C:" alone would mean that drive's current folder.
#pragma once
#include "CString.h"
#include "ZovYPathSpecDirR.h"
#include "ZovYPathSpecFile.h"
#include "ZovYPathSpecString.h"
#include "ZovZStDeleter.h"
#include "ZovZString.h"

class ZovYPathSpecA;
class ZovYPathSpecR;
class ZovYshShellItemIDList;

class ZovYPathSpecDirA : public ZovYPathSpecString {
public:
    // Empty path (process default code page), empty caches, no identifier list.
    ZovYPathSpecDirA();
    // Code page and path string; a deep copy of the identifier list; empty caches.
    ZovYPathSpecDirA(const ZovYPathSpecDirA& other);
    ~ZovYPathSpecDirA() override;

    // True when neither folder is set; else the path strings without ASCII case (two folders
    // known only by identifier lists are equal here: IsSameDir tells them apart).
    bool IsEqual(const ZovYPathSpecString& other) const override;
    // A path string or an identifier list.
    bool IsSet() const override;
    // Display text in the object's code page: the path string in Windows form (or the wide path
    // when there is none); maxLen < 0 the whole text, 0..2 empty, otherwise a text longer than
    // maxLen bytes becomes "..." and its last maxLen - 3 bytes.
    ZovZString GetPath(int maxLen) const override;

    // Caches emptied; code page and path string of other; a deep copy of its identifier list
    // (or none).
    virtual void AssignDir(const ZovYPathSpecDirA& other);
    virtual bool IsNotSameDir(const ZovYPathSpecDirA& other) const;
    // True when neither is set; both with identifier lists: the shell compares the lists;
    // otherwise the marked full paths without ASCII case.
    virtual bool IsSameDir(const ZovYPathSpecDirA& other) const;
    // 0 for A: .. 25 for Z:, -1 for none.
    virtual int GetDriveNumber() const;
    // The wide path converted into the object's code page, then the store step. A path the code
    // page cannot hold returns the conversion's status and changes nothing. "" clears.
    virtual INT16S SetPath(const CStringW& path);
    // Caches emptied, a copy of list held in place of the one held, the path string emptied;
    // 0 (-1 and nothing changed for NULL).
    virtual INT16S SetIDList(const ZovYshShellItemIDList* list);
    // text taken in the object's code page, straight to the store step; NULL or "" clears.
    virtual INT16S SetPathDirect(const char* text);
    // Marked text decoded, other text read in the object's code page, then SetPath(CStringW). A
    // text that does not decode returns that status and changes nothing.
    virtual INT16S SetPath(const char* text);
    virtual INT16S SetPath2(const char* text);
    // Caches, path string and identifier list emptied.
    virtual void Clear();
    virtual ZovYPathSpecA MakePath(const ZovYPathSpecR& rel) const;
    virtual ZovYPathSpecA MakePath(const ZovYPathSpecFile& file) const;
    // A new folder (process default code page): this folder's internal text (or its identifier
    // list's file-system path) followed by rel's.
    virtual ZovYPathSpecDirA Combine(const ZovYPathSpecDirR& rel) const;
    // The last component as a folder name ("Photos" for C:\Work\Photos; empty when unset).
    virtual ZovYPathSpecFolder GetFolder() const;
    // The full path in Windows form as marked text (fills fullPath): from the path string, else
    // from the identifier list (a shortcut item gives its target; the marker alone when that
    // fails). Valid until the next change of the folder.
    virtual const char* GetPathCStr() const;
    // The path string in internal form, or the identifier list's path (a shortcut's target),
    // in the object's code page with '/' separators (fills linkTarget).
    virtual const char* ResolveLink() const;
    // Makes the folder and its missing parents; true when it exists afterwards or is a root.
    virtual bool Create() const;
    // Removes the folder when it is empty, through the verified deletion (a folder that is a link,
    // or whose path holds a "." or ".." component, is never removed); true when it was removed.
    virtual bool RemoveIfEmpty() const;
    // True when a search of the folder finds nothing but "." and ".." (also when it cannot be
    // searched: missing, not a folder, no access, no path).
    virtual bool IsEmpty() const;

    // The store step: text converted into the object's code page (a failure returned, nothing
    // changed), caches emptied, "" clears the folder; else the folder store rule ('\' turned into
    // '/', a '/' appended; marked text unchanged). An identifier list held stays.
    INT16S SetPath(const ZovZString& text);
    // GetPathCStr decoded; empty when it does not decode.
    CStringW GetPathW() const;

    mutable ZovZString fullPath;    // marked Windows form; empty until GetPathCStr
    mutable ZovZString linkTarget;  // internal form; empty until ResolveLink
    ZovZStDeleter<ZovYshShellItemIDList> idList;

private:
    void EmptyCaches() const;
};
