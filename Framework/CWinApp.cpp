#include "CWinApp.h"

namespace {
CWinApp* g_app = nullptr;
bool g_controlContainer = false;

const AFX_MSGMAP* NoBaseMap() { return nullptr; }
const AFX_MSGMAP_ENTRY kNoEntries[] = {{0, nullptr}};
const AFX_MSGMAP kCmdTargetMap = {&NoBaseMap, kNoEntries};
const AFX_MSGMAP_ENTRY kWinAppEntries[] = {{0, nullptr}};
const AFX_MSGMAP kWinAppMap = {&CCmdTarget::GetThisMessageMap, kWinAppEntries};
}  // namespace

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() { return &kCmdTargetMap; }
const AFX_MSGMAP* CWinApp::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CWinApp::GetThisMessageMap() { return &kWinAppMap; }

CWinApp::CWinApp(LPCWSTR appName) : m_strAppName(appName) { g_app = this; }

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_nExitCode; }

void CWinApp::SetRegistryKey(LPCWSTR key) { m_strRegistryKey = key; }

void CWinApp::OnHelp() {}  // the program ships no help file

CWinApp* AfxGetApp() { return g_app; }

void AfxEnableControlContainer() { g_controlContainer = true; }

bool AfxControlContainerEnabled() { return g_controlContainer; }

int AfxWinMain(HINSTANCE instance) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return -1;
    app->m_hInstance = instance;
    if (app->m_strAppName.IsEmpty()) {
        wchar_t path[MAX_PATH] = {};
        DWORD n = ::GetModuleFileNameW(instance, path, MAX_PATH);
        CStringW name(path, static_cast<int>(n < MAX_PATH ? n : 0));
        name = name.Mid(name.ReverseFind(L'\\') + 1);
        int dot = name.ReverseFind(L'.');
        app->m_strAppName = dot > 0 ? name.Left(dot) : name;
    }
    if (!app->InitInstance())
        return app->ExitInstance();
    // No message loop: a program whose start-up succeeds ends its run here as well.
    return app->ExitInstance();
}
