// The shortcut pass in one folder tree of the prefix, with shortcuts made through the shell's own
// interfaces: which targets match a folder, and which sub-folders the pass removes.
#include <gtest/gtest.h>
#include "../support/TestFiles.h"
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <string>
#include <algorithm>
#include <vector>
#include "RegistInfoList.h"
#include "ZovYVerifiedDelete.h"
#include "ZovZInterfaceRegistry.h"

namespace {

void WriteText(const std::wstring& path, const char* text) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create test file";
    DWORD written = 0;
    ::WriteFile(h, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    ::CloseHandle(h);
}

void MakeShortcut(const std::wstring& path, const std::wstring& target) {
    IShellLinkW* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                             reinterpret_cast<void**>(&link))));
    IPersistFile* file = nullptr;
    const bool saved = SUCCEEDED(link->SetPath(target.c_str())) &&
                       SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                       SUCCEEDED(file->Save(path.c_str(), TRUE));
    if (file)
        file->Release();
    link->Release();
    ASSERT_TRUE(saved) << "cannot save shortcut";
}

class ShortcutRemovalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::CoInitialize(nullptr);
        ZovZInterfaceRegistry::Init();
        wchar_t temp[MAX_PATH];
        ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
        root = std::wstring(temp) + L"purvane-shortcuts-" + std::to_wstring(::GetCurrentProcessId());
        RemoveTestTree(L"\\\\?\\" + root);
        ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
        top = root + L"\\Menu";
        ASSERT_TRUE(::CreateDirectoryW(top.c_str(), nullptr));
        for (const wchar_t* name : {L"\\App", L"\\Application"})
            ASSERT_TRUE(::CreateDirectoryW((root + name).c_str(), nullptr));
        WriteText(root + L"\\App\\x.exe", "app");
        WriteText(root + L"\\Application\\y.exe", "another app");
    }
    void TearDown() override {
        RemoveTestTree(L"\\\\?\\" + root);  // the deep tree's paths are longer than MAX_PATH
        ZovZInterfaceRegistry::Term();
        ::CoUninitialize();
    }
    bool Pass(const wchar_t* code, const std::wstring& folder) {
        CString topFinal;
        EXPECT_EQ(ZovYGetFolderFinalPath(top.c_str(), topFinal), ZovYVerifyResult::Ok);
        return CRegistInfoList::RemoveShortcutsInFolder(code, folder.c_str(), topFinal);
    }
    std::wstring root, top;
};

// The folder is searched for with a backslash after it, case-sensitively, in the target; a folder
// that ends with one is taken as it is; a plain shortcut never matches the per-edition pass.
TEST_F(ShortcutRemovalTest, MatchesTargetsInsideTheFolderOnly) {
    struct Case {
        const wchar_t* code;
        std::wstring folder;
        std::vector<std::wstring> gone;
    };
    const std::wstring app = root + L"\\App";
    std::wstring lowered = app;
    ::CharLowerBuffW(&lowered[0], static_cast<DWORD>(lowered.size()));
    const Case cases[] = {
        {L"", app, {L"app.lnk"}},
        {L"", app + L"\\", {L"app.lnk"}},
        {L"", root + L"\\Application", {L"application.lnk"}},
        {L"", lowered, {}},
        {L"", root, {L"app.lnk", L"application.lnk"}},
        {L"{AB268205-E4E7-4609-9AC3-D6480FD5DBFC}", std::wstring(), {}},
        {L"", std::wstring(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        MakeShortcut(top + L"\\app.lnk", app + L"\\x.exe");
        MakeShortcut(top + L"\\application.lnk", root + L"\\Application\\y.exe");
        EXPECT_EQ(Pass(c.code, c.folder), !c.gone.empty());
        for (const wchar_t* name : {L"app.lnk", L"application.lnk"}) {
            const bool gone = std::find(c.gone.begin(), c.gone.end(), name) != c.gone.end();
            EXPECT_EQ(TestPathExists(top + L"\\" + name), !gone) << name;
        }
    }
}

// Folders the pass empties go, leaves first, up to the folder searched; a folder that keeps a file,
// one empty before the pass, and one whose name begins with '.' stay; a text file with a shortcut's
// extension is not read as one. A second pass finds nothing to remove.
TEST_F(ShortcutRemovalTest, RemovesOnlyTheFoldersItEmpties) {
    const std::wstring target = root + L"\\App\\x.exe";
    for (const wchar_t* folder : {L"\\A", L"\\A\\B", L"\\A\\B\\C", L"\\Kept", L"\\Empty", L"\\.dot", L"\\Text"})
        ASSERT_TRUE(::CreateDirectoryW((top + folder).c_str(), nullptr));
    MakeShortcut(top + L"\\A\\B\\C\\app.lnk", target);
    MakeShortcut(top + L"\\A\\app.lnk", target);
    MakeShortcut(top + L"\\Kept\\app.lnk", target);
    WriteText(top + L"\\Kept\\readme.txt", "a user's note");
    MakeShortcut(top + L"\\.dot\\app.lnk", target);
    WriteText(top + L"\\Text\\notes.lnk", "C:\\App\\x.exe is not a shortcut");

    EXPECT_TRUE(Pass(L"", root + L"\\App"));
    EXPECT_FALSE(TestPathExists(top + L"\\A"));
    EXPECT_TRUE(TestPathExists(top + L"\\Kept\\readme.txt"));
    EXPECT_FALSE(TestPathExists(top + L"\\Kept\\app.lnk"));
    EXPECT_TRUE(TestPathExists(top + L"\\Empty"));
    EXPECT_TRUE(TestPathExists(top + L"\\.dot\\app.lnk"));
    EXPECT_TRUE(TestPathExists(top + L"\\Text\\notes.lnk"));
    EXPECT_TRUE(TestPathExists(top));

    EXPECT_FALSE(Pass(L"", root + L"\\App"));
    EXPECT_TRUE(TestPathExists(top + L"\\Empty"));
}

// A folder tree deeper than any start menu is entered only so far, whatever its depth: the walk
// cannot be made to exhaust the stack.
TEST_F(ShortcutRemovalTest, EntersDeepTreesOnlySoFar) {
    const std::wstring target = root + L"\\App\\x.exe";
    std::wstring path = L"\\\\?\\" + top;
    std::wstring shallow;
    for (int level = 1; level <= 300; ++level) {
        path += L"\\d";
        ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr)) << level;
        if (level == 3)
            shallow = path + L"\\app.lnk";
    }
    MakeShortcut(shallow, target);
    MakeShortcut(path + L"\\app.lnk", target);

    Pass(L"", root + L"\\App");
    EXPECT_FALSE(TestPathExists(shallow));
    EXPECT_TRUE(TestPathExists(path + L"\\app.lnk"));
}

}  // namespace
