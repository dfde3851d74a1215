// Leftover-file removal on real folders of the Wine prefix.
#include <gtest/gtest.h>
#include "../support/TestFiles.h"
#include <windows.h>
#include <string>
#include <vector>
#include "CFileFind.h"
#include "../filesystem/WineUnixSide.h"
#include "LeftoverFiles.h"
#include "ZovYVerifiedDelete.h"

namespace {

void WriteText(const std::wstring& path, const char* text, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create test file";
    DWORD written = 0;
    ::WriteFile(h, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    ::CloseHandle(h);
    if (attributes != FILE_ATTRIBUTE_NORMAL)
        ::SetFileAttributesW(path.c_str(), attributes);
}

// The table's files: the sixteen names and one match of every sub-folder pattern.
const char* const kTableFiles[] = {
    "KorvessaDefault.qvd", "KorvessaDefault.qvx", "Korvessa.chm", "KorvessaColor.dat", "ReleaseNotes.html",
    "Korvessa.exe", "KorvessaLauncher.exe", "KorvessaUpdater.exe", "KorvessaReport.exe", "KorvessaCore.dll",
    "KorvessaImage.dll", "KorvessaColor.dll", "KorvessaCodec.dll", "KorvessaUi.dll", "Korvessa.ini",
    "KorvessaUser.ini",
    "colormodedata\\a.q3d", "defaultdeveloppresets\\a.qvq", "defaultpresets\\a.qtf", "defaultpresets\\Index.ini",
    "defaultprintpresets\\a.qvq", "iccprofiles\\sRGB.icc", "manual\\index.html", "manual\\guide.pdf",
    "res\\a.bmp", "res\\a.zlf", "res\\a.zmf", "res\\readme.txt",
};

std::wstring Wide(const char* s) { return std::wstring(s, s + strlen(s)); }

class LeftoverFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
        root = std::wstring(temp) + L"purvane-leftover-" + std::to_wstring(::GetCurrentProcessId());
        RemoveRoot();
        ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
        product = root + L"\\Korvessa";
    }
    void TearDown() override { RemoveRoot(); }

    void RemoveRoot() {
        // A name that Windows cannot hold is removed from the Unix side.
        const std::string unixRoot = wine_unix::UnixPath(root);
        if (TestPathExists(root) && !unixRoot.empty() && wine_unix::StartTool(L"rm", {"-rf", "--", unixRoot}))
            wine_unix::WaitFor([&] { return !TestPathExists(root); });
        RemoveTestTree(root);
    }
    bool UnixSideReachable() { return !wine_unix::UnixPath(root).empty(); }

    // Fills the product's folder with every file of the table; the first one read-only.
    void FillWithTable() {
        ::CreateDirectoryW(product.c_str(), nullptr);
        bool first = true;
        for (const char* rel : kTableFiles) {
            std::wstring path = product + L"\\" + Wide(rel);
            size_t cut = path.rfind(L'\\');
            ::CreateDirectoryW(path.substr(0, cut).c_str(), nullptr);
            WriteText(path, rel, first ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
            first = false;
        }
    }
    void ExpectTableFilesGone() {
        for (const char* rel : kTableFiles)
            EXPECT_FALSE(TestPathExists(product + L"\\" + Wide(rel))) << rel;
    }

    std::wstring root;
    std::wstring product;
};

TEST_F(LeftoverFilesTest, FolderOfTableFilesOnlyIsRemovedWhole) {
    FillWithTable();
    EXPECT_EQ(RemoveFilesByTable(product.c_str(), kLeftoverFileTable), 0u);
    EXPECT_FALSE(TestPathExists(product));
    EXPECT_TRUE(TestPathExists(root));
}

TEST_F(LeftoverFilesTest, WhatIsNotInTheTableKeepsItsFolders) {
    struct Case {
        const char* what;
        std::vector<const char*> userFiles;     // files the table does not name
        std::vector<const char*> userFolders;   // folders the table does not name
        INT32U result;
        std::vector<const char*> folderStays;   // relative to the product's folder ("" is the folder itself)
        std::vector<const char*> folderGone;
    };
    const Case cases[] = {
        {"user file at the root", {"notes.txt"}, {}, 1, {""},
         {"res", "manual", "colormodedata", "defaultpresets", "iccprofiles"}},
        {"user file in defaultpresets", {"defaultpresets\\mine.qtf.bak"}, {}, 1, {"", "defaultpresets"},
         {"res", "manual"}},
        {"user files in two sub-folders", {"res\\mine.png", "manual\\notes.doc"}, {}, 2, {"", "res", "manual"},
         {"defaultpresets"}},
        {"folder named like a pattern inside res", {}, {"res\\old.txt"}, 1, {"", "res", "res\\old.txt"},
         {"manual"}},
        {"name that matches only through its short name", {"res\\picture.bmpx", "manual\\a.htmlx"}, {}, 2,
         {"", "res", "manual"}, {"iccprofiles"}},
        {"table name in another folder than the table's", {"res\\Korvessa.exe"}, {}, 1, {"", "res"}, {"manual"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillWithTable();
        for (const char* rel : c.userFolders)
            ASSERT_TRUE(::CreateDirectoryW((product + L"\\" + Wide(rel)).c_str(), nullptr));
        for (const char* rel : c.userFiles)
            WriteText(product + L"\\" + Wide(rel), "user");

        EXPECT_EQ(RemoveFilesByTable(product.c_str(), kLeftoverFileTable), c.result);

        ExpectTableFilesGone();
        for (const char* rel : c.userFiles)
            EXPECT_TRUE(TestPathExists(product + L"\\" + Wide(rel))) << rel;
        for (const char* rel : c.folderStays)
            EXPECT_TRUE(TestPathExists(product + (*rel ? L"\\" + Wide(rel) : L""))) << rel;
        for (const char* rel : c.folderGone)
            EXPECT_FALSE(TestPathExists(product + L"\\" + Wide(rel))) << rel;
        RemoveTestTree(product);
    }
}

TEST_F(LeftoverFilesTest, MissingFolderIsNoHindrance) {
    EXPECT_EQ(RemoveFilesByTable(product.c_str(), kLeftoverFileTable), 0u);
    EXPECT_FALSE(TestPathExists(product));
    EXPECT_TRUE(TestPathExists(root));
}

// A linked sub-folder leads out of the product's folder: what it leads to stays untouched.
TEST_F(LeftoverFilesTest, LinkedSubFolderIsNeverEntered) {
    if (!UnixSideReachable())
        GTEST_SKIP() << "not under Wine";
    const std::wstring outside = root + L"\\outside";
    ASSERT_TRUE(::CreateDirectoryW(outside.c_str(), nullptr));
    WriteText(outside + L"\\keep.pdf", "outside");
    FillWithTable();
    RemoveTestTree(product + L"\\manual");
    ASSERT_TRUE(wine_unix::MakeLink(product, L"manual", outside));

    EXPECT_EQ(RemoveFilesByTable(product.c_str(), kLeftoverFileTable), 1u);
    EXPECT_EQ(ReadTestFile(outside + L"\\keep.pdf"), "outside");
    EXPECT_TRUE(wine_unix::Lists(product, L"manual"));
    EXPECT_FALSE(TestPathExists(product + L"\\Korvessa.exe"));
    EXPECT_FALSE(TestPathExists(product + L"\\res"));

    // The product's folder itself a link: nothing is deleted through it.
    const std::wstring linked = root + L"\\linked";
    FillWithTable();
    ASSERT_TRUE(wine_unix::MakeLink(root, L"linked", product));
    EXPECT_EQ(RemoveFilesByTable(linked.c_str(), kLeftoverFileTable), 1u);
    for (const char* rel : kTableFiles)
        EXPECT_TRUE(TestPathExists(product + L"\\" + Wide(rel))) << rel;
}

// Files planted to lead the deletion outside: a link to a file outside in a sub-folder and at the
// top, and a Unix name that climbs out of "res". Each stays, keeping its folder, and what it leads
// to stays byte for byte.
TEST_F(LeftoverFilesTest, LinkedFilesAndClimbingNamesLeadNowhere) {
    if (!UnixSideReachable())
        GTEST_SKIP() << "not under Wine";
    const std::wstring outside = root + L"\\outside";
    ASSERT_TRUE(::CreateDirectoryW(outside.c_str(), nullptr));
    const char* const victims[] = {"victim.icc", "win.ini"};
    for (const char* v : victims)
        WriteText(outside + L"\\" + Wide(v), v);
    WriteText(root + L"\\victim.txt", "victim at the root");
    FillWithTable();
    ASSERT_TRUE(::DeleteFileW((product + L"\\Korvessa.ini").c_str()));
    ASSERT_TRUE(wine_unix::MakeLink(product, L"Korvessa.ini", outside + L"\\win.ini"));
    ASSERT_TRUE(wine_unix::MakeLink(product + L"\\iccprofiles", L"link.icc", outside + L"\\victim.icc"));
    WriteText(product + L"\\res\\odd.txt", "odd");
    // From res, "..\..\victim.txt" is root\victim.txt.
    ASSERT_TRUE(wine_unix::RenameToUnixName(product + L"\\res", L"odd.txt", "..\\..\\victim.txt"));

    EXPECT_EQ(RemoveFilesByTable(product.c_str(), kLeftoverFileTable), 2u);  // iccprofiles and res

    for (const char* v : victims)
        EXPECT_EQ(ReadTestFile(outside + L"\\" + Wide(v)), v);
    EXPECT_EQ(ReadTestFile(root + L"\\victim.txt"), "victim at the root");
    EXPECT_TRUE(wine_unix::Lists(product, L"Korvessa.ini"));
    EXPECT_TRUE(wine_unix::Lists(product + L"\\iccprofiles", L"link.icc"));
    EXPECT_TRUE(wine_unix::Lists(product + L"\\res", L"..\\..\\victim.txt"));
    EXPECT_FALSE(TestPathExists(product + L"\\Korvessa.exe"));
    EXPECT_FALSE(TestPathExists(product + L"\\iccprofiles\\sRGB.icc"));
    EXPECT_FALSE(TestPathExists(product + L"\\res\\readme.txt"));
    EXPECT_FALSE(TestPathExists(product + L"\\manual"));
}

TEST(LeftoverFileTable, HasSixteenFilesThenSevenSubFolders) {
    int count = 0;
    for (const LeftoverFileEntry* e = kLeftoverFileTable; e->name != nullptr; ++e, ++count)
        EXPECT_EQ(e->subTable != nullptr, count >= 16) << count;
    EXPECT_EQ(count, 23);
}

TEST(LongNameMatches, WildcardsAgainstLongNames) {
    struct Case { const wchar_t* pattern; const wchar_t* name; bool match; };
    const Case cases[] = {
        {L"*.bmp", L"a.bmp", true},        {L"*.bmp", L"A.BMP", true},      {L"*.bmp", L"x.bmpx", false},
        {L"*.htm", L"page.html", false},   {L"*.html", L"page.html", true}, {L"*.txt", L".txt", true},
        {L"*.txt", L"a.b.txt", true},      {L"*.txt", L"txt", false},       {L"Index.ini", L"index.INI", true},
        {L"Index.ini", L"Index.ini2", false}, {L"?.q3d", L"a.q3d", true},   {L"?.q3d", L"ab.q3d", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LongNameMatches(c.pattern, c.name), c.match) << static_cast<const void*>(c.name);
}

TEST(IsUsableProductFolder, OnlyAbsoluteFoldersBelowARoot) {
    struct Case { const wchar_t* folder; bool usable; };
    const Case cases[] = {
        {L"C:\\Program Files\\Korvessa", true}, {L"c:\\Korvessa\\", true}, {L"D:/Korvessa", true},
        {L"\\\\server\\share\\Korvessa", true},
        {L"", false}, {L"C:", false}, {L"C:\\", false}, {L"C:\\\\", false}, {L"\\", false}, {L"/", false},
        {L"Korvessa", false}, {L"C:Korvessa", false}, {L"\\Korvessa", false}, {L".\\Korvessa", false},
        {L"C:\\Korvessa\\..", false}, {L"\\\\server\\share", false}, {L"\\\\server\\share\\", false},
        {L"\\\\server", false}, {L"1:\\Korvessa", false},
        // Device forms, some naming a volume or share root: refused whatever follows.
        {L"\\\\?\\C:\\Korvessa", false}, {L"\\\\?\\C:\\", false}, {L"\\\\?\\UNC\\server\\share", false},
        {L"\\\\?\\UNC\\server\\share\\Korvessa", false}, {L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1", false},
        {L"\\\\?\\GLOBALROOT\\??\\C:", false}, {L"\\\\.\\C:\\Korvessa", false}, {L"\\\\.\\GLOBALROOT\\??\\C:", false},
        {L"//?/C:/Korvessa", false}, {L"//./C:/Korvessa", false}, {L"\\\\?", false}, {L"\\??\\C:\\Korvessa", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableProductFolder(c.folder), c.usable) << CStringW(c.folder).GetLength();
}

// The folder check on disk: only a plain folder below a root, which is not itself a link, is cleaned.
TEST_F(LeftoverFilesTest, ProductFolderCheckOnDisk) {
    FillWithTable();
    CString productFinal;
    bool isLink = true;
    ASSERT_EQ(ZovYGetFolderFinalPath(product.c_str(), productFinal, &isLink), ZovYVerifyResult::Ok);
    const bool unix = UnixSideReachable();
    if (unix) {
        ASSERT_TRUE(wine_unix::MakeLink(root, L"linked", product));
        ASSERT_TRUE(wine_unix::MakeLink(root, L"above", root));
    }
    struct Case { std::wstring folder; ProductFolderState state; bool needsUnix; };
    const Case cases[] = {
        {product, ProductFolderState::Usable, false},
        {product + L"\\", ProductFolderState::Usable, false},
        {product + L"\\res\\..", ProductFolderState::Usable, false},
        {L"\\\\?\\" + product, ProductFolderState::Refused, false},
        {L"\\\\.\\" + product, ProductFolderState::Refused, false},
        {root + L"\\none", ProductFolderState::Missing, false},
        {product + L"\\Korvessa.exe", ProductFolderState::Refused, false},
        {L"C:\\", ProductFolderState::Refused, false},
        {root + L"\\linked", ProductFolderState::Refused, true},        // the folder itself a link
        {root + L"\\above\\Korvessa", ProductFolderState::Usable, true},  // a link on the way to it
    };
    for (const Case& c : cases) {
        if (c.needsUnix && !unix)
            continue;
        ZovYVerifiedFolder verified;
        ASSERT_EQ(ZovYOpenVerifiedFolder(root.c_str(), verified), ZovYVerifyResult::Ok);  // held before: let go
        EXPECT_EQ(CheckProductFolder(c.folder.c_str(), verified), c.state) << c.folder.size();
        EXPECT_EQ(verified.FinalPath(), c.state == ProductFolderState::Usable ? productFinal : CString()) << c.folder.size();
        EXPECT_EQ(verified.IsOpen(), c.state == ProductFolderState::Usable) << c.folder.size();
    }
}

// RemoveProductFiles takes the folder from the product's key; a refused value deletes nothing.
class ProductFilesTest : public LeftoverFilesTest {
protected:
    void SetUp() override {
        LeftoverFilesTest::SetUp();
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                    nullptr), ERROR_SUCCESS);
    }
    void TearDown() override {
        ::RegCloseKey(key);
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProductKey);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ZOV");
        LeftoverFilesTest::TearDown();
    }
    void SetDirectory(const std::wstring& value, DWORD type = REG_SZ, bool terminated = true) {
        const DWORD bytes = static_cast<DWORD>((value.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
        ASSERT_EQ(::RegSetValueExW(key, L"DIRECTORY", 0, type, reinterpret_cast<const BYTE*>(value.c_str()), bytes),
                  ERROR_SUCCESS);
    }
    HKEY key = nullptr;
};

TEST_F(ProductFilesTest, RemovesTheFolderThatTheKeyNames) {
    FillWithTable();
    SetDirectory(product);
    EXPECT_EQ(RemoveProductFiles(), 1);
    EXPECT_FALSE(TestPathExists(product));
}

TEST_F(ProductFilesTest, ValueWithoutTerminatorIsReadToItsLength) {
    FillWithTable();
    SetDirectory(product, REG_SZ, false);
    EXPECT_EQ(RemoveProductFiles(), 1);
    EXPECT_FALSE(TestPathExists(product));
}

TEST_F(ProductFilesTest, UserFileKeepsTheFolder) {
    FillWithTable();
    WriteText(product + L"\\notes.txt", "user");
    SetDirectory(product);
    EXPECT_EQ(RemoveProductFiles(), 0);
    ExpectTableFilesGone();
    EXPECT_TRUE(TestPathExists(product + L"\\notes.txt"));
}

TEST_F(ProductFilesTest, MissingFolderCountsAsRemoved) {
    SetDirectory(product);
    EXPECT_EQ(RemoveProductFiles(), 1);
}

TEST_F(ProductFilesTest, RefusedValuesDeleteNothing) {
    FillWithTable();
    // A relative value would resolve against the current folder: make that the product's parent.
    wchar_t previous[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryW(product.c_str()));
    struct Case { std::wstring value; DWORD type; };
    std::vector<Case> cases = {
        {L"", REG_SZ}, {L".", REG_SZ}, {L"res", REG_SZ}, {L"C:", REG_SZ}, {L"\\", REG_SZ}, {L"C:\\", REG_SZ},
        {product, REG_EXPAND_SZ}, {product, REG_MULTI_SZ}, {L"\\\\?\\" + product, REG_SZ},
    };
    if (UnixSideReachable()) {
        ASSERT_TRUE(wine_unix::MakeLink(root, L"linked", product));
        cases.push_back({root + L"\\linked", REG_SZ});  // its target would be cleaned
    }
    for (const Case& c : cases) {
        SetDirectory(c.value, c.type);
        EXPECT_EQ(RemoveProductFiles(), 0) << c.value.size();
        for (const char* rel : kTableFiles)
            EXPECT_TRUE(TestPathExists(product + L"\\" + Wide(rel))) << rel;
    }
    ::SetCurrentDirectoryW(previous);
}

TEST_F(ProductFilesTest, NoValueOrNoKeyDeletesNothing) {
    FillWithTable();
    EXPECT_EQ(RemoveProductFiles(), 0);
    ::RegCloseKey(key);
    key = nullptr;
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProductKey);
    EXPECT_EQ(RemoveProductFiles(), 0);
    EXPECT_TRUE(TestPathExists(product + L"\\Korvessa.exe"));
}

// The framework's search rule: the match made current by a FindNextFile that returns FALSE is valid.
TEST_F(LeftoverFilesTest, FileFindSeesEveryMatchIncludingTheLast) {
    const char* names[] = {"one.txt", "two.txt", "three.txt"};
    for (const char* n : names)
        WriteText(root + L"\\" + Wide(n), n);
    ::CreateDirectoryW((root + L"\\sub.txt").c_str(), nullptr);
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile((root + L"\\*.txt").c_str()));
    int files = 0, folders = 0;
    BOOL more = TRUE;
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDirectory()) {
            ++folders;
            EXPECT_EQ(std::wstring(finder.GetFilePath()), root + L"\\sub.txt");
        } else {
            ++files;
            EXPECT_EQ(std::wstring(finder.GetFilePath()), root + L"\\" + std::wstring(finder.GetFileName()));
        }
        EXPECT_FALSE(finder.IsDots());
    }
    EXPECT_EQ(files, 3);
    EXPECT_EQ(folders, 1);
    EXPECT_FALSE(finder.FindNextFile());
    finder.Close();
    EXPECT_FALSE(finder.FindFile((root + L"\\*.none").c_str()));

    ASSERT_TRUE(finder.FindFile((root + L"\\*.*").c_str()));
    int dots = 0;
    for (more = TRUE; more;) {
        more = finder.FindNextFile();
        dots += finder.IsDots() ? 1 : 0;
    }
    EXPECT_EQ(dots, 2);
}

}  // namespace
