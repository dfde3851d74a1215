#include "ZovYshShellFolder.h"
#include <shlobj.h>
#include "ZovYshShellEnumIDList.h"
#include "ZovYshShellItemIDList.h"
#include "ZovYshShellVersion.h"

namespace {
const INT32U kShellVersionWithDescriptionId = 0x00040046;  // 4.70
}

ZovYshShellFolder* ZovYshShellFolder::GetDesktopFolder() {
    IShellFolder* desktop = nullptr;
    if (::SHGetDesktopFolder(&desktop) != S_OK || desktop == nullptr)
        return nullptr;
    return new ZovYshShellFolder(desktop);
}

ZovYshShellFolder* ZovYshShellFolder::Clone() {
    if (m_interface == nullptr)
        return nullptr;
    if (AddRef() < 2) {
        // A count below 2 cannot stand for two owners: give the reference back rather than leak it.
        m_interface->Release();
        return nullptr;
    }
    return new ZovYshShellFolder(Get());
}

ZovYshShellFolder* ZovYshShellFolder::BindToObject(const ZovYshShellItemIDList& item) {
    if (m_interface == nullptr || item.GetIDList() == nullptr)
        return nullptr;
    IShellFolder* bound = nullptr;
    if (Get()->BindToObject(item.GetIDList(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&bound)) != S_OK ||
        bound == nullptr)
        return nullptr;
    return new ZovYshShellFolder(bound);
}

ZovYshShellEnumIDList* ZovYshShellFolder::EnumObjects(INT32U flags, HWND owner) {
    if (m_interface == nullptr)
        return nullptr;
    IEnumIDList* enumerator = nullptr;
    const HRESULT hr = Get()->EnumObjects(owner, flags, &enumerator);
    if (hr != S_OK || enumerator == nullptr) {
        if (enumerator != nullptr)
            enumerator->Release();  // S_FALSE may still hand one out
        return nullptr;
    }
    return new ZovYshShellEnumIDList(enumerator);
}

INT16S ZovYshShellFolder::CompareIDs(const ZovYshShellItemIDList& a, const ZovYshShellItemIDList& b, bool* compared) {
    if (compared != nullptr)
        *compared = false;
    if (m_interface == nullptr || a.GetIDList() == nullptr || b.GetIDList() == nullptr)
        return 0;
    const HRESULT hr = Get()->CompareIDs(0, a.GetIDList(), b.GetIDList());
    if (FAILED(hr))
        return 0;
    if (compared != nullptr)
        *compared = true;
    return static_cast<INT16S>(HRESULT_CODE(hr));
}

ZovYshShellItemIDList* ZovYshShellFolder::ParseDisplayName(const wchar_t* path, HWND owner) {
    if (m_interface == nullptr || path == nullptr)
        return nullptr;
    PIDLIST_RELATIVE parsed = nullptr;
    if (Get()->ParseDisplayName(owner, nullptr, const_cast<wchar_t*>(path), nullptr, &parsed, nullptr) != S_OK ||
        parsed == nullptr)
        return nullptr;
    return new ZovYshShellItemIDList(parsed);
}

bool ZovYshShellFolder::GetDescriptionId(const ZovYshShellItemIDList& child, INT32U* out) {
    if (m_interface == nullptr || out == nullptr || child.GetIDList() == nullptr)
        return false;
    if (ZovYshGetShellVersion() < kShellVersionWithDescriptionId)
        return false;
    SHDESCRIPTIONID description = {};
    if (::SHGetDataFromIDListW(Get(), child.GetIDList(), SHGDFIL_DESCRIPTIONID, &description, sizeof description) != S_OK)
        return false;
    *out = description.dwDescriptionId;
    return true;
}
