// The shortcut pass in one folder tree of the prefix, with shortcuts made through the shell's own
// interfaces: which targets match a folder, and which sub-folders the pass removes.
#include <gtest/gtest.h>
#include "../support/PackedGuid.h"
#include "../support/TestFiles.h"
#include <windows.h>
#include <msi.h>
#include <objbase.h>
#include <shlobj.h>
#include <cstring>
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

// A shortcut saved under a name that the ordinary path would rewrite: made under a plain name, then
// renamed by the exact path.
void MakeShortcutNamed(const std::wstring& folder, const std::wstring& name, const std::wstring& target) {
    const std::wstring made = folder + L"\\made.lnk";
    MakeShortcut(made, target);
    ASSERT_TRUE(::MoveFileW((L"\\\\?\\" + made).c_str(), (L"\\\\?\\" + folder + L"\\" + name).c_str()));
}

// The packed form of `text`, which must be a GUID.
std::wstring Packed(const wchar_t* text) {
    std::wstring packed;
    EXPECT_TRUE(PackGuid(text, packed)) << "not a GUID";
    return packed;
}

// A shortcut that Windows Installer attributes to `product`, made from its descriptor.
void MakeInstallerShortcut(const std::wstring& path, const wchar_t* product, const wchar_t* component) {
    MakeShortcut(path, L"::{9DB1186E-40DF-11D1-AA8C-00C04FB67863}:" + Packed(product) + L"Main>" +
                           Packed(component) + L"::");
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

// A shortcut that Windows Installer knows goes with its own product code only, compared character by
// character: a code that differs in case alone is another product's.
TEST_F(ShortcutRemovalTest, MatchesInstallerShortcutsByTheExactCode) {
    const wchar_t product[] = L"{AB268205-E4E7-4609-9AC3-D6480FD5DBFC}";
    const wchar_t component[] = L"{5B0F41A7-3C55-4E0E-9A57-7D0C9C0B8E11}";
    const std::wstring path = top + L"\\installer.lnk";
    struct Case {
        const wchar_t* code;
        bool gone;
    };
    const Case cases[] = {
        {L"{ab268205-e4e7-4609-9ac3-d6480fd5dbfc}", false},
        {L"{AB268205-E4E7-4609-9AC3-D6480FD5DBFc}", false},
        {L"{C037C489-346F-4182-B07C-0CEC1381FF4B}", false},
        {product, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        MakeInstallerShortcut(path, product, component);
        wchar_t known[39] = {}, feature[MAX_FEATURE_CHARS + 1] = {}, part[39] = {};
        ASSERT_EQ(::MsiGetShortcutTargetW(path.c_str(), known, feature, part), static_cast<UINT>(ERROR_SUCCESS));
        ASSERT_STREQ(known, product);
        // The product's folder as well: the installer's shortcut is judged by its code alone.
        EXPECT_EQ(Pass(c.code, root + L"\\App"), c.gone);
        EXPECT_EQ(TestPathExists(path), !c.gone);
    }
}

// An entry whose ordinary path Windows rewrites is neither examined nor deleted: examined, it would be
// judged by its twin (or a device) and then itself deleted. Each such name is tried as a shortcut into
// the product's folder beside a user's twin, and as a user's shortcut beside a twin into the folder;
// the twin is held open, as a file in use is, so that the pass cannot delete it before it comes to
// the other name. A folder's name counts as well: the shortcuts in it would be read from the twin
// folder. Names that only resemble a device are examined as usual.
TEST_F(ShortcutRemovalTest, PassesOverNamesTheOrdinaryPathRewrites) {
    struct Case {
        const wchar_t* name;
        const wchar_t* twin;  // what the ordinary path names instead, when it is a file
        bool examined;
    };
    const Case cases[] = {
        {L"doc.lnk.", L"doc.lnk", false},
        {L"doc.lnk ", L"doc.lnk", false},
        {L"doc.lnk. .", L"doc.lnk", false},
        {L"Sub.\\doc.lnk", L"Sub\\doc.lnk", false},
        {L"COM1.lnk", nullptr, false},
        {L"aux.lnk", nullptr, false},
        {L"Nul .lnk", nullptr, false},
        {L"CoN..lnk", nullptr, false},
        {L"prn.txt.lnk", nullptr, false},
        {L"lpt9.lnk", nullptr, false},
        {L"com\u00B2.lnk", nullptr, false},
        {L"COM10.lnk", nullptr, true},
        {L"CONSOLE.lnk", nullptr, true},
        {L"LPT.lnk", nullptr, true},
        {L"aux x.lnk", nullptr, true},
        {L"doc..lnk", nullptr, true},
        {L"Sub\\doc.lnk", nullptr, true},
    };
    const std::wstring product = root + L"\\App\\x.exe";
    const std::wstring users = root + L"\\Application\\y.exe";
    for (const Case& c : cases) {
        for (bool nameIsProducts : {true, false}) {
            if (c.twin == nullptr && !nameIsProducts)
                continue;
            SCOPED_TRACE(std::wstring(L"[") + c.name + (nameIsProducts ? L"] into the folder" : L"] a user's"));
            RemoveTestTree(L"\\\\?\\" + top);
            ASSERT_TRUE(::CreateDirectoryW(top.c_str(), nullptr));
            for (const wchar_t* entry : {c.name, c.twin}) {
                const std::wstring path = entry != nullptr ? entry : L"";
                const size_t folderEnd = path.find(L'\\');
                if (folderEnd != std::wstring::npos)
                    ::CreateDirectoryW((L"\\\\?\\" + top + L"\\" + path.substr(0, folderEnd)).c_str(), nullptr);
            }
            MakeShortcutNamed(top, c.name, nameIsProducts ? product : users);
            HANDLE twin = INVALID_HANDLE_VALUE;
            if (c.twin != nullptr) {
                MakeShortcut(top + L"\\" + c.twin, nameIsProducts ? users : product);
                twin = ::CreateFileW((top + L"\\" + c.twin).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
                ASSERT_NE(twin, INVALID_HANDLE_VALUE);
            }

            Pass(L"", root + L"\\App");
            if (twin != INVALID_HANDLE_VALUE)
                ::CloseHandle(twin);
            EXPECT_EQ(TestPathExists(L"\\\\?\\" + top + L"\\" + c.name), !(c.examined && nameIsProducts));
        }
    }
}

// A target with characters outside the ANSI code page is read whole, so a shortcut into such a
// folder is found, and one into a folder whose name differs only in those characters is not.
TEST_F(ShortcutRemovalTest, ReadsTargetsOutsideTheAnsiCodePage) {
    const std::wstring folder = root + L"\\Pr\u00F6g \u65E5\u672C \U0001F3A8";
    const std::wstring other = root + L"\\Pr\u00F6g \u4E2D\u56FD \U0001F3A8";
    for (const std::wstring& parent : {folder, other}) {
        ASSERT_TRUE(::CreateDirectoryW(parent.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW((parent + L"\\QK \u00DCn\u00EF").c_str(), nullptr));
        WriteText(parent + L"\\QK \u00DCn\u00EF\\x.exe", "app");
    }
    BOOL lossy = FALSE;
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, folder.c_str(), -1, nullptr, 0, nullptr, &lossy);
    ASSERT_TRUE(lossy) << "the folder's name must not fit the ANSI code page " << ::GetACP();

    MakeShortcut(top + L"\\app.lnk", folder + L"\\QK \u00DCn\u00EF\\x.exe");
    MakeShortcut(top + L"\\other.lnk", other + L"\\QK \u00DCn\u00EF\\x.exe");
    EXPECT_TRUE(Pass(L"", folder + L"\\QK \u00DCn\u00EF"));
    EXPECT_FALSE(TestPathExists(top + L"\\app.lnk"));
    EXPECT_TRUE(TestPathExists(top + L"\\other.lnk"));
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
