// The framework's application object and its start-up. The program defines one global
// application object; the entry point (wWinMain, in AppMain.cpp) runs it:
// InitInstance, then, when it returns FALSE, ExitInstance, whose value is the exit code.
#pragma once
#include <windows.h>
#include "CString.h"

class CCmdTarget;
typedef void (CCmdTarget::*AFX_PMSG)();

// One routed command of a message map.
struct AFX_MSGMAP_ENTRY {
    UINT nID;       // command id; 0 ends the map
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define ID_HELP 0xE146

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();
};

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Records HKEY_CURRENT_USER\Software\<key>\<application name> as the application's settings key.
    // Nothing is written to the registry by this call.
    void SetRegistryKey(LPCWSTR key);
    void OnHelp();

    CStringW m_strAppName;
    CStringW m_strRegistryKey;
    HINSTANCE m_hInstance = nullptr;
    int m_nExitCode = 0;
};

class CWinAppEx : public CWinApp {
public:
    explicit CWinAppEx(BOOL bResourceSmartUpdate = FALSE) : m_bResourceSmartUpdate(bResourceSmartUpdate) {}
    BOOL m_bResourceSmartUpdate;
};

// The one application object of the process (set by its constructor).
CWinApp* AfxGetApp();
// Enables the hosting of controls; the program hosts none, so this only records the call.
void AfxEnableControlContainer();
bool AfxControlContainerEnabled();

// The framework's start-up, called by wWinMain: runs the application object.
int AfxWinMain(HINSTANCE instance);
