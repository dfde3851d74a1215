// The one deletion of files and folders that every deletion of the program goes through.
//
// A deletion names an entry of a folder that was verified once and is held open since, before the
// work in it began (ZovYVerifiedFolder). The entry itself is opened (never the target of a link),
// refused when it is a junction or link, when it is not the file or folder that the held folder
// lists by that name (compared by file identity), when it is a file with another name elsewhere (a
// hard link), or when its own final path is not exactly the folder's final path plus its name, and
// deleted through that same handle. On Windows that is the whole story: neither a link planted in
// the folder, nor a name that climbs out of it ("..\..\x" is one name on a Unix file system), nor
// a folder swapped for a link after it was checked, or again and again while the work goes on, can
// lead a deletion elsewhere. (A folder is known by its path at the moment it is checked: one
// exchanged for another plain folder before that is the folder cleaned.)
//
// The entry is opened for its deletion sharing nothing: a handle of somebody else's that reads,
// writes or deletes it makes the deletion fail (nothing is marked), and none can be opened while
// the deletion is under way, so the close that deletes is the run's own. A handle that asks for
// attributes alone is not held off by share modes: on Windows it leaves the deletion pending, the
// file's own by no name, which counts as gone; under Wine it delays the deletion, by name, to its
// own close, when none of the checks below run (the look after the close then finds the name and
// reports Elsewhere, though the file goes later).
//
// Under Wine the server deletes a marked file when its handle closes, by the name it was opened
// by, after a check of its own that the name still leads to the file; a folder on the way renamed
// or exchanged between that check and the unlink sends the deletion elsewhere, and no program can
// close that gap. What a deletion watches are the change times (which any exchange, rename, new or
// removed entry in a folder moves on) of the folders on its way: the held folder, the held folders
// it was verified in, and the folders that the one taken by its path lies in, up to the drive
// (held from when it was taken, for their times alone). This rests on the file system giving a
// change that follows a reading of the time a newer time, as Linux does from 6.13 on ext4, xfs,
// btrfs and tmpfs.
// - From just before the entry is opened until just before its handle closes, none of them may
//   change; otherwise the deletion is withdrawn.
// - After the close, those above the folder whose entry went must still have the times read just
//   before it (a rename or exchange on the way moves the time of the folder it lies in; the
//   deletion itself moves only the times of the folder it went from). Otherwise the deletion may
//   have gone elsewhere: it is reported as not done, and a file still there gets its read-only bit
//   back.
// - Then the name must be gone from the folder it lay in. A file's name is looked up only when
//   that folder's last-write time stayed: an entry gone from it moves that time, and whoever could
//   move it (an entry made or removed in that very folder) could as well take the name away, which
//   beats the look by name too. So an attributes-only handle of somebody else's, with an entry made
//   in the folder at the close, leaves a file reported Ok that goes only when that handle closes. A
//   folder taken by its path is always looked for again after its own deletion.
// Every held folder whose time moved is marked, and what lies in a marked folder is left alone
// from then on, the folder itself included; for a folder above the one taken by its path, that one
// is marked.
//
// Under Wine a Unix symbolic link to a file looks like a plain file and opening it opens its target;
// its final path is the target's, so it is refused by the comparison and both link and target stay.
#pragma once
#include <windows.h>
#include <vector>
#include "CString.h"
#include "ZovYFileHandle.h"

enum class ZovYVerifyResult {
    Ok,            // deleted, or (ZovYVerifySubFolder, ZovYGetFolderFinalPath) verified
    Missing,       // no entry by that name
    BadName,       // a name that no Windows folder entry can hold: "", ".", "..", a separator, ':' ...
    ReparsePoint,  // the entry is a junction, symbolic link or other reparse point
    HardLinked,    // a file with another name as well: somebody else's file too
    Elsewhere,     // not the entry the folder lists, or not lying there, or a folder on its way changed
                   // meanwhile, or still there after its deletion: not reported deleted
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
// Wine's GetFinalPathNameByHandleW reads the name into a buffer of its own of about MAX_PATH
// characters and fails with ERROR_MORE_DATA whatever room it is given once the path reaches 268
// characters; the handle's object name, read here with room enough, then gives the same path.
bool ZovYGetFinalPath(HANDLE handle, CStringW& finalPath);

// A folder verified once and held open for as long as deletions in it go on: its final path, and
// its identity (volume serial and file index; the inode under Wine). Each deletion in it compares
// the identity of the entry it opened with the identity that this folder, read through its own
// handle, lists for that name. Under Wine a name is resolved again after the open and a deletion
// at close goes by that name, so a folder exchanged for a link between those moments could send the
// deletion elsewhere; pinned to the file that this folder holds, the deletion is refused there
// instead. A folder taken by ZovYVerifySubFolder also knows the held folder it lies in: that one
// must stay where it is, unmoved, for as long as this one is held. A folder taken by its path holds
// the folders it lies in, for their change times. One owner; moved, never copied.
class ZovYVerifiedFolder {
public:
    ZovYVerifiedFolder() = default;
    ~ZovYVerifiedFolder() { Close(); }
    ZovYVerifiedFolder(ZovYVerifiedFolder&& other) noexcept { *this = static_cast<ZovYVerifiedFolder&&>(other); }
    ZovYVerifiedFolder& operator=(ZovYVerifiedFolder&& other) noexcept;
    ZovYVerifiedFolder(const ZovYVerifiedFolder&) = delete;
    ZovYVerifiedFolder& operator=(const ZovYVerifiedFolder&) = delete;

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    // "\\?\C:\...": the form that the entries' final paths are compared with, and that the
    // folder is listed by. Empty when not open.
    const CStringW& FinalPath() const { return m_finalPath; }
    void Close();

private:
    friend struct ZovYVerifiedFolderAccess;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    CStringW m_finalPath;
    DWORD m_volume = 0;
    ULONGLONG m_index = 0;
    // The held folder this one was verified in; null for a folder taken by its path.
    const ZovYVerifiedFolder* m_parent = nullptr;
    // For a folder taken by its path: the folders it lies in, nearest first, up to the drive's root
    // (a share's), opened for their attributes alone, so that they hold nobody off.
    std::vector<ZovYFileHandle> m_above;
    // Set once a deletion here met anything but what it checked: a file opened by path that was not
    // the one this folder lists or did not lie here, this folder's change time moved while a
    // deletion on its way was under way, or a name still here after its deletion. A folder on the way is being
    // exchanged, and Wine's server deletes at close by name, after a check of its own that an
    // exchange can slip between; so nothing more is deleted in this folder, nor in the held folders
    // verified in it, and the folder itself is not deleted.
    mutable bool m_tampered = false;
};

// Opens `folder` following links on the way to it and in its own name (a user's Desktop under Wine
// is a Unix link into $HOME) and holds it: take it once, before the work in the folder begins.
// When `isLink` is given, it receives whether the folder's own entry is a junction or link: a
// reparse point by its attributes, or a final path that is not its parent's final path plus its
// name. Missing when there is no such folder, WrongKind for a file, Failed when it cannot be opened.
ZovYVerifyResult ZovYOpenVerifiedFolder(const wchar_t* folder, ZovYVerifiedFolder& verified, bool* isLink = nullptr);

// The final path alone, as ZovYOpenVerifiedFolder takes it (the folder is not held).
ZovYVerifyResult ZovYGetFolderFinalPath(const wchar_t* folder, CStringW& finalPath, bool* isLink = nullptr);

// Checks that the entry `name` of `folder` is a plain folder lying exactly there (opened without
// following a link, and the very folder that `folder` lists by that name) and holds it in `sub`,
// for the deletions inside it. Every deletion in it still verifies its own entry.
ZovYVerifyResult ZovYVerifySubFolder(const ZovYVerifiedFolder& folder, const wchar_t* name, ZovYVerifiedFolder& sub);

// Deletes the entry `name` of `folder`: a file (its read-only attribute cleared first, and set
// again whenever the file stays) or an empty folder (NotEmpty otherwise). Ok only for an entry that
// went from `folder` (under Wine but for the attributes-only handle above). Elsewhere when the entry
// opened is not the one that `folder` lists or does not lie there, when a folder on its way changed
// while the deletion was under way (withdrawn before the close; seen only after it, the deletion may
// have gone, or under Wine gone elsewhere, which nothing else reports), and, once a held folder is
// marked, from then on for every entry of it and of the held folders verified in it. Failed when the entry cannot be opened for its deletion (another handle that
// reads, writes or deletes it, for one), or when a file that stays could not get its read-only
// attribute back. A name that the file system reads as another (ending in '.' or ' ') is a BadName.
ZovYVerifyResult ZovYDeleteEntry(const ZovYVerifiedFolder& folder, const wchar_t* name, ZovYEntryKind kind);

// Deletes the held folder itself when it is empty, as the entry of its parent: only when that
// entry, opened sharing nothing, is the very folder held and its final path is still exactly the
// folder's, and when the folders on its way do not change meanwhile. Elsewhere, and nothing
// deleted, when the folder or a held folder it lies in is marked. Ok only when, after the close,
// the folders above the one it lay in kept their times and the folder is no longer there by its
// name (under Wine an entry made in it at the close, or another's attributes-only handle on it,
// keeps it). Failed when the entry cannot be opened (another handle that lists, reads or deletes
// it, for one). On Ok the folder is released (it goes when no handle is left on it); otherwise it
// stays held unless the deletion reached its close. BadName for a root.
ZovYVerifyResult ZovYDeleteVerifiedFolder(ZovYVerifiedFolder& folder);

// Deletes the file or empty folder at `path`: its parent folder is taken here (links on the way to
// the parent followed), then the entry is deleted as ZovYDeleteEntry does.
// A root, or a path whose last component is not a plain name, gives BadName.
ZovYVerifyResult ZovYDeletePath(const wchar_t* path, ZovYEntryKind kind);
