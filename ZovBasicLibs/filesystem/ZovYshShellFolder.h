// Wrapper of IShellFolder: the desktop folder and the folders bound below it.
#pragma once
#include <windows.h>
#include <shobjidl.h>
#include "ZovYshBase.h"

class ZovYshShellItemIDList;
class ZovYshShellEnumIDList;

class ZovYshShellFolder : public ZovYshBase {
public:
    explicit ZovYshShellFolder(IShellFolder* p) : ZovYshBase(p) {}

    // The desktop folder (SHGetDesktopFolder), or NULL.
    static ZovYshShellFolder* GetDesktopFolder();
    // A second wrapper with its own reference to the same folder, or NULL.
    ZovYshShellFolder* Clone();
    // The folder named by item (relative to this folder), or NULL.
    ZovYshShellFolder* BindToObject(const ZovYshShellItemIDList& item);
    // An enumerator of the folder's children, or NULL (also when there is nothing to list).
    ZovYshShellEnumIDList* EnumObjects(INT32U flags, HWND owner);
    // The shell's order of a and b: negative, 0 or positive. A failed comparison, an empty wrapper
    // or a missing list gives 0; *compared (when given) then says false, so that 0 is never taken
    // for "same" when the shell did not compare.
    INT16S CompareIDs(const ZovYshShellItemIDList& a, const ZovYshShellItemIDList& b, bool* compared = nullptr);
    // The parsed list of path (owned by the caller), or NULL.
    ZovYshShellItemIDList* ParseDisplayName(const wchar_t* path, HWND owner);
    // The shell's description id of child (shell 4.70 or later only).
    bool GetDescriptionId(const ZovYshShellItemIDList& child, INT32U* out);

    IShellFolder* Get() const { return static_cast<IShellFolder*>(m_interface); }
};
