// The one deletion of files and folders that every deletion of the program goes through.
//
// A deletion names an entry of a folder whose final path was taken once, from a handle on the
// folder, before the work in it began. The entry itself is opened (never the target of a link),
// refused when it is a junction or link or when its own final path is not exactly the folder's
// final path plus its name, and deleted through that same handle. So neither a link planted in the
// folder, nor a name that climbs out of it ("..\..\x" is one name on a Unix file system), nor a
// folder swapped for a link after it was checked can lead a deletion elsewhere: what is deleted is
// always the entry that the handle's final path shows, and that lies where the caller meant.
//
// Under Wine a Unix symbolic link to a file looks like a plain file and opening it opens its target;
// its final path is the target's, so it is refused by the comparison and both link and target stay.
#pragma once
#include <windows.h>
#include "CString.h"

enum class ZovYVerifyResult {
    Ok,            // deleted, or (ZovYVerifySubFolder, ZovYGetFolderFinalPath) verified
    Missing,       // no entry by that name
    BadName,       // a name that no Windows folder entry can hold: "", ".", "..", a separator, ':' ...
    ReparsePoint,  // the entry is a junction, symbolic link or other reparse point
    Elsewhere,     // its final path is not the folder's final path plus its name
    WrongKind,     // a folder where a file was meant, or a file where a folder was meant
    NotEmpty,      // a folder that still holds something
    Failed,        // it could not be opened, read or deleted (access denied, in use, ...)
};

enum class ZovYEntryKind { File, Folder };

// True when `name` can be a single entry of a Windows folder: not empty, not "." or "..", and none
// of the characters that a Windows name never holds ('\' '/' ':' '*' '?' '"' '<' '>' '|' and
// controls). A Unix name may hold them, and a path built from it would mean something else.
bool ZovYIsPlainEntryName(const wchar_t* name);

// `folderFinalPath` + '\' + `name`, without doubling the separator after a root ("\\?\C:\").
CStringW ZovYJoinFinalPath(const CStringW& folderFinalPath, const wchar_t* name);

// True when two final paths name the same entry: compared without regard to case, as the file
// system compares names (Wine reports the name as stored on disk, whatever case was asked for).
bool ZovYSameFinalPath(const wchar_t* a, const wchar_t* b);

// The final path of an open handle ("\\?\C:\...", "\\?\UNC\server\share\..."); false on failure.
bool ZovYGetFinalPath(HANDLE handle, CStringW& finalPath);

// Opens `folder` following links on the way to it and in its own name (a user's Desktop under Wine
// is a Unix link into $HOME) and gives its final path, the form that verified deletions in it are
// compared with: take it once, before the work in the folder begins. When `isLink` is given, it
// receives whether the folder's own entry is a junction or link: a reparse point by its attributes,
// or a final path that is not its parent's final path plus its name. Missing when there is no such
// folder, WrongKind for a file, Failed when it cannot be opened.
ZovYVerifyResult ZovYGetFolderFinalPath(const wchar_t* folder, CStringW& finalPath, bool* isLink = nullptr);

// Checks that the entry `name` of the folder whose final path is `folderFinalPath` is a plain folder
// lying exactly there (opened without following a link) and gives its final path, for the deletions
// inside it. Every deletion in it still verifies its own entry: the check is never trusted later.
ZovYVerifyResult ZovYVerifySubFolder(const CStringW& folderFinalPath, const wchar_t* name, CStringW& subFinalPath);

// Deletes the entry `name` of the folder whose final path is `folderFinalPath`: a file (its
// read-only attribute cleared first, and set again when the deletion fails) or an empty folder
// (NotEmpty otherwise). Nothing is deleted unless the result is Ok.
ZovYVerifyResult ZovYDeleteEntry(const CStringW& folderFinalPath, const wchar_t* name, ZovYEntryKind kind);

// Deletes the empty folder whose final path was taken earlier (ZovYGetFolderFinalPath,
// ZovYVerifySubFolder), as the entry of its parent: only when that entry's own final path is still
// exactly `folderFinalPath`. BadName for a root.
ZovYVerifyResult ZovYDeleteVerifiedFolder(const CStringW& folderFinalPath);

// Deletes the file or empty folder at `path`: the final path of its parent folder is taken here
// (links on the way to the parent followed), then the entry is deleted as ZovYDeleteEntry does.
// A root, or a path whose last component is not a plain name, gives BadName.
ZovYVerifyResult ZovYDeletePath(const wchar_t* path, ZovYEntryKind kind);
