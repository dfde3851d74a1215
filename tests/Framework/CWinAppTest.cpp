#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "CWinApp.h"

namespace {

std::vector<std::string> g_calls;

class RecordingApp : public CWinAppEx {
public:
    RecordingApp(BOOL init) : CWinAppEx(TRUE), m_init(init) {}
    BOOL InitInstance() override {
        g_calls.push_back("InitInstance");
        CWinApp::InitInstance();
        AfxEnableControlContainer();
        return m_init;
    }
    int ExitInstance() override {
        g_calls.push_back("ExitInstance");
        m_nExitCode = 7;
        return CWinApp::ExitInstance();
    }
    BOOL m_init;
};

}  // namespace

// The start-up runs InitInstance; its FALSE leads to ExitInstance, whose value is the exit code.
TEST(CWinApp, StartUpRunsInitThenExit) {
    for (BOOL init : {FALSE, TRUE}) {
        g_calls.clear();
        RecordingApp app(init);
        EXPECT_EQ(&app, AfxGetApp());
        EXPECT_TRUE(app.m_bResourceSmartUpdate);
        EXPECT_EQ(7, AfxWinMain(::GetModuleHandleW(nullptr)));
        EXPECT_EQ((std::vector<std::string>{"InitInstance", "ExitInstance"}), g_calls);
        EXPECT_TRUE(AfxControlContainerEnabled());
        EXPECT_FALSE(app.m_strAppName.IsEmpty());  // taken from the module's file name
    }
    EXPECT_EQ(nullptr, AfxGetApp());
    EXPECT_EQ(-1, AfxWinMain(::GetModuleHandleW(nullptr)));  // no application object
}

TEST(CWinApp, SetRegistryKeyOnlyRecordsTheKey) {
    RecordingApp app(FALSE);
    app.SetRegistryKey(L"Local app");
    EXPECT_EQ(L"Local app", app.m_strRegistryKey);
    HKEY key;
    EXPECT_NE(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Local app", 0, KEY_READ, &key));
}

TEST(CWinApp, MessageMapsChainToTheirBase) {
    RecordingApp app(FALSE);
    const AFX_MSGMAP* map = app.GetMessageMap();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(CWinApp::GetThisMessageMap(), map);
    EXPECT_EQ(CCmdTarget::GetThisMessageMap(), map->pfnGetBaseMap());
    EXPECT_EQ(nullptr, CCmdTarget::GetThisMessageMap()->pfnGetBaseMap());
}
