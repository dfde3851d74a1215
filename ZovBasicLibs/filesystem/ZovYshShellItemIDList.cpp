#include "ZovYshShellItemIDList.h"
#include <cstring>
#include <cwchar>
#include <string>
#include "ZovYCStringPath.h"
#include "ZovYSDKLoader.h"
#include "ZovYshMalloc.h"
#include "ZovYshShellEnumIDList.h"
#include "ZovYshShellFolder.h"
#include "ZovYshShellLink.h"
#include "ZovZBuffer.h"
#include "ZovZInterfaceRegistry.h"
#include "ZovZStringW.h"

namespace {
const INT32U kTerminatorBytes = 2;
const INT32U kShortPathCapacity = MAX_PATH;  // 260
const INT32U kLongPathCapacity = 520;
const INT32U kStgmRead = 0;
const INT32U kResolveNoUi = SLR_NO_UI;
const INT32U kResolveTimeoutMs = 1;
const INT32S kPluginTakeMode = 1;
const DWORD kDisplayNameSigdn = 0x80028000;  // SIGDN_DESKTOPABSOLUTEPARSING

INT32U ItemBytes(const BYTE* item) { return static_cast<INT32U>(item[0]) | (static_cast<INT32U>(item[1]) << 8); }

const BYTE* Bytes(const ITEMIDLIST* p) { return reinterpret_cast<const BYTE*>(p); }

// A new list from the shell allocator: the first `itemBytes` bytes of src and a terminator.
ITEMIDLIST* NewListFrom(const BYTE* src, INT32U itemBytes) {
    ZovYshMalloc allocator;
    BYTE* block = static_cast<BYTE*>(allocator.Alloc(itemBytes + kTerminatorBytes));
    if (block != nullptr && itemBytes != 0)
        std::memcpy(block, src, itemBytes);
    return reinterpret_cast<ITEMIDLIST*>(block);
}

// Copies src into buffer when it fits with its terminator; otherwise the buffer stays empty.
bool CopyBounded(wchar_t* buffer, INT32U capacity, const wchar_t* src) {
    const size_t length = wcslen(src);
    if (length >= capacity) {
        buffer[0] = 0;
        return false;
    }
    std::memcpy(buffer, src, (length + 1) * sizeof(wchar_t));
    return true;
}

// One reference to a COM interface, released when the holder goes.
template <class T>
class ComReference {
public:
    ComReference() = default;
    ~ComReference() {
        if (m_p != nullptr)
            m_p->Release();
    }
    ComReference(const ComReference&) = delete;
    ComReference& operator=(const ComReference&) = delete;
    T** Out() { return &m_p; }
    T* Get() const { return m_p; }

private:
    T* m_p = nullptr;
};

// A block that the shell allocated with CoTaskMemAlloc, freed when the holder goes.
template <class T>
class CoTaskMemBlock {
public:
    CoTaskMemBlock() = default;
    ~CoTaskMemBlock() { ::CoTaskMemFree(m_p); }
    CoTaskMemBlock(const CoTaskMemBlock&) = delete;
    CoTaskMemBlock& operator=(const CoTaskMemBlock&) = delete;
    T** Out() { return &m_p; }
    T* Get() const { return m_p; }

private:
    T* m_p = nullptr;
};

ZovZString EmptyText(INT32U codePage) { return ZovZString(nullptr, 0x7FFFFFFF, codePage); }
}  // namespace

ZovYshShellItemIDList::ZovYshShellItemIDList(ITEMIDLIST* owned) : m_list(owned), m_enum(nullptr) {
    if (m_list == nullptr)
        Alloc(kTerminatorBytes);
}

ZovYshShellItemIDList::ZovYshShellItemIDList(const ZovYshShellItemIDList& other) : m_list(nullptr), m_enum(nullptr) {
    const INT32U size = other.GetSize();
    if (size != 0)
        m_list = NewListFrom(Bytes(other.m_list), size - kTerminatorBytes);
}

ZovYshShellItemIDList::ZovYshShellItemIDList(const ITEMIDLIST* raw) : m_list(nullptr), m_enum(nullptr) { SetIDList(raw); }

ZovYshShellItemIDList::ZovYshShellItemIDList(const char* hexText) : m_list(nullptr), m_enum(nullptr) { SetHex(hexText); }

ZovYshShellItemIDList::~ZovYshShellItemIDList() {
    EndEnum();
    Free();
}

bool ZovYshShellItemIDList::SetIDList(const ITEMIDLIST* raw) {
    EndEnum();
    if (raw == nullptr) {
        Free();
        return false;
    }
    // Copied before the old list is freed: raw may be this object's own list.
    ITEMIDLIST* copy = NewListFrom(Bytes(raw), GetIDListSize(raw) - kTerminatorBytes);
    Free();
    m_list = copy;
    return m_list != nullptr;
}

ZovYshShellItemIDList* ZovYshShellItemIDList::GetParent() const {
    if (m_list == nullptr || GetItemCount() == 0)
        return nullptr;
    ITEMIDLIST* parent = NewListFrom(Bytes(m_list), GetParentSize(m_list) - kTerminatorBytes);
    if (parent == nullptr)
        return nullptr;
    return new ZovYshShellItemIDList(parent);
}

ZovYshShellItemIDList* ZovYshShellItemIDList::GetParentOfPath() const {
    if (m_list == nullptr)
        return nullptr;
    wchar_t path[kShortPathCapacity] = {};
    if (::SHGetPathFromIDListW(m_list, path) != TRUE)
        return nullptr;
    return ParentOfPath(path);
}

ZovYshShellItemIDList* ZovYshShellItemIDList::GetLastItem() const {
    if (m_list == nullptr)
        return nullptr;
    if (GetItemCount() == 0)
        return new ZovYshShellItemIDList();
    const INT32U parentItems = GetParentSize(m_list) - kTerminatorBytes;
    const BYTE* last = Bytes(m_list) + parentItems;
    ITEMIDLIST* copy = NewListFrom(last, ItemBytes(last));
    if (copy == nullptr)
        return nullptr;
    return new ZovYshShellItemIDList(copy);
}

ZovYshShellItemIDList* ZovYshShellItemIDList::GetFileSystemRoot() const {
    ZovYshShellItemIDList* candidate = IsFileSystemFolder() ? new ZovYshShellItemIDList(*this) : nullptr;
    ZovYshShellItemIDList* p = GetParent();
    while (p != nullptr) {
        if (p->IsFileSystemFolder()) {
            delete candidate;
            candidate = new ZovYshShellItemIDList(*p);
        } else if (candidate != nullptr) {
            delete p;
            break;
        }
        ZovYshShellItemIDList* up = p->GetParent();
        delete p;
        p = up;
    }
    return candidate;
}

bool ZovYshShellItemIDList::GetDescriptionId(INT32U* out) const {
    ZovYshShellFolder* folder = GetParentFolder();
    if (folder == nullptr)
        return false;
    bool found = false;
    ZovYshShellItemIDList* last = GetLastItem();
    if (last != nullptr)
        found = folder->GetDescriptionId(*last, out);
    delete last;
    delete folder;
    return found;
}

INT32U ZovYshShellItemIDList::GetItemCount() const {
    if (m_list == nullptr)
        return 0;
    INT32U count = 0;
    for (const BYTE* p = Bytes(m_list); ItemBytes(p) != 0; p += ItemBytes(p))
        ++count;
    return count;
}

void ZovYshShellItemIDList::StoreWidePath(ZovZString& out, const wchar_t* path, INT32U codePage) {
    // A character that the code page lacks leaves the text empty rather than altered.
    out.SetWideInCodePage(path, true, codePage);
}

ZovZString& ZovYshShellItemIDList::GetPath(ZovZString& out, INT32U codePage, bool resolveLinks) const {
    out = EmptyText(codePage);
    if (resolveLinks && (GetAttributes() & SFGAO_LINK) != 0)
        return GetLinkTarget(out, codePage, true);
    if (m_list == nullptr)
        return out;
    wchar_t path[kShortPathCapacity];
    if (GetPathBuffer(path, kShortPathCapacity))
        StoreWidePath(out, path, codePage);
    return out;
}

CStringW& ZovYshShellItemIDList::GetPathW(CStringW& out, bool checkName) const {
    out.Empty();
    if (m_list == nullptr)
        return out;
    wchar_t buffer[kLongPathCapacity] = {};
    CStringW path;
    if (::SHGetPathFromIDListW(m_list, buffer)) {
        buffer[kLongPathCapacity - 1] = 0;
        path = buffer;
    }
    if (!checkName) {
        out = path;
        return out;
    }
    CStringW name;
    GetDisplayName(name);
    bool usePath = GetItemCount() != 0 && path.GetLength() >= 2 && path.GetAt(0) != L':' &&
                   (path.GetAt(0) == L'\\' || path.GetAt(1) == L':') && (GetAttributes() & SFGAO_CANRENAME) != 0;
    if (usePath) {
        CStringW fileName;
        ZovYFileNameOf(fileName, path, false);
        usePath = _wcsicmp(fileName, name) == 0;
    }
    out = usePath ? path : name;
    return out;
}

ZovZString& ZovYshShellItemIDList::GetLinkTarget(ZovZString& out, INT32U codePage, bool force) const {
    out = EmptyText(codePage);
    if (!force && (GetAttributes() & SFGAO_LINK) == 0)
        return out;
    if (m_list == nullptr)
        return out;
    wchar_t path[kShortPathCapacity] = {};
    if (!::SHGetPathFromIDListW(m_list, path))
        return out;
    ZovZInterfaceRegistry::Init();
    ZovYshShellLink link;
    wchar_t target[kShortPathCapacity];
    if (link.Load(path, kStgmRead) && link.GetPath(target, kShortPathCapacity))
        StoreWidePath(out, target, codePage);
    return out;
}

ZovZString& ZovYshShellItemIDList::GetPathEscaped(ZovZString& out, bool marked) const {
    out = EmptyText(kZovZCodePageEscaped);
    if (m_list == nullptr)
        return out;
    wchar_t path[kLongPathCapacity];
    if (!GetPathBuffer(path, kLongPathCapacity))
        return out;
    ZovZString converted = EmptyText(kZovZCodePageEscaped);
    const INT16S status = marked ? ZovZMakeMarkedString(&converted, path) : converted.SetEscaped(path);
    if (status == 0) {
        out = converted;
        out.codePage = kZovZCodePageEscaped;
    }
    return out;
}

CStringW& ZovYshShellItemIDList::GetDisplayName(CStringW& out) const {
    out.Empty();
    SHFILEINFOW info;
    if (GetFileInfo(&info, SHGFI_DISPLAYNAME)) {
        info.szDisplayName[MAX_PATH - 1] = 0;
        out = info.szDisplayName;
    }
    return out;
}

CStringW& ZovYshShellItemIDList::GetTypeName(CStringW& out) const {
    out.Empty();
    SHFILEINFOW info;
    if (GetFileInfo(&info, SHGFI_TYPENAME)) {
        info.szTypeName[79] = 0;
        out = info.szTypeName;
    }
    return out;
}

INT32U ZovYshShellItemIDList::GetAttributes() const {
    SHFILEINFOW info;
    if (!GetFileInfo(&info, SHGFI_ATTRIBUTES))
        return 0;
    const INT32U attributes = info.dwAttributes;
    if ((attributes & SFGAO_VALIDATE) != 0)
        return 0;
    return attributes;
}

bool ZovYshShellItemIDList::GetAttributesOf(INT32U* inOut) const {
    if (m_list == nullptr || inOut == nullptr)
        return false;
    ComReference<IShellFolder> desktop;
    if (::SHGetDesktopFolder(desktop.Out()) != S_OK || desktop.Get() == nullptr)
        return false;
    PCUITEMID_CHILD items[1] = {m_list};
    SFGAOF attributes = *inOut;
    if (desktop.Get()->GetAttributesOf(1, items, &attributes) != S_OK)
        return false;
    *inOut = attributes;
    return true;
}

INT32S ZovYshShellItemIDList::GetSysIconIndex(INT32U flags) const {
    SHFILEINFOW info;
    if (!GetFileInfo(&info, flags | SHGFI_SYSICONINDEX))
        return 0;
    return info.iIcon;
}

bool ZovYshShellItemIDList::HasSubFolder() const { return (GetAttributes() & SFGAO_HASSUBFOLDER) != 0; }

bool ZovYshShellItemIDList::IsFileSystem() const { return (GetAttributes() & SFGAO_FILESYSTEM) != 0; }

bool ZovYshShellItemIDList::IsFileSystemFolder() const {
    const INT32U a = GetAttributes();
    return (a & SFGAO_FILESYSTEM) != 0 && (a & SFGAO_FOLDER) != 0;
}

bool ZovYshShellItemIDList::IsFile() const {
    const INT32U a = GetAttributes();
    return (a & SFGAO_FILESYSTEM) != 0 && (a & SFGAO_FOLDER) == 0;
}

bool ZovYshShellItemIDList::IsLink() const {
    const INT32U a = GetAttributes();
    return (a & SFGAO_FILESYSTEM) != 0 && (a & SFGAO_LINK) != 0;
}

ZovYshShellItemIDList* ZovYshShellItemIDList::ResolveLink() const {
    if (!IsLink())
        return nullptr;
    CStringW path;
    GetPathW(path, false);
    ZovZInterfaceRegistry::Init();
    ZovYshShellLink link;
    if (!link.Load(path, kStgmRead))
        return nullptr;
    if (!link.Resolve(kResolveTimeoutMs, kResolveNoUi, nullptr))
        return nullptr;
    return link.GetIDList();
}

ZovYshShellFolder* ZovYshShellItemIDList::BindToShellFolder() const {
    ZovYshShellFolder* desktop = ZovYshShellFolder::GetDesktopFolder();
    if (desktop == nullptr)
        return nullptr;
    ZovYshShellFolder* folder = (GetItemCount() != 0) ? desktop->BindToObject(*this) : desktop->Clone();
    delete desktop;
    return folder;
}

ZovYshShellFolder* ZovYshShellItemIDList::GetParentFolder() const {
    ZovYshShellItemIDList* parent = GetParent();
    if (parent == nullptr)
        return ZovYshShellFolder::GetDesktopFolder();
    ZovYshShellFolder* folder = parent->BindToShellFolder();
    delete parent;
    return folder;
}

ZovZString& ZovYshShellItemIDList::ToHex(ZovZString& out) const {
    static const char kDigits[] = "0123456789ABCDEF";
    out = EmptyText(kZovZCodePageUtf8);
    const INT32U size = GetSize();
    std::string text;
    text.reserve(size * 2);
    const BYTE* p = Bytes(m_list);
    for (INT32U i = 0; i < size; ++i) {
        text += kDigits[p[i] >> 4];
        text += kDigits[p[i] & 0x0F];
    }
    out = text.c_str();
    return out;
}

ZovZCacheManKey& ZovYshShellItemIDList::GetCacheKey(ZovZCacheManKey& out) const {
    out = ZovZCacheManKey();
    if (m_list != nullptr)
        out.AddBytes(Bytes(m_list), static_cast<INT32S>(GetSize()));
    return out;
}

bool ZovYshShellItemIDList::BeginEnum(INT32U flags, HWND owner) {
    EndEnum();
    ZovYshShellFolder* folder = BindToShellFolder();
    if (folder == nullptr)
        return false;
    m_enum = folder->EnumObjects(flags, owner);
    delete folder;
    return m_enum != nullptr;
}

ZovYshShellItemIDList* ZovYshShellItemIDList::Next(bool relative) {
    if (m_enum == nullptr)
        return nullptr;
    ZovYshShellItemIDList* child = m_enum->Next(relative ? nullptr : this);
    if (child == nullptr)
        EndEnum();
    return child;
}

void ZovYshShellItemIDList::EndEnum() {
    delete m_enum;
    m_enum = nullptr;
}

bool ZovYshShellItemIDList::GetPathFromIDList(wchar_t* buffer) const {
    if (buffer == nullptr)
        return false;
    buffer[0] = 0;
    if (m_list == nullptr)
        return false;
    return ::SHGetPathFromIDListW(m_list, buffer) != FALSE;
}

bool ZovYshShellItemIDList::GetPathBuffer(wchar_t* buffer, INT32U capacity) const {
    if (buffer == nullptr || capacity == 0)
        return false;
    buffer[0] = 0;
    if (m_list == nullptr)
        return false;
    // The shell writes up to MAX_PATH characters whatever the caller's room: go through our own.
    wchar_t path[MAX_PATH] = {};
    if (::SHGetPathFromIDListW(m_list, path)) {
        path[MAX_PATH - 1] = 0;
        return CopyBounded(buffer, capacity, path);
    }

    // The second road: the optional plug-in names the item. Declared first, the holder goes last,
    // after every shell item that its library may have made.
    ZovYSDKLoader plugin;
    if (!plugin.IsValid())
        return false;
    ComReference<IShellItem> item;
    if (FAILED(::SHCreateShellItem(nullptr, nullptr, m_list, item.Out())) || item.Get() == nullptr)
        return false;
    if (plugin.GetObject()->TakeShellItem(item.Get(), kPluginTakeMode) == 0)
        return false;
    ComReference<IShellItem> produced;
    if (plugin.GetObject()->ProduceShellItem(produced.Out()) == 0 || produced.Get() == nullptr)
        return false;
    CoTaskMemBlock<wchar_t> name;
    if (FAILED(produced.Get()->GetDisplayName(static_cast<SIGDN>(kDisplayNameSigdn), name.Out())) || name.Get() == nullptr)
        return false;
    // A name longer than the room is a failure, not a reason to stop the process.
    return CopyBounded(buffer, capacity, name.Get());
}

ITEMIDLIST* ZovYshShellItemIDList::Alloc(INT32U size) {
    Free();
    if (size == 0)
        return nullptr;
    ZovYshMalloc allocator;
    m_list = static_cast<ITEMIDLIST*>(allocator.Alloc(size));
    return m_list;
}

void ZovYshShellItemIDList::Free() {
    if (m_list != nullptr)
        ZovYshMalloc::Free(m_list);
    m_list = nullptr;
}

bool ZovYshShellItemIDList::GetFileInfo(SHFILEINFOW* info, INT32U flags) const {
    if (m_list == nullptr || info == nullptr)
        return false;
    std::memset(info, 0, sizeof *info);
    return ::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(m_list), 0, info, sizeof *info, flags | SHGFI_PIDL) != 0;
}

INT32U ZovYshShellItemIDList::GetIDListSize(const ITEMIDLIST* p) const {
    if (p == nullptr)
        return 0;
    INT32U size = 0;
    for (const BYTE* item = Bytes(p); ItemBytes(item) != 0; item += ItemBytes(item))
        size += ItemBytes(item);
    return size + kTerminatorBytes;
}

INT32U ZovYshShellItemIDList::GetParentSize(const ITEMIDLIST* p) const {
    if (p == nullptr || ItemBytes(Bytes(p)) == 0)
        return 0;
    INT32U size = 0;
    const BYTE* item = Bytes(p);
    for (;;) {
        const BYTE* next = item + ItemBytes(item);
        if (ItemBytes(next) == 0)
            break;  // item is the last one
        size += ItemBytes(item);
        item = next;
    }
    return size + kTerminatorBytes;
}

INT16S ZovYshShellItemIDList::SetHex(const char* hexText) {
    EndEnum();
    Alloc(kTerminatorBytes);  // the empty list, kept when the text is rejected
    if (hexText == nullptr)
        return -1;
    const size_t length = strlen(hexText);
    if (length < 3 || length % 2 != 0 || length / 2 > 0x7FFFFFFF)
        return -1;
    const INT32U n = static_cast<INT32U>(length / 2);
    ZovZBufferINT8U bytes;
    INT8U* decoded = bytes.New(n, true);
    if (decoded == nullptr)
        return -1;
    for (INT32U i = 0; i < n; ++i) {
        const signed char high = ZovZHexCharToInt(hexText + 2 * i);
        const signed char low = ZovZHexCharToInt(hexText + 2 * i + 1);
        if (high < 0 || low < 0)
            return -1;
        decoded[i] = static_cast<INT8U>(high * 16 + low);
    }
    // Every item must lie inside the decoded bytes and a terminator must follow the last one.
    INT32U offset = 0;
    for (;;) {
        if (n - offset < kTerminatorBytes)
            return -1;
        const INT32U itemBytes = ItemBytes(decoded + offset);
        if (itemBytes == 0)
            break;
        if (itemBytes < kTerminatorBytes || itemBytes > n - offset)
            return -1;
        offset += itemBytes;
    }
    ITEMIDLIST* copy = NewListFrom(decoded, offset);
    if (copy == nullptr)
        return -1;
    Free();
    m_list = copy;
    return 0;
}

void ZovYshShellItemIDList::Append(const ZovYshShellItemIDList& other) {
    if (m_list == nullptr)
        return;
    const INT32U otherSize = other.GetSize();
    if (otherSize == 0)
        return;
    const INT32U ownItems = GetSize() - kTerminatorBytes;
    ZovYshMalloc allocator;
    BYTE* block = static_cast<BYTE*>(allocator.Alloc(ownItems + otherSize));
    if (block == nullptr)
        return;
    std::memcpy(block, m_list, ownItems);
    std::memcpy(block + ownItems, other.m_list, otherSize);
    Free();
    m_list = reinterpret_cast<ITEMIDLIST*>(block);
}

bool ZovYshShellItemIDList::IsEqualIDList(const ZovYshShellItemIDList& other) const {
    ZovYshShellFolder* desktop = ZovYshShellFolder::GetDesktopFolder();
    if (desktop == nullptr)
        return false;
    bool equal;
    if (m_list == nullptr || other.m_list == nullptr) {
        equal = m_list == nullptr && other.m_list == nullptr;
    } else {
        const bool thisEmpty = GetItemCount() == 0, otherEmpty = other.GetItemCount() == 0;
        if (thisEmpty || otherEmpty) {
            equal = thisEmpty && otherEmpty;
        } else {
            bool compared = false;
            const INT16S order = desktop->CompareIDs(*this, other, &compared);
            equal = compared && order == 0;
        }
    }
    delete desktop;
    return equal;
}

ZovYshShellItemIDList* ZovYshShellItemIDList::ParentOfPath(const wchar_t* path) {
    if (path == nullptr)
        return nullptr;
    ComReference<IShellFolder> desktop;
    if (::SHGetDesktopFolder(desktop.Out()) != S_OK || desktop.Get() == nullptr)
        return nullptr;
    CoTaskMemBlock<ITEMIDLIST> parsed;
    if (FAILED(desktop.Get()->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(path), nullptr, parsed.Out(), nullptr)) ||
        parsed.Get() == nullptr)
        return nullptr;
    if (!::ILRemoveLastID(parsed.Get()))
        return nullptr;
    return new ZovYshShellItemIDList(static_cast<const ITEMIDLIST*>(parsed.Get()));
}

ZovYshShellItemIDList* ZovYshShellItemIDList::ParseDisplayName(const wchar_t* path, HWND owner) {
    ZovYshShellFolder* desktop = ZovYshShellFolder::GetDesktopFolder();
    if (desktop == nullptr)
        return nullptr;
    ZovYshShellItemIDList* parsed = desktop->ParseDisplayName(path, owner);
    delete desktop;
    return parsed;
}

ZovYshShellItemIDList* ZovYshGetSpecialFolderIDList(int csidl, HWND owner) {
    PIDLIST_ABSOLUTE list = nullptr;
    if (::SHGetSpecialFolderLocation(owner, csidl, &list) != S_OK || list == nullptr)
        return nullptr;
    return new ZovYshShellItemIDList(list);
}
