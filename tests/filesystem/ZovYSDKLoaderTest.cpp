#include <gtest/gtest.h>
#include <shlobj.h>
#include <string>
#include "ShellTestSupport.h"
#include "ZovYSDKLoader.h"
#include "ZovYshShellItemIDList.h"

namespace {
struct PluginCounters {
    int creates, destroys, takes, produces;
};

// The counters of the plug-in that is loaded now.
PluginCounters* LoadedCounters() {
    HMODULE module = ZovYSDKLoader::GetModule();
    if (module == nullptr)
        return nullptr;
    auto counters = reinterpret_cast<PluginCounters* (*)()>(
        reinterpret_cast<void*>(::GetProcAddress(module, "TestPluginCounters")));
    return counters ? counters() : nullptr;
}

// Puts one of the built plug-ins beside the test program as "ZovYSDK.dll" for one test.
class ZovYSDKLoaderTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(0, ZovYSDKLoader::GetReferenceCount());
        EXPECT_EQ(nullptr, ZovYSDKLoader::GetModule());
        RemovePlugin();
    }
    static std::wstring Installed() { return TestProgramFolder() + ZovYSDKLoader::kLibraryName; }
    static std::wstring Built(const wchar_t* kind) { return TestProgramFolder() + L"plugins\\plugin_" + kind + L".dll"; }
    static void Install(const wchar_t* kind) { ASSERT_TRUE(::CopyFileW(Built(kind).c_str(), Installed().c_str(), FALSE)); }
    static void RemovePlugin() { ::DeleteFileW(Installed().c_str()); }
    static ZovYshShellItemIDList* Computer() { return ZovYshGetSpecialFolderIDList(CSIDL_DRIVES, nullptr); }
};
}  // namespace

TEST_F(ZovYSDKLoaderTest, WithoutThePlugInTheVirtualItemHasNoPath) {
    RemovePlugin();
    {
        ZovYSDKLoader holder;
        EXPECT_FALSE(holder.IsValid());
        EXPECT_EQ(1, ZovYSDKLoader::GetReferenceCount());
    }
    ZovYshShellItemIDList* computer = Computer();
    ASSERT_NE(nullptr, computer);
    wchar_t buffer[MAX_PATH];
    EXPECT_FALSE(computer->GetPathBuffer(buffer, MAX_PATH));
    delete computer;
}

// The program runs elevated: a library of that name in the current folder or on PATH must not be
// loaded; only the one beside the program is.
TEST_F(ZovYSDKLoaderTest, LoadsOnlyFromTheProgramsFolder) {
    RemovePlugin();
    ScratchFolder planted(L"planted");
    ASSERT_TRUE(::CopyFileW(Built(L"full").c_str(), (planted / ZovYSDKLoader::kLibraryName).c_str(), FALSE));
    wchar_t previousFolder[MAX_PATH];
    ASSERT_NE(0u, ::GetCurrentDirectoryW(MAX_PATH, previousFolder));
    std::wstring previousPath(32767, L'\0');
    previousPath.resize(::GetEnvironmentVariableW(L"PATH", &previousPath[0], 32767));
    ASSERT_TRUE(::SetCurrentDirectoryW(planted.Path().c_str()));
    ::SetEnvironmentVariableW(L"PATH", (planted.Path() + L";" + previousPath).c_str());
    {
        ZovYSDKLoader holder;
        EXPECT_FALSE(holder.IsValid());
        EXPECT_EQ(nullptr, ZovYSDKLoader::GetModule());
        EXPECT_EQ(nullptr, ::GetModuleHandleW(ZovYSDKLoader::kLibraryName));
    }
    Install(L"full");
    {
        ZovYSDKLoader holder;
        EXPECT_TRUE(holder.IsValid());
        wchar_t loaded[MAX_PATH] = {};
        ::GetModuleFileNameW(ZovYSDKLoader::GetModule(), loaded, MAX_PATH);
        EXPECT_EQ(0, _wcsicmp(Installed().c_str(), loaded)) << loaded;
    }
    ::SetCurrentDirectoryW(previousFolder);
    ::SetEnvironmentVariableW(L"PATH", previousPath.c_str());
}

TEST_F(ZovYSDKLoaderTest, ALibraryWithOnlyTheCreateEntryMakesNoObject) {
    Install(L"createonly");
    {
        ZovYSDKLoader holder;
        EXPECT_FALSE(holder.IsValid());
        ASSERT_NE(nullptr, ZovYSDKLoader::GetModule());  // stays loaded while held
        ASSERT_NE(nullptr, LoadedCounters());
        EXPECT_EQ(0, LoadedCounters()->creates);
        EXPECT_FALSE(ZovYSDKLoader::Load());
        EXPECT_EQ(nullptr, ZovYSDKLoader::CreateObject());
    }
    EXPECT_EQ(nullptr, ::GetModuleHandleW(Installed().c_str()));  // freed with the holder
}

TEST_F(ZovYSDKLoaderTest, TwoHoldersLoadOnceAndFreeOnce) {
    Install(L"full");
    {
        ZovYSDKLoader first;
        ASSERT_TRUE(first.IsValid());
        const HMODULE module = ZovYSDKLoader::GetModule();
        {
            ZovYSDKLoader second;
            EXPECT_TRUE(second.IsValid());
            EXPECT_NE(first.GetObject(), second.GetObject());
            EXPECT_EQ(module, ZovYSDKLoader::GetModule());
            EXPECT_EQ(2, ZovYSDKLoader::GetReferenceCount());
            EXPECT_EQ(2, LoadedCounters()->creates);
        }
        EXPECT_EQ(module, ::GetModuleHandleW(Installed().c_str()));  // still loaded for the first
        EXPECT_EQ(1, LoadedCounters()->destroys);
        EXPECT_EQ(1, ZovYSDKLoader::GetReferenceCount());
    }
    EXPECT_EQ(nullptr, ::GetModuleHandleW(Installed().c_str()));  // one load, one free
}

TEST_F(ZovYSDKLoaderTest, APlugInThatRefusesTheItemIsNotAskedForOne) {
    Install(L"refuses");
    ZovYshShellItemIDList* computer = Computer();
    ASSERT_NE(nullptr, computer);
    {
        ZovYSDKLoader keepLoaded;  // so that the counters outlive the path request
        wchar_t buffer[MAX_PATH];
        EXPECT_FALSE(computer->GetPathBuffer(buffer, MAX_PATH));
        EXPECT_EQ(0, buffer[0]);
        PluginCounters* counters = LoadedCounters();
        ASSERT_NE(nullptr, counters);
        EXPECT_EQ(1, counters->takes);
        EXPECT_EQ(0, counters->produces);
        EXPECT_EQ(2, counters->creates);
        EXPECT_EQ(1, counters->destroys);
    }
    delete computer;
}

TEST_F(ZovYSDKLoaderTest, APlugInThatProducesAnItemGivesItsParsingName) {
    Install(L"full");
    ZovYshShellItemIDList* computer = Computer();
    ASSERT_NE(nullptr, computer);
    wchar_t buffer[MAX_PATH];
    ASSERT_TRUE(computer->GetPathBuffer(buffer, MAX_PATH));
    const std::wstring name = buffer;
    EXPECT_EQ(0, _wcsicmp(L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", name.c_str())) << name;
    EXPECT_EQ(0, ZovYSDKLoader::GetReferenceCount());  // loaded for the one request only
    // A name longer than the room is a plain failure (no process-ending bounded copy).
    wchar_t small[8] = L"stale";
    EXPECT_FALSE(computer->GetPathBuffer(small, 8));
    EXPECT_EQ(0, small[0]);
    EXPECT_TRUE(computer->GetPathBuffer(buffer, static_cast<INT32U>(name.size() + 1)));
    ZovZString text;
    EXPECT_EQ(Utf8Of(name), computer->GetPath(text, kZovZCodePageUtf8, false).GetString());
    delete computer;
}
