#include "PurvaneApp.h"
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include "LeftoverFiles.h"
#include "ZovYPathSpecBase.h"
#include "ZovZInterfaceRegistry.h"
#include "ZovZString.h"

namespace {
const AFX_MSGMAP_ENTRY kPurvaneAppEntries[] = {
    {ID_HELP, static_cast<AFX_PMSG>(&CWinApp::OnHelp)},
    {0, nullptr},
};
const AFX_MSGMAP kPurvaneAppMap = {&CWinApp::GetThisMessageMap, kPurvaneAppEntries};
}  // namespace

CPurvaneApp::CPurvaneApp() : CWinAppEx(TRUE) {}

CPurvaneApp::~CPurvaneApp() {}

const AFX_MSGMAP* CPurvaneApp::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CPurvaneApp::GetThisMessageMap() { return &kPurvaneAppMap; }

BOOL CPurvaneApp::InitInstance() {
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    CWinApp::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(L"アプリケーション ウィザードで生成されたローカル アプリケーション");
    ::CoInitialize(nullptr);  // kept for the whole run

    ZovZInterfaceRegistry::Init();
    ZovYPathSpecDefaultCodePage = kZovZCodePageUtf8;  // every path object from here on holds UTF-8

    registInfo.EnumMsiProducts();
    {
        ZovZListTemplate<CRegistInfoElm> uninstallList;
        registInfo.FindUninstallEntries(uninstallList);
        registInfo.RemoveProducts(uninstallList);
        RemoveProductFiles();
        ZovZInterfaceRegistry::Term();
    }  // the candidate entries are deleted here, head first
    return FALSE;
}

// The application object is built after every library and framework global.
CPurvaneApp theApp;
