// The installed editions of the product line: the installer's product list, the scan of both
// uninstall views, and the removal of the editions marked for it.
#pragma once
#include "CString.h"
#include "RegistInfoElm.h"
#include "ZovZList.h"

// Registry paths below HKEY_LOCAL_MACHINE.
extern const wchar_t kMakerKey32[];        // the maker's key in the 32-bit software view
extern const wchar_t kUninstallView64[];
extern const wchar_t kUninstallView32[];
extern const wchar_t kInstallerProducts[];  // the installer-registration keys

class CRegistInfoList {
public:
    // Fills msiList with the products that Windows Installer lists; true when the enumeration
    // ended normally.
    bool EnumMsiProducts();
    // Sets makerKeyPresent, then scans both uninstall views into `out`, the 64-bit view first;
    // true when either scan appended an entry.
    bool FindUninstallEntries(ZovZListTemplate<CRegistInfoElm>& out);
    bool ScanUninstallView(const CString& view, ZovZListTemplate<CRegistInfoElm>& out);

    static bool IsInTableA(const CString& code, bool* firstTwo);
    static bool IsInTableB(const CString& code);
    bool IsMsiProduct(const wchar_t* code);

    // Removes every marked entry of `list`: the silent uninstall (not for table A), its shortcuts,
    // its uninstall keys in both views and its installer-registration key; then the shortcuts into
    // the product's folder, and notifies the shell. Always true.
    bool RemoveProducts(ZovZListTemplate<CRegistInfoElm>& list);
    // Deletes view\code, view\InstallShield_code and view\InstallShield Uninstall Information\code.
    bool DeleteUninstallKeys(const CString& view, const CString& code);
    // Deletes the key below HKEY_LOCAL_MACHINE with its subkeys, leaves first, as far as allowed.
    static void DeleteKeyTree(const wchar_t* keyPath);

    // Deletes, from the desktop, the common desktop, the start menu and the common start menu and
    // their sub-folders, the shortcuts that Windows Installer attributes to `code`, and the others
    // whose target lies in `folder`; either may be empty (it then matches nothing). Sub-folders it
    // empties are removed; the four folders themselves never are.
    static void RemoveShortcuts(const CString& code, const CString& folder);
    // The same in one folder given by its final path, and below it; true when it deleted a
    // shortcut here or removed one of the sub-folders.
    static bool RemoveShortcutsInFolder(const CString& code, const CString& folder, const CString& searchFolder);

    ZovZListTemplate<CRegistInfoElm> msiList;
    bool makerKeyPresent = true;
};
