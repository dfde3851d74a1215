// Folder walks and tree deletion: the file entries below a folder collected through the file
// system (with their dates and sizes) or through the shell namespace (with its sub-folders, a
// cancel check and an accept callback), and a folder deleted with everything in it.
//
// No walk descends into a sub-folder that is a junction, symbolic link or other reparse point (nor,
// in the shell walk, into a shortcut's target): what a link inside a tree points to is not part of
// the tree. The tree deletion removes every entry through the verified deletion (ZovYVerifiedDelete.h),
// so neither a link nor a name that climbs out of its folder leads it elsewhere.
#pragma once
#include "ZovYPathSpecA.h"
#include "ZovYPathSpecDirA.h"
#include "ZovYPathSpecFileKind.h"
#include "ZovZList.h"
#include "ZovZTypes.h"

// Asked before each item of the shell walk and at its end; true stops the walk.
class ZovYEnumCancel {
public:
    virtual ~ZovYEnumCancel() {}
    virtual bool IsCancelled() = 0;
};

// Asked for each entry of the shell walk before it is kept; false drops it.
typedef bool (*ZovYEnumAcceptFunc)(ZovYPathSpecA* entry, INT64S param);

// Appends the files below folder (hidden and system ones included, in the order the file system
// gives them, a sub-folder's files where the sub-folder is met), each with its three dates (local
// time) and its size. filters (used when not NULL and filterCount >= 1) keep the files whose
// extension equals one of theirs without regard to case. depth 0: the folder only; n > 0: n levels
// of sub-folders; < 0: no limit. 0 when this call or one of its sub-walks added a file; -1 when
// none was added, when the folder is unset or cannot be listed, or when a name cannot be taken into
// a path in the path code page (the walk of that folder stops there). Names that no Windows entry
// can hold (a Unix name holding '\', say) are passed over: a path made of them would lie elsewhere.
INT16S ZovYEnumFiles(ZovZListTemplate<ZovYPathSpecA>& files, const ZovYPathSpecDirA& folder,
                     const ZovYPathSpecFileKind* filters, INT32S filterCount, INT32S depth);

// Appends the non-folder items below folder as the shell lists them (hidden items not asked for),
// and, when folders is given, every file-system sub-folder in pre-order. filters (filterCount > 0)
// and accept drop items; depth as for ZovYEnumFiles, except that -2 lists the folder's sub-folders
// as entries in files and does not descend. 0 when files holds an element afterwards, 1001 when it
// holds none, -1 when the folder has no shell identity or cannot be enumerated, 1 when cancel
// reports cancellation at the end (over the other values).
INT16S ZovYEnumShellItems(ZovZListTemplate<ZovYPathSpecA>& files, const ZovYPathSpecDirA& folder,
                          const ZovYPathSpecFileKind* filters, INT32U filterCount, INT32S depth,
                          ZovZListTemplate<ZovYPathSpecDirA>* folders, ZovYEnumCancel* cancel,
                          ZovYEnumAcceptFunc accept, INT64S param);

// Deletes every file below root, then every emptied sub-folder from the deepest up, then root when
// it is empty; each entry through the verified deletion, read-only files included. What cannot be
// deleted stays (a link inside the tree stays, and what it points to is never touched). A root that
// is itself a junction or link is not entered: it stays, and so does what it leads to. 1 when root
// itself was removed, else 0.
INT16S ZovYDeleteFolderTree(const ZovYPathSpecDirA& root);
