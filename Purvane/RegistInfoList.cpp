#include "RegistInfoList.h"
#include <windows.h>
#include <msi.h>
#include "ProductCodeTables.h"
#include "RegistryKey.h"
#include <string>
#include <unordered_set>

const wchar_t kMakerKey32[] = L"Software\\Wow6432Node\\ZOV";
const wchar_t kUninstallView64[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const wchar_t kUninstallView32[] = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {
const wchar_t kEntryPrefix[] = L"InstallShield_{";
const int kEntryPrefixLength = 15;
const int kEntryNameLength = 52;  // the prefix "InstallShield_" and a braced code of 38 characters
const int kCodeStart = 14;
const int kCodeLength = 38;
}  // namespace

bool CRegistInfoList::EnumMsiProducts() {
    UINT result;
    for (DWORD index = 0;; ++index) {
        wchar_t code[39] = {};
        result = ::MsiEnumProductsW(index, code);
        if (result != ERROR_SUCCESS)
            break;
        wchar_t name[2048] = {};
        DWORD capacity = 2048;
        if (::MsiGetProductInfoW(code, INSTALLPROPERTY_INSTALLEDPRODUCTNAME, name, &capacity) == ERROR_SUCCESS)
            msiList.AddTail(CRegistInfoElm(code, name, 0));
    }
    return result == ERROR_NO_MORE_ITEMS;
}

bool CRegistInfoList::FindUninstallEntries(ZovZListTemplate<CRegistInfoElm>& out) {
    makerKeyPresent = false;
    {
        RegistryKey maker;
        CString firstSubkey;
        if (maker.OpenLocalMachine(kMakerKey32))
            makerKeyPresent = maker.EnumSubkey(0, firstSubkey);
    }
    bool r1 = ScanUninstallView(kUninstallView64, out);
    bool r2 = ScanUninstallView(kUninstallView32, out);
    return r1 || r2;
}

bool CRegistInfoList::ScanUninstallView(const CString& view, ZovZListTemplate<CRegistInfoElm>& out) {
    RegistryKey viewKey;
    if (!viewKey.OpenLocalMachine(view))
        return false;
    bool appended = false;
    // The codes already in `out` (from this scan or the other view's), so that each entry is
    // checked in constant time and a scan stays linear in the number of entries.
    std::unordered_set<std::wstring> collected;
    for (int i = 0; i < out.count; ++i)
        collected.insert(out.GetAt(i)->productCode.str());
    CString name;
    for (DWORD index = 0; viewKey.EnumSubkey(index, name); ++index) {
        if (name.GetLength() != kEntryNameLength || name.Left(kEntryPrefixLength) != kEntryPrefix)
            continue;
        const CString code = name.Mid(kCodeStart, kCodeLength);
        RegistryKey entry;
        if (!entry.OpenLocalMachine(view + L"\\" + name))
            continue;
        DWORD type;
        CString displayName;
        if (!entry.ReadValue(L"DisplayName", 1024, type, displayName) || type != REG_SZ)
            continue;
        if (displayName.GetLength() <= 9 || displayName.Find(L"QUORIVAN") < 0)
            continue;
        if (collected.count(code.str()) != 0)
            continue;  // registered in both views: the 64-bit view's entry stands
        const INT32U notInMsi = (makerKeyPresent && IsMsiProduct(code)) ? 0 : 1;
        const bool inA = IsInTableA(code, nullptr);
        const bool inB = IsInTableB(code);
        CRegistInfoElm elm(code, displayName, notInMsi);
        elm.remove = (notInMsi == 1) ? (inA || inB) : inA;
        out.AddTail(elm);
        collected.insert(code.str());
        appended = true;
    }
    return appended;
}

bool CRegistInfoList::IsInTableA(const CString& code, bool* firstTwo) {
    for (int i = 0; i < 4; ++i) {
        if (code == kProductCodeTableA[i]) {
            if (firstTwo)
                *firstTwo = (i < 2);
            return true;
        }
    }
    if (firstTwo)
        *firstTwo = false;
    return false;
}

bool CRegistInfoList::IsInTableB(const CString& code) {
    for (const wchar_t* slot : kProductCodeTableB) {
        if (code == slot)
            return true;
    }
    return false;
}

bool CRegistInfoList::IsMsiProduct(const wchar_t* code) {
    for (int i = 0; i < msiList.count; ++i) {
        const CRegistInfoElm* elm = msiList.GetAt(i);
        if (elm != nullptr && elm->productCode == code)
            return true;
    }
    return false;
}
