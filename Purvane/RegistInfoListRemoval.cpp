// Removal of the marked editions: silent uninstall, uninstall keys, installer-registration keys.
#include "RegistInfoList.h"
#include <windows.h>
#include <msi.h>
#include <cwchar>
#include <shlobj.h>
#include "LeftoverFiles.h"
#include "ProductFolder.h"
#include "RegistryKey.h"

const wchar_t kInstallerProducts[] = L"Software\\Classes\\Installer\\Products";

namespace {
// Restores Windows Installer's user-interface level when it goes out of scope, so that the level
// set for a silent removal never outlives it, whatever the removal does.
class InstallerUILevel {
public:
    explicit InstallerUILevel(INSTALLUILEVEL level) : m_previous(::MsiSetInternalUI(level, nullptr)) {}
    ~InstallerUILevel() { ::MsiSetInternalUI(m_previous, nullptr); }
    InstallerUILevel(const InstallerUILevel&) = delete;
    InstallerUILevel& operator=(const InstallerUILevel&) = delete;

private:
    INSTALLUILEVEL m_previous;
};

// Uninstalls the product silently when Windows Installer knows an install location for it.
void UninstallSilently(const CString& code) {
    wchar_t location[2048];
    DWORD capacity = 2048;
    if (::MsiGetProductInfoW(code, INSTALLPROPERTY_INSTALLLOCATION, location, &capacity) != ERROR_SUCCESS)
        return;
    InstallerUILevel silent(INSTALLUILEVEL_NONE);
    try {
        ::MsiConfigureProductW(code, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT);
    } catch (...) {
        // Whatever the removal raises, the run goes on with the edition's keys.
    }
}

// Deletes the first installer-registration key whose REG_SZ "ProductIcon" contains the code.
void DeleteInstallerRegistration(const CString& code) {
    CString match;
    {
        // Opened as the deletion opens them, without following links: a link below the key is no
        // registration of its own.
        RegistryKey products;
        if (!products.OpenLocalMachineLink(kInstallerProducts, KEY_READ) || products.IsLink())
            return;
        CString name;
        for (DWORD index = 0; match.IsEmpty() && products.EnumSubkey(index, name); ++index) {
            const CString path = CString(kInstallerProducts) + L"\\" + name;
            RegistryKey product;
            if (!product.OpenLink(products.Get(), name, KEY_READ))
                continue;
            DWORD type = REG_NONE;
            CString icon;
            if (product.ReadValue(L"ProductIcon", 1024, type, icon) && type == REG_SZ && icon.Find(code) >= 0)
                match = path;
        }
    }
    if (!match.IsEmpty())
        CRegistInfoList::DeleteKeyTree(match);
}
}  // namespace

bool CRegistInfoList::RemoveProducts(ZovZListTemplate<CRegistInfoElm>& list) {
    for (int i = 0; i < list.count; ++i) {
        const CRegistInfoElm* entry = list.GetAt(i);
        if (entry == nullptr || entry->remove == 0)
            continue;
        const CString code = entry->productCode;
        bool firstTwo = false;
        if (!IsInTableA(code, &firstTwo))
            UninstallSilently(code);
        RemoveShortcuts(code, CString());
        DeleteUninstallKeys(kUninstallView64, code);
        DeleteUninstallKeys(kUninstallView32, code);
        DeleteInstallerRegistration(code);
    }

    {
        RegistryKey product;
        if (product.OpenLocalMachine(kProductKey)) {
            DWORD type = REG_NONE;
            CString folder;
            if (product.ReadValue(L"DIRECTORY", 1024, type, folder) && type == REG_SZ) {
                // An empty, relative or root value would make nearly every shortcut match, and a
                // folder that is itself a link stands for another: such a folder counts as none, so
                // only the per-edition matches above remove anything. A folder that the uninstall
                // has already taken away still names where its shortcuts point.
                ZovYVerifiedFolder verified;
                const bool usable = CheckProductFolder(folder, verified) != ProductFolderState::Refused;
                RemoveShortcuts(CString(), usable ? folder : CString());
            }
        }
    }
    ::SHChangeNotify(SHCNE_ALLEVENTS, SHCNF_IDLIST, nullptr, nullptr);
    return true;
}

bool CRegistInfoList::DeleteUninstallKeys(const CString& view, const CString& code) {
    DeleteKeyTree(view + L"\\" + code);
    DeleteKeyTree(view + L"\\InstallShield_" + code);
    DeleteKeyTree(view + L"\\InstallShield Uninstall Information\\" + code);
    return true;
}

namespace {
// Far beyond any real key tree; no key tree, links or not, can take the walk deeper than this.
const int kMaxKeyTreeDepth = 512;

// Deletes the subkey `name` of `parent` with all its subkeys, leaves first. Every key is opened
// with REG_OPTION_OPEN_LINK: a link is deleted itself and never entered, so the walk stays inside
// the tree it was given. Keys more than kMaxKeyTreeDepth levels below the top are not entered.
void DeleteSubkeyTree(HKEY parent, const CString& name, int depth) {
    {
        RegistryKey key;
        if (!key.OpenLink(parent, name, KEY_READ))
            return;
        if (!key.IsLink()) {
            CString subkey;
            CString previous;
            bool passed = false;
            // Index 0 each time: every pass deletes the subkey it found. The same name twice means
            // that subkey could not be deleted, which ends the walk.
            while (depth < kMaxKeyTreeDepth && key.EnumSubkey(0, subkey)) {
                if (passed && subkey == previous)
                    break;
                DeleteSubkeyTree(key.Get(), subkey, depth + 1);
                previous = subkey;
                passed = true;
            }
        }
    }
    // Opened again, by its parent's handle and without following a link, only to delete it: a key
    // that still holds a subkey stays.
    RegistryKey doomed;
    if (doomed.OpenLink(parent, name, DELETE))
        doomed.DeleteOpenKey();
}
}  // namespace

void CRegistInfoList::DeleteKeyTree(const wchar_t* keyPath) {
    if (keyPath == nullptr)
        return;
    const wchar_t* last = std::wcsrchr(keyPath, L'\\');
    if (last == nullptr) {
        DeleteSubkeyTree(HKEY_LOCAL_MACHINE, keyPath, 0);
        return;
    }
    // The parent is reached without following a link on the way, and must not be one itself: a
    // path that leads through a link deletes nothing.
    RegistryKey parent;
    if (!parent.OpenLocalMachineLink(CString(keyPath, static_cast<int>(last - keyPath)), KEY_QUERY_VALUE) ||
        parent.IsLink())
        return;
    DeleteSubkeyTree(parent.Get(), last + 1, 0);
}
