// The application object: its start-up is the whole run.
#pragma once
#include "CWinApp.h"
#include "RegistInfoList.h"

class CPurvaneApp : public CWinAppEx {
public:
    CPurvaneApp();
    ~CPurvaneApp() override;

    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    // Discovers the installed editions, removes those marked and returns FALSE, so that no
    // message loop runs.
    BOOL InitInstance() override;

    CRegistInfoList registInfo;
};

extern CPurvaneApp theApp;
