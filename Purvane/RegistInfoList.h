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

    ZovZListTemplate<CRegistInfoElm> msiList;
    bool makerKeyPresent = true;
};
