// An owned shell item identifier list: a copy of an ITEMIDLIST allocated and freed through the
// shell's allocator, plus the state of one running enumeration of the folder it names. The object
// holds no list (NULL), the empty list (2 zero bytes: the desktop) or a list of items. Objects are
// destroyed through their exact type (the class is final and its destructor is not virtual).
#pragma once
#include <windows.h>
#include <shlobj.h>
#include "CString.h"
#include "ZovZCacheManKey.h"
#include "ZovZString.h"
#include "ZovZTypes.h"

class ZovYshShellEnumIDList;
class ZovYshShellFolder;

class ZovYshShellItemIDList final {
public:
    // Takes ownership of owned (from the shell allocator); NULL makes the empty list, the desktop.
    explicit ZovYshShellItemIDList(ITEMIDLIST* owned = nullptr);
    // A copy of the other's list (none when it has none); no enumeration is copied.
    ZovYshShellItemIDList(const ZovYshShellItemIDList& other);
    // A copy of raw; NULL gives no list (not the desktop).
    explicit ZovYshShellItemIDList(const ITEMIDLIST* raw);
    // The list decoded from its hexadecimal form (SetHex); the empty list when the text is rejected.
    explicit ZovYshShellItemIDList(const char* hexText);
    ~ZovYshShellItemIDList();
    ZovYshShellItemIDList& operator=(const ZovYshShellItemIDList&) = delete;

    // Ends a running enumeration, then holds a copy of raw; false (and no list) for NULL or a failed
    // allocation.
    virtual bool SetIDList(const ITEMIDLIST* raw);
    virtual ITEMIDLIST* GetIDList() const { return m_list; }
    // New lists and folders below are owned by the caller; NULL when there is nothing to give.
    virtual ZovYshShellItemIDList* GetParent() const;
    virtual ZovYshShellItemIDList* GetParentOfPath() const;
    virtual ZovYshShellItemIDList* GetLastItem() const;
    virtual ZovYshShellItemIDList* GetFileSystemRoot() const;
    virtual bool GetDescriptionId(INT32U* out) const;
    virtual INT32U GetItemCount() const;
    // Bytes including the terminator: 0 for no list, 2 for the empty list.
    virtual INT32U GetSize() const { return GetIDListSize(m_list); }
    virtual ZovZString& GetPath(ZovZString& out, INT32U codePage, bool resolveLinks) const;
    virtual CStringW& GetPathW(CStringW& out, bool checkName) const;
    virtual ZovZString& GetLinkTarget(ZovZString& out, INT32U codePage, bool force) const;
    virtual ZovZString& GetPathEscaped(ZovZString& out, bool marked) const;
    virtual CStringW& GetDisplayName(CStringW& out) const;
    virtual CStringW& GetTypeName(CStringW& out) const;
    // SFGAO bits; 0 when the call fails or reports SFGAO_VALIDATE.
    virtual INT32U GetAttributes() const;
    virtual bool GetAttributesOf(INT32U* inOut) const;
    virtual INT32S GetSysIconIndex(INT32U flags) const;
    virtual bool HasSubFolder() const;
    virtual bool IsFileSystem() const;
    virtual bool IsFileSystemFolder() const;
    virtual bool IsFile() const;
    virtual bool IsLink() const;
    // The resolved target list of a shortcut item, or NULL.
    virtual ZovYshShellItemIDList* ResolveLink() const;
    virtual ZovYshShellFolder* BindToShellFolder() const;
    virtual ZovYshShellFolder* GetParentFolder() const;
    // Two upper-case hexadecimal digits per byte, terminator included, tagged 65001; "" for no list.
    virtual ZovZString& ToHex(ZovZString& out) const;
    virtual ZovZCacheManKey& GetCacheKey(ZovZCacheManKey& out) const;
    virtual bool BeginEnum(INT32U flags, HWND owner);
    // The next child: relative gives the shell's one-item list, else this list followed by it.
    // NULL (and the enumeration ended) when there is none.
    virtual ZovYshShellItemIDList* Next(bool relative);
    virtual void EndEnum();
    // SHGetPathFromIDListW: buffer must hold MAX_PATH (260) characters.
    virtual bool GetPathFromIDList(wchar_t* buffer) const;
    // The file-system path into buffer (capacity characters), with the optional plug-in as a second
    // road; false (buffer empty) when there is no path or it does not fit.
    virtual bool GetPathBuffer(wchar_t* buffer, INT32U capacity) const;
    // Frees the list, then holds a zero-filled block of size bytes (none for 0); returns it.
    virtual ITEMIDLIST* Alloc(INT32U size);
    virtual void Free();
    virtual bool GetFileInfo(SHFILEINFOW* info, INT32U flags) const;
    virtual INT32U GetIDListSize(const ITEMIDLIST* p) const;
    virtual INT32U GetParentSize(const ITEMIDLIST* p) const;

    // The list that hexText encodes: 0, or -1 when the text is not a well-formed list (not
    // hexadecimal, shorter than 4 digits, odd, or item counts that run past the text or leave no
    // terminator). A rejected text leaves the empty list.
    INT16S SetHex(const char* hexText);
    // Own items followed by the other's items; unchanged when this has no list or on failure.
    void Append(const ZovYshShellItemIDList& other);
    // Same item of the namespace. A comparison that the shell fails counts as different.
    bool IsEqualIDList(const ZovYshShellItemIDList& other) const;

    static ZovYshShellItemIDList* ParentOfPath(const wchar_t* path);
    static ZovYshShellItemIDList* ParseDisplayName(const wchar_t* path, HWND owner);

private:
    // Converts a wide path into out as GetPath does (escaped for 65530).
    static void StoreWidePath(ZovZString& out, const wchar_t* path, INT32U codePage);

    ITEMIDLIST* m_list;
    ZovYshShellEnumIDList* m_enum;
};

// The special folder csidl (SHGetSpecialFolderLocation), owned by the caller; NULL unless S_OK.
ZovYshShellItemIDList* ZovYshGetSpecialFolderIDList(int csidl, HWND owner);
