// A GUI-subsystem program that does nothing but load the DLLs that Purvane.exe imports (the
// installer, shell, COM and common controls): the peer that isolates the run's own work from the
// cost of loading them.
#include <windows.h>
#include <commctrl.h>
#include <msi.h>
#include <objbase.h>
#include <shlobj.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    if (::GetCommandLineW() == nullptr) {  // never: the calls only make the imports
        ::InitCommonControls();
        ::MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
        ::CoInitialize(nullptr);
        ::SHChangeNotify(0, 0, nullptr, nullptr);
        ::RegCloseKey(nullptr);
    }
    return 0;
}
