// The verified deletion against Wine's real file system, with links and names made on its Unix side.
#include <gtest/gtest.h>
#include "../support/TestFiles.h"
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "DeletionSeam.h"
#include "WineUnixSide.h"
#include "ZovYVerifiedDelete.h"

namespace {

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create test file";
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
}

// Deletes a test tree by plain means, never entering a linked folder.
const char* ResultName(ZovYVerifyResult r) {
    static const char* const names[] = {"Ok", "Missing", "BadName", "ReparsePoint", "HardLinked", "Elsewhere",
                                        "WrongKind", "NotEmpty", "Failed"};
    return names[static_cast<int>(r)];
}

#define EXPECT_RESULT(expected, actual) EXPECT_STREQ(ResultName(expected), ResultName(actual))

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

bool IsReadOnly(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

class VerifiedDeleteTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
        root = std::wstring(temp) + L"zovy-verified-" + std::to_wstring(::GetCurrentProcessId());
        RemoveRoot();
        ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
        folder = root + L"\\folder";
        outside = root + L"\\outside";
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW(outside.c_str(), nullptr));
        WriteBytes(outside + L"\\victim.icc", victimBytes);
        ASSERT_EQ(ZovYOpenVerifiedFolder(folder.c_str(), verified), ZovYVerifyResult::Ok);
        folderFinal = verified.FinalPath();
    }
    void TearDown() override {
        verified.Close();
        RemoveRoot();
    }

    void RemoveRoot() {
        // A name that Windows cannot hold is removed from the Unix side.
        const std::string unixRoot = wine_unix::UnixPath(root);
        if (TestPathExists(root) && !unixRoot.empty() && wine_unix::StartTool(L"rm", {"-rf", "--", unixRoot}))
            wine_unix::WaitFor([&] { return !TestPathExists(root); });
        RemoveTestTree(root);
    }

    // A marked folder is left for good: the fixture's folder taken afresh.
    void TakeFolderAfresh() {
        verified.Close();
        ASSERT_EQ(ZovYOpenVerifiedFolder(folder.c_str(), verified), ZovYVerifyResult::Ok);
    }

    // Skips the test where the Unix side of the prefix cannot be reached.
    bool UnixSideReachable() { return !wine_unix::UnixPath(root).empty(); }

    // folder\res, holding a.bmp (read-only) and b.bmp, held in `held`.
    void HoldRes(ZovYVerifiedFolder& held) {
        const std::wstring res = folder + L"\\res";
        ASSERT_TRUE(::CreateDirectoryW(res.c_str(), nullptr));
        WriteBytes(res + L"\\a.bmp", "inside a");
        WriteBytes(res + L"\\b.bmp", "inside b");
        ASSERT_TRUE(::SetFileAttributesW((res + L"\\a.bmp").c_str(), FILE_ATTRIBUTE_READONLY));
        ASSERT_EQ(ZovYVerifySubFolder(verified, L"res", held), ZovYVerifyResult::Ok);
    }
    // Lets it go and removes it from where it lies now.
    void DropRes(ZovYVerifiedFolder& held, const std::wstring& at) {
        held.Close();
        ::SetFileAttributesW((at + L"\\a.bmp").c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveTestTree(at);
    }

    std::wstring root, folder, outside;
    ZovYVerifiedFolder verified;
    CStringW folderFinal;
    const std::string victimBytes = std::string("outside\0\x01\xff bytes\r\n", 18);
};

TEST_F(VerifiedDeleteTest, FinalPathsOfAFolder) {
    EXPECT_EQ(std::wstring(folderFinal.GetString()).substr(0, 4), L"\\\\?\\");
    EXPECT_TRUE(ZovYSameFinalPath(folderFinal, ZovYJoinFinalPath(CStringW(L"\\\\?\\") + root.c_str(), L"FOLDER")));
    CStringW again;
    bool isLink = true;
    EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYGetFolderFinalPath((folder + L"\\").c_str(), again, &isLink));
    EXPECT_FALSE(isLink);
    EXPECT_EQ(again, folderFinal);
    EXPECT_RESULT(ZovYVerifyResult::Missing, ZovYGetFolderFinalPath((folder + L"\\none").c_str(), again));
    EXPECT_RESULT(ZovYVerifyResult::WrongKind, ZovYGetFolderFinalPath((outside + L"\\victim.icc").c_str(), again));
    EXPECT_TRUE(again.IsEmpty());

    struct Join { const wchar_t* folder; const wchar_t* name; const wchar_t* joined; };
    const Join joins[] = {
        {L"\\\\?\\C:\\", L"x", L"\\\\?\\C:\\x"}, {L"\\\\?\\C:\\a", L"x", L"\\\\?\\C:\\a\\x"},
        {L"\\\\?\\UNC\\srv\\share", L"x", L"\\\\?\\UNC\\srv\\share\\x"},
    };
    for (const Join& j : joins)
        EXPECT_EQ(ZovYJoinFinalPath(j.folder, j.name), CStringW(j.joined)) << Narrow(j.joined);
}

TEST(VerifiedDeleteName, OnlyNamesThatAWindowsFolderCanHold) {
    struct Case { const wchar_t* name; bool plain; };
    const Case cases[] = {
        {L"a.txt", true}, {L"...", true}, {L".hidden", true}, {L"name with spaces", true}, {L"\u65e5\u672c.txt", true},
        {nullptr, false}, {L"", false}, {L".", false}, {L"..", false}, {L"a\\b", false}, {L"..\\..\\victim.txt", false},
        {L"a/b", false}, {L"file.txt:stream", false}, {L"*.txt", false}, {L"a?", false}, {L"a\"b", false},
        {L"a<b", false}, {L"a>b", false}, {L"a|b", false}, {L"a\tb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZovYIsPlainEntryName(c.name), c.plain) << (c.name ? Narrow(c.name) : "NULL");
}

TEST_F(VerifiedDeleteTest, FilesAndFoldersOfTheFolder) {
    struct Case {
        const char* what;
        const wchar_t* name;        // as given to the deletion
        ZovYEntryKind kind;
        ZovYVerifyResult result;
        std::vector<const wchar_t*> gone, stay;  // relative to the folder
    };
    const Case cases[] = {
        {"plain file", L"plain.txt", ZovYEntryKind::File, ZovYVerifyResult::Ok, {L"plain.txt"}, {L"other.txt"}},
        {"name in another case", L"PLAIN.TXT", ZovYEntryKind::File, ZovYVerifyResult::Ok, {L"plain.txt"}, {}},
        {"read-only file", L"readonly.txt", ZovYEntryKind::File, ZovYVerifyResult::Ok, {L"readonly.txt"}, {}},
        {"empty folder", L"empty", ZovYEntryKind::Folder, ZovYVerifyResult::Ok, {L"empty"}, {}},
        {"folder with a file", L"full", ZovYEntryKind::Folder, ZovYVerifyResult::NotEmpty, {}, {L"full\\b"}},
        {"file named as a folder", L"plain.txt", ZovYEntryKind::Folder, ZovYVerifyResult::WrongKind, {},
         {L"plain.txt"}},
        // A folder cannot be opened as a file at all.
        {"folder named as a file", L"empty", ZovYEntryKind::File, ZovYVerifyResult::Failed, {}, {L"empty"}},
        {"missing file", L"none.txt", ZovYEntryKind::File, ZovYVerifyResult::Missing, {}, {L"plain.txt"}},
        {"a path, not a name", L"full\\b", ZovYEntryKind::File, ZovYVerifyResult::BadName, {}, {L"full\\b"}},
        {"a path with a slash", L"full/b", ZovYEntryKind::File, ZovYVerifyResult::BadName, {}, {L"full\\b"}},
        {"the parent", L"..", ZovYEntryKind::Folder, ZovYVerifyResult::BadName, {}, {L"plain.txt"}},
        {"the folder itself", L".", ZovYEntryKind::Folder, ZovYVerifyResult::BadName, {}, {L"plain.txt"}},
        {"a stream of a file", L"plain.txt:s", ZovYEntryKind::File, ZovYVerifyResult::BadName, {}, {L"plain.txt"}},
        {"a pattern", L"*.txt", ZovYEntryKind::File, ZovYVerifyResult::BadName, {}, {L"plain.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(folder + L"\\plain.txt", "plain");
        WriteBytes(folder + L"\\other.txt", "other");
        WriteBytes(folder + L"\\readonly.txt", "read-only");
        ASSERT_TRUE(::SetFileAttributesW((folder + L"\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));
        ::CreateDirectoryW((folder + L"\\empty").c_str(), nullptr);
        ::CreateDirectoryW((folder + L"\\full").c_str(), nullptr);
        WriteBytes(folder + L"\\full\\b", "b");

        EXPECT_RESULT(c.result, ZovYDeleteEntry(verified, c.name, c.kind));
        for (const wchar_t* rel : c.gone)
            EXPECT_FALSE(TestPathExists(folder + L"\\" + rel)) << Narrow(rel);
        for (const wchar_t* rel : c.stay)
            EXPECT_TRUE(TestPathExists(folder + L"\\" + rel)) << Narrow(rel);
    }
    // A read-only file held open by someone who shares no deletion: it stays, read-only.
    WriteBytes(folder + L"\\full\\ro", "ro");
    ::SetFileAttributesW((folder + L"\\full\\ro").c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE held = ::CreateFileW((folder + L"\\full\\ro").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ZovYVerifiedFolder full;
    ASSERT_EQ(ZovYVerifySubFolder(verified, L"full", full), ZovYVerifyResult::Ok);
    EXPECT_RESULT(ZovYVerifyResult::Failed, ZovYDeleteEntry(full, L"ro", ZovYEntryKind::File));
    ::CloseHandle(held);
    EXPECT_EQ(::GetFileAttributesW((folder + L"\\full\\ro").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

TEST_F(VerifiedDeleteTest, DeletePathTakesTheParentItself) {
    WriteBytes(folder + L"\\a.txt", "a");
    ::CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
    EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYDeletePath((folder + L"\\a.txt").c_str(), ZovYEntryKind::File));
    EXPECT_FALSE(TestPathExists(folder + L"\\a.txt"));
    EXPECT_RESULT(ZovYVerifyResult::Missing, ZovYDeletePath((folder + L"\\a.txt").c_str(), ZovYEntryKind::File));
    EXPECT_RESULT(ZovYVerifyResult::Missing, ZovYDeletePath((folder + L"\\none\\a.txt").c_str(), ZovYEntryKind::File));
    EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYDeletePath((folder + L"/sub/").c_str(), ZovYEntryKind::Folder));
    EXPECT_FALSE(TestPathExists(folder + L"\\sub"));
    EXPECT_RESULT(ZovYVerifyResult::NotEmpty, ZovYDeletePath(root.c_str(), ZovYEntryKind::Folder));
    const wchar_t* const refused[] = {L"", L"C:\\", L"C:", L"\\\\?\\C:\\"};
    for (const wchar_t* path : refused)
        EXPECT_RESULT(ZovYVerifyResult::BadName, ZovYDeletePath(path, ZovYEntryKind::Folder)) << Narrow(path);
    EXPECT_TRUE(TestPathExists(L"C:\\windows"));
}

TEST_F(VerifiedDeleteTest, HeldFolderDeletedAsItself) {
    ASSERT_TRUE(::CreateDirectoryW((folder + L"\\sub").c_str(), nullptr));
    WriteBytes(folder + L"\\sub\\a", "a");
    ZovYVerifiedFolder sub;
    ASSERT_EQ(ZovYVerifySubFolder(verified, L"sub", sub), ZovYVerifyResult::Ok);
    EXPECT_TRUE(ZovYSameFinalPath(sub.FinalPath(), ZovYJoinFinalPath(folderFinal, L"sub")));
    EXPECT_RESULT(ZovYVerifyResult::NotEmpty, ZovYDeleteVerifiedFolder(sub));
    EXPECT_TRUE(sub.IsOpen());
    ASSERT_EQ(ZovYDeleteEntry(sub, L"a", ZovYEntryKind::File), ZovYVerifyResult::Ok);
    EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYDeleteVerifiedFolder(sub));
    EXPECT_FALSE(sub.IsOpen());  // released, so that it goes at once
    EXPECT_FALSE(TestPathExists(folder + L"\\sub"));
    // A root, or a folder not held at all.
    ZovYVerifiedFolder root, none;
    ASSERT_EQ(ZovYOpenVerifiedFolder(L"C:\\", root), ZovYVerifyResult::Ok);
    EXPECT_RESULT(ZovYVerifyResult::BadName, ZovYDeleteVerifiedFolder(root));
    EXPECT_RESULT(ZovYVerifyResult::BadName, ZovYDeleteVerifiedFolder(none));
    EXPECT_RESULT(ZovYVerifyResult::Failed, ZovYDeleteEntry(none, L"x", ZovYEntryKind::File));
    EXPECT_TRUE(TestPathExists(L"C:\\windows"));
}

// A file whose Unix name climbs out of the folder: the name is refused, and what it would lead to stays.
TEST_F(VerifiedDeleteTest, UnixNameWithBackslashesIsRefused) {
    if (!UnixSideReachable())
        GTEST_SKIP() << "not under Wine";
    const std::wstring deep = folder + L"\\a\\b";
    ::CreateDirectoryW((folder + L"\\a").c_str(), nullptr);
    ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr));
    WriteBytes(deep + L"\\odd.txt", "odd");
    // From deep, "..\..\..\outside\victim.icc" is the file outside the folder.
    ASSERT_TRUE(wine_unix::RenameToUnixName(deep, L"odd.txt", "..\\..\\..\\outside\\victim.icc"));
    const std::wstring odd = L"..\\..\\..\\outside\\victim.icc";
    ASSERT_TRUE(wine_unix::Lists(deep, odd)) << "the search returns the raw name";

    ZovYVerifiedFolder deepFolder;
    ASSERT_EQ(ZovYOpenVerifiedFolder(deep.c_str(), deepFolder), ZovYVerifyResult::Ok);
    EXPECT_RESULT(ZovYVerifyResult::BadName, ZovYDeleteEntry(deepFolder, odd.c_str(), ZovYEntryKind::File));
    EXPECT_EQ(ReadTestFile(outside + L"\\victim.icc"), victimBytes);
    EXPECT_TRUE(wine_unix::Lists(deep, odd));
}

// Links planted in the folder: neither the link nor what it leads to is deleted.
TEST_F(VerifiedDeleteTest, LinksAreRefusedAndTheirTargetsStay) {
    if (!UnixSideReachable())
        GTEST_SKIP() << "not under Wine";
    ASSERT_TRUE(::CreateDirectoryW((outside + L"\\empty").c_str(), nullptr));
    ASSERT_TRUE(wine_unix::MakeLink(folder, L"link.icc", outside + L"\\victim.icc"));
    ASSERT_TRUE(wine_unix::MakeLink(folder, L"linked", outside + L"\\empty"));
    ASSERT_TRUE(wine_unix::MakeLink(folder, L"self.icc", folder + L"\\link.icc"));

    struct Case { const wchar_t* name; ZovYEntryKind kind; };
    const Case cases[] = {
        {L"link.icc", ZovYEntryKind::File}, {L"self.icc", ZovYEntryKind::File},
        {L"linked", ZovYEntryKind::Folder}, {L"linked", ZovYEntryKind::File},
    };
    for (const Case& c : cases) {
        const ZovYVerifyResult r = ZovYDeleteEntry(verified, c.name, c.kind);
        EXPECT_NE(r, ZovYVerifyResult::Ok) << Narrow(c.name);
        EXPECT_NE(r, ZovYVerifyResult::Missing) << Narrow(c.name);
    }
    // Windows opens the link itself and sees a reparse point; Wine opens its target and sees
    // another final path. Either way it is refused.
    const ZovYVerifyResult file = ZovYDeleteEntry(verified, L"link.icc", ZovYEntryKind::File);
    EXPECT_TRUE(file == ZovYVerifyResult::Elsewhere || file == ZovYVerifyResult::ReparsePoint) << ResultName(file);
    EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeletePath((folder + L"\\link.icc").c_str(), ZovYEntryKind::File));
    // A linked sub-folder is refused by what the folder lists for its name (a reparse point), not
    // only by its final path, which a folder exchanged at the right moment could get past.
    ZovYVerifiedFolder sub;
    EXPECT_RESULT(ZovYVerifyResult::ReparsePoint, ZovYVerifySubFolder(verified, L"linked", sub));
    EXPECT_FALSE(sub.IsOpen());
    EXPECT_TRUE(sub.FinalPath().IsEmpty());

    EXPECT_EQ(ReadTestFile(outside + L"\\victim.icc"), victimBytes);
    EXPECT_TRUE(TestPathExists(outside + L"\\empty"));
    for (const wchar_t* name : {L"link.icc", L"linked", L"self.icc"})
        EXPECT_TRUE(wine_unix::Lists(folder, name)) << Narrow(name);
    // A link planted in the folder is refused, and that is all: the folder's own files still go.
    WriteBytes(folder + L"\\plain.icc", "plain");
    EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYDeleteEntry(verified, L"plain.icc", ZovYEntryKind::File));

    // The folder's own name a link: followed for its final path, and reported.
    CStringW linkedFinal, outsideFinal;
    bool isLink = false;
    EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYGetFolderFinalPath((folder + L"\\linked").c_str(), linkedFinal, &isLink));
    EXPECT_TRUE(isLink);
    ASSERT_EQ(ZovYGetFolderFinalPath((outside + L"\\empty").c_str(), outsideFinal), ZovYVerifyResult::Ok);
    EXPECT_EQ(linkedFinal, outsideFinal);
}

// A sub-folder checked and then exchanged, before its files are deleted, for a link to another
// folder or for another plain folder of the same name. The path checked a moment ago now leads to
// other files; with the plain folder even their final paths are what the checked folder's would be.
// Every deletion compares the entry it opened with what the held folder lists by that name, so
// nothing of the other folder is deleted, and the held folder is not deleted in its place.
TEST_F(VerifiedDeleteTest, SubFolderExchangedAfterItsCheck) {
    if (!UnixSideReachable())
        GTEST_SKIP() << "not under Wine";
    for (const bool byLink : {true, false}) {
        SCOPED_TRACE(byLink ? "exchanged for a link" : "exchanged for a plain folder");
        const std::wstring other = byLink ? outside : folder + L"\\res";
        ASSERT_TRUE(::CreateDirectoryW((folder + L"\\res").c_str(), nullptr));
        WriteBytes(folder + L"\\res\\a.bmp", "inside");
        ZovYVerifiedFolder res;
        ASSERT_EQ(ZovYVerifySubFolder(verified, L"res", res), ZovYVerifyResult::Ok);
        ASSERT_TRUE(::MoveFileW((folder + L"\\res").c_str(), (folder + L"\\res.old").c_str()));
        if (byLink) {
            ASSERT_TRUE(wine_unix::MakeLink(folder, L"res", outside));
        } else {
            ASSERT_TRUE(::CreateDirectoryW(other.c_str(), nullptr));
            WriteBytes(other + L"\\victim.icc", victimBytes);
        }
        WriteBytes(other + L"\\a.bmp", victimBytes);
        ASSERT_EQ(ReadTestFile(folder + L"\\res\\a.bmp"), victimBytes);

        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(res, L"a.bmp", ZovYEntryKind::File));
        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(res, L"victim.icc", ZovYEntryKind::File));
        EXPECT_NE(ZovYDeleteVerifiedFolder(res), ZovYVerifyResult::Ok);
        EXPECT_NE(ZovYDeleteEntry(verified, L"res", ZovYEntryKind::Folder), ZovYVerifyResult::Ok);
        EXPECT_EQ(ReadTestFile(other + L"\\a.bmp"), victimBytes);
        EXPECT_EQ(ReadTestFile(other + L"\\victim.icc"), victimBytes);
        EXPECT_EQ(ReadTestFile(folder + L"\\res.old\\a.bmp"), "inside");
        // Seen exchanged once, the held folder is left alone from then on, even with every name back
        // where it was: the exchanges may go on.
        wine_unix::StartTool(L"rm", {"-rf", "--", wine_unix::UnixPath(folder + L"\\res")});
        ASSERT_TRUE(wine_unix::WaitFor([&] { return !wine_unix::Lists(folder, L"res"); }));
        ASSERT_TRUE(::MoveFileW((folder + L"\\res.old").c_str(), (folder + L"\\res").c_str()));
        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(res, L"a.bmp", ZovYEntryKind::File));
        EXPECT_EQ(ReadTestFile(folder + L"\\res\\a.bmp"), "inside");
        res.Close();
        wine_unix::StartTool(L"rm", {"-rf", "--", wine_unix::UnixPath(folder + L"\\res"),
                                     wine_unix::UnixPath(folder + L"\\res.old")});
        ASSERT_TRUE(wine_unix::WaitFor([&] { return !TestPathExists(folder + L"\\res.old") &&
                                                    !wine_unix::Lists(folder, L"res"); }));
    }
}

// Folders whose final paths are longer than Wine's GetFinalPathNameByHandleW reads (about 268
// characters) are held and cleaned like any other: every file goes, and the folders then.
TEST_F(VerifiedDeleteTest, FoldersBeyondTheUsualPathLength) {
    std::wstring deep = L"\\\\?\\" + folder;
    std::vector<std::wstring> chain;
    while (deep.size() < 330) {
        deep += L"\\" + std::wstring(60, L'd') + std::to_wstring(chain.size());
        ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr)) << ::GetLastError();
        chain.push_back(deep);
    }
    for (const wchar_t* name : {L"a.bmp", L"Korvessa.exe"})
        WriteBytes(deep + L"\\" + name, "deep");
    ZovYVerifiedFolder held;
    ASSERT_EQ(ZovYOpenVerifiedFolder(deep.c_str(), held), ZovYVerifyResult::Ok);
    EXPECT_TRUE(ZovYSameFinalPath(held.FinalPath(), deep.c_str())) << held.FinalPath().GetLength();
    HANDLE file = ::CreateFileW((deep + L"\\a.bmp").c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CStringW fileFinal;
    EXPECT_TRUE(ZovYGetFinalPath(file, fileFinal));
    ::CloseHandle(file);
    EXPECT_TRUE(ZovYSameFinalPath(fileFinal, (deep + L"\\a.bmp").c_str())) << fileFinal.GetLength();

    EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYDeleteEntry(held, L"a.bmp", ZovYEntryKind::File));
    EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYDeletePath((deep + L"\\Korvessa.exe").c_str(), ZovYEntryKind::File));
    EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYDeleteVerifiedFolder(held));
    EXPECT_FALSE(TestPathExists(deep));
    for (size_t i = chain.size() - 1; i > 0; --i)
        EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYDeletePath(chain[i - 1].c_str(), ZovYEntryKind::Folder));
}

// A file of the folder that is also a file outside it (a hard link): the deletion would take a
// name of somebody else's file, and under Wine, through a folder exchanged at the close, the outside
// name itself. It stays under both names; the folder's other files still go.
TEST_F(VerifiedDeleteTest, HardLinkedFilesStay) {
    if (!UnixSideReachable())
        GTEST_SKIP() << "not under Wine";
    ASSERT_TRUE(wine_unix::MakeHardLink(folder, L"shared.icc", outside + L"\\victim.icc"));
    WriteBytes(folder + L"\\own.icc", "own");
    EXPECT_RESULT(ZovYVerifyResult::HardLinked, ZovYDeleteEntry(verified, L"shared.icc", ZovYEntryKind::File));
    EXPECT_RESULT(ZovYVerifyResult::HardLinked,
                  ZovYDeletePath((outside + L"\\victim.icc").c_str(), ZovYEntryKind::File));
    EXPECT_EQ(ReadTestFile(folder + L"\\shared.icc"), victimBytes);
    EXPECT_EQ(ReadTestFile(outside + L"\\victim.icc"), victimBytes);
    EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYDeleteEntry(verified, L"own.icc", ZovYEntryKind::File));
    EXPECT_FALSE(TestPathExists(folder + L"\\own.icc"));
}

// A name that the file system reads as its twin ("doc.lnk." opens "doc.lnk") is refused before it
// is opened: it is no sign of a folder being exchanged, and the twin still goes.
TEST_F(VerifiedDeleteTest, NamesReadAsTheirTwinsAreRefused) {
    if (!UnixSideReachable())
        GTEST_SKIP() << "not under Wine";
    for (const char* odd : {"doc.lnk.", "doc.lnk "}) {
        SCOPED_TRACE(odd);
        WriteBytes(folder + L"\\doc.lnk", "twin");
        WriteBytes(folder + L"\\odd", "odd");
        ASSERT_TRUE(wine_unix::RenameToUnixName(folder, L"odd", odd));
        const std::wstring oddName = wine_unix::Widen(odd);
        EXPECT_RESULT(ZovYVerifyResult::BadName, ZovYDeleteEntry(verified, oddName.c_str(), ZovYEntryKind::File));
        EXPECT_TRUE(wine_unix::Lists(folder, oddName));
        EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYDeleteEntry(verified, L"doc.lnk", ZovYEntryKind::File));
        EXPECT_FALSE(wine_unix::Lists(folder, L"doc.lnk"));
    }
}

// A held sub-folder exchanged after a first deletion in it: every look that comes before a first
// deletion has passed, and the folder's path now leads to another folder. The entry opened by that
// path is not the one the held folder lists (with a plain folder in its place even its final path is
// the expected one), so it stays, and the held folder is left alone from then on.
TEST_F(VerifiedDeleteTest, ExchangedAfterAFirstDeletion) {
    if (!UnixSideReachable())
        GTEST_SKIP() << "not under Wine";
    for (const bool byLink : {false, true}) {
        SCOPED_TRACE(byLink ? "exchanged for a link" : "exchanged for a plain folder");
        const std::wstring res = folder + L"\\res";
        ASSERT_TRUE(::CreateDirectoryW(res.c_str(), nullptr));
        for (const wchar_t* name : {L"a.bmp", L"b.bmp", L"c.bmp"})
            WriteBytes(res + L"\\" + name, "inside");
        ZovYVerifiedFolder held;
        ASSERT_EQ(ZovYVerifySubFolder(verified, L"res", held), ZovYVerifyResult::Ok);
        EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYDeleteEntry(held, L"a.bmp", ZovYEntryKind::File));

        const std::wstring other = byLink ? outside : res;
        ASSERT_TRUE(::MoveFileW(res.c_str(), (folder + L"\\res.old").c_str()));
        if (byLink)
            ASSERT_TRUE(wine_unix::MakeLink(folder, L"res", outside));
        else
            ASSERT_TRUE(::CreateDirectoryW(res.c_str(), nullptr));
        WriteBytes(other + L"\\b.bmp", victimBytes);
        WriteBytes(other + L"\\c.bmp", victimBytes);

        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"b.bmp", ZovYEntryKind::File));
        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"c.bmp", ZovYEntryKind::File));
        for (const wchar_t* name : {L"b.bmp", L"c.bmp"}) {
            EXPECT_EQ(ReadTestFile(other + L"\\" + name), victimBytes) << Narrow(name);
            EXPECT_EQ(ReadTestFile(folder + L"\\res.old\\" + name), "inside") << Narrow(name);
        }
        held.Close();
        wine_unix::StartTool(L"rm", {"-rf", "--", wine_unix::UnixPath(res), wine_unix::UnixPath(folder + L"\\res.old")});
        ASSERT_TRUE(wine_unix::WaitFor([&] { return !wine_unix::Lists(folder, L"res") &&
                                                    !wine_unix::Lists(folder, L"res.old"); }));
        ::DeleteFileW((outside + L"\\b.bmp").c_str());
        ::DeleteFileW((outside + L"\\c.bmp").c_str());
    }
}

// The held folder moved away and a link to it put in its place: its files are reached by a path
// through the link, and each is the very file it lists, but its final path is not where the folder
// was held. The folder's path is being changed: it is left alone, even once it is back.
TEST_F(VerifiedDeleteTest, FolderMovedUnderALinkIsLeftAlone) {
    if (!UnixSideReachable())
        GTEST_SKIP() << "not under Wine";
    const std::wstring res = folder + L"\\res", moved = folder + L"\\res.moved";
    ASSERT_TRUE(::CreateDirectoryW(res.c_str(), nullptr));
    for (const wchar_t* name : {L"a.bmp", L"b.bmp"})
        WriteBytes(res + L"\\" + name, "inside");
    ZovYVerifiedFolder held;
    ASSERT_EQ(ZovYVerifySubFolder(verified, L"res", held), ZovYVerifyResult::Ok);
    ASSERT_TRUE(::MoveFileW(res.c_str(), moved.c_str()));
    ASSERT_TRUE(wine_unix::MakeLink(folder, L"res", moved));
    EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"a.bmp", ZovYEntryKind::File));
    // Put back: the link gone, the folder where it was held.
    wine_unix::StartTool(L"rm", {"-f", "--", wine_unix::UnixPath(res)});
    ASSERT_TRUE(wine_unix::WaitFor([&] { return !wine_unix::Lists(folder, L"res"); }));
    ASSERT_TRUE(::MoveFileW(moved.c_str(), res.c_str()));
    EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"b.bmp", ZovYEntryKind::File));
    for (const wchar_t* name : {L"a.bmp", L"b.bmp"})
        EXPECT_EQ(ReadTestFile(res + L"\\" + name), "inside") << Narrow(name);
}

// Another handle on the file when the run deletes it. One that reads, writes or deletes holds the
// run off (its open shares nothing): nothing is marked, so nothing goes when that handle closes, the
// file keeps its attributes, and the folder is not left. One that asks for attributes alone is not
// held off by share modes: under Wine the name is still there after the run's close (Wine reports
// no pending deletion), which is what a deletion sent elsewhere looks like: the file gets its
// read-only bit back and the folder is left alone. (Windows reports the pending deletion.)
TEST_F(VerifiedDeleteTest, AnotherHandleOnTheFile) {
    if (!UnixSideReachable())
        GTEST_SKIP() << "not under Wine";
    struct Case {
        const char* what;
        DWORD access;
        ZovYVerifyResult result;
        bool folderLeft;
    };
    const Case cases[] = {
        {"a reader", GENERIC_READ, ZovYVerifyResult::Failed, false},
        {"a writer", GENERIC_WRITE, ZovYVerifyResult::Failed, false},
        {"one that deletes", DELETE, ZovYVerifyResult::Failed, false},
        {"attributes only", FILE_READ_ATTRIBUTES, ZovYVerifyResult::Elsewhere, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring sub = folder + L"\\sub";
        ASSERT_TRUE(::CreateDirectoryW(sub.c_str(), nullptr));
        WriteBytes(sub + L"\\held.bmp", "held");
        WriteBytes(sub + L"\\next.bmp", "next");
        ASSERT_TRUE(::SetFileAttributesW((sub + L"\\held.bmp").c_str(), FILE_ATTRIBUTE_READONLY));
        ZovYVerifiedFolder held;
        ASSERT_EQ(ZovYVerifySubFolder(verified, L"sub", held), ZovYVerifyResult::Ok);
        HANDLE other = ::CreateFileW((sub + L"\\held.bmp").c_str(), c.access,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                     nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        EXPECT_RESULT(c.result, ZovYDeleteEntry(held, L"held.bmp", ZovYEntryKind::File));
        EXPECT_TRUE(IsReadOnly(sub + L"\\held.bmp"));
        ::CloseHandle(other);
        if (!c.folderLeft) {  // nothing was marked: the file outlives the other handle
            EXPECT_EQ(ReadTestFile(sub + L"\\held.bmp"), "held");
        }
        EXPECT_RESULT(c.folderLeft ? ZovYVerifyResult::Elsewhere : ZovYVerifyResult::Ok,
                      ZovYDeleteEntry(held, L"next.bmp", ZovYEntryKind::File));
        EXPECT_EQ(TestPathExists(sub + L"\\next.bmp"), c.folderLeft);
        held.Close();
        ::SetFileAttributesW((sub + L"\\held.bmp").c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveTestTree(sub);
    }
}

// A held folder, or one that it was verified in, that changes while a deletion in it is under way:
// the step runs as soon as the file is marked for deletion, inside that call. The deletion is
// withdrawn before the close: the file keeps its bytes and its read-only bit, and the folder is
// left alone from then on, itself included.
TEST_F(VerifiedDeleteTest, DeletionWithdrawnWhenAHeldFolderChanges) {
    const std::wstring sub = folder + L"\\res";
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"an entry made in the held folder", [&] { WriteBytes(sub + L"\\new.tmp", "new"); }},
        {"an entry made in the folder it was verified in", [&] { WriteBytes(folder + L"\\new.tmp", "new"); }},
        {"the held folder renamed and back", [&] {
             ASSERT_TRUE(::MoveFileW(sub.c_str(), (sub + L".away").c_str()));
             ASSERT_TRUE(::MoveFileW((sub + L".away").c_str(), sub.c_str()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZovYVerifiedFolder held;
        ASSERT_NO_FATAL_FAILURE(HoldRes(held));
        {
            DeletionSeam seam;
            seam.OnMarked(c.change);
            EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"a.bmp", ZovYEntryKind::File));
        }
        EXPECT_EQ(ReadTestFile(sub + L"\\a.bmp"), "inside a");
        EXPECT_TRUE(IsReadOnly(sub + L"\\a.bmp"));
        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"b.bmp", ZovYEntryKind::File));
        EXPECT_EQ(ReadTestFile(sub + L"\\b.bmp"), "inside b");
        DropRes(held, sub);
        ::DeleteFileW((folder + L"\\new.tmp").c_str());
        ASSERT_NO_FATAL_FAILURE(TakeFolderAfresh());
    }
}

// The withdrawal itself may fail. A mark that cannot be cleared deletes the file at the close: the
// result says so (Ok, never Elsewhere for a file that goes), and the folder is left alone after it.
// A read-only bit that cannot be put back is a failure, and the file stays.
TEST_F(VerifiedDeleteTest, WithdrawalThatFails) {
    const std::wstring sub = folder + L"\\res";
    for (const bool clearingFails : {true, false}) {
        SCOPED_TRACE(clearingFails ? "the mark cannot be cleared" : "the read-only bit cannot be put back");
        ZovYVerifiedFolder held;
        ASSERT_NO_FATAL_FAILURE(HoldRes(held));
        {
            DeletionSeam seam;
            seam.OnMarked([&] { WriteBytes(sub + L"\\new.tmp", "new"); });
            if (clearingFails)
                seam.FailWithdrawal();
            else
                seam.FailReadOnly();
            EXPECT_RESULT(clearingFails ? ZovYVerifyResult::Ok : ZovYVerifyResult::Failed,
                          ZovYDeleteEntry(held, L"a.bmp", ZovYEntryKind::File));
        }
        EXPECT_EQ(ReadTestFile(sub + L"\\a.bmp"), clearingFails ? "<missing>" : "inside a");
        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"b.bmp", ZovYEntryKind::File));
        EXPECT_EQ(ReadTestFile(sub + L"\\b.bmp"), "inside b");
        DropRes(held, sub);
    }
}

// A held folder, or the folder it was verified in, exchanged for another folder holding a file of
// the same name, after the last check and just before the handle closes. The folder it lies in
// changed on the way, so the close may have deleted by a name that led elsewhere: whatever it did,
// the deletion is not reported done, even when the moved folder's own entries changed too (which
// passes over the look by name). The other file stays, the held file keeps its bytes and its
// read-only bit, and the folder is left alone.
TEST_F(VerifiedDeleteTest, ExchangeAtTheCloseIsSeen) {
    const std::wstring sub = folder + L"\\res";
    struct Case {
        const char* what;
        std::wstring exchanged;  // the folder moved away and made anew
        bool entryInMoved;       // an entry made in the held folder once it is moved
    };
    const Case cases[] = {
        {"the held folder", sub, false},
        {"the folder it was verified in", folder, false},
        {"the held folder, with an entry made in it once moved", sub, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZovYVerifiedFolder held;
        ASSERT_NO_FATAL_FAILURE(HoldRes(held));
        const std::wstring away = c.exchanged + L".away";
        const std::wstring movedSub = away + sub.substr(c.exchanged.size());
        {
            DeletionSeam seam;
            seam.OnClose([&] {
                ASSERT_TRUE(::MoveFileW(c.exchanged.c_str(), away.c_str()));
                ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
                ASSERT_TRUE(::CreateDirectoryW(sub.c_str(), nullptr));
                WriteBytes(sub + L"\\a.bmp", victimBytes);
                if (c.entryInMoved)
                    WriteBytes(movedSub + L"\\new.tmp", "new");
            });
            EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"a.bmp", ZovYEntryKind::File));
        }
        EXPECT_EQ(ReadTestFile(sub + L"\\a.bmp"), victimBytes);
        EXPECT_EQ(ReadTestFile(movedSub + L"\\a.bmp"), "inside a");
        EXPECT_TRUE(IsReadOnly(movedSub + L"\\a.bmp"));
        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"b.bmp", ZovYEntryKind::File));
        EXPECT_EQ(ReadTestFile(movedSub + L"\\b.bmp"), "inside b");
        // Put back as it was.
        RemoveTestTree(c.exchanged);
        ASSERT_TRUE(::MoveFileW(away.c_str(), c.exchanged.c_str()));
        DropRes(held, sub);
        ASSERT_NO_FATAL_FAILURE(TakeFolderAfresh());
    }
}

// A folder above the one taken by its path renamed away and back just before the close: the
// deletion by name may have gone through another folder meanwhile. It is not reported done, and
// what lies in the folder taken by its path is left alone.
TEST_F(VerifiedDeleteTest, FolderAboveRenamedAtTheClose) {
    const std::wstring sub = folder + L"\\res", away = root + L".away";
    ZovYVerifiedFolder held;
    ASSERT_NO_FATAL_FAILURE(HoldRes(held));
    WriteBytes(folder + L"\\top.bmp", "top");
    {
        DeletionSeam seam;
        seam.OnClose([&] {
            ASSERT_TRUE(::MoveFileW(root.c_str(), away.c_str()));
            ASSERT_TRUE(::MoveFileW(away.c_str(), root.c_str()));
        });
        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"b.bmp", ZovYEntryKind::File));
    }
    EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"a.bmp", ZovYEntryKind::File));
    EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(verified, L"top.bmp", ZovYEntryKind::File));
    EXPECT_EQ(ReadTestFile(sub + L"\\a.bmp"), "inside a");
    EXPECT_EQ(ReadTestFile(folder + L"\\top.bmp"), "top");
    DropRes(held, sub);
}

// What lies in a held folder that changed while a deletion on its way was under way is left alone
// too, not only the folder being cleaned: the step runs as soon as a file of res is marked.
TEST_F(VerifiedDeleteTest, WhatLiesInAChangedFolderIsLeft) {
    const std::wstring sub = folder + L"\\res", sibling = folder + L"\\sib";
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"an entry made in the folder above", [&] { WriteBytes(folder + L"\\new.tmp", "new"); }},
        {"a sibling held folder renamed away and back", [&] {
             ASSERT_TRUE(::MoveFileW(sibling.c_str(), (sibling + L".away").c_str()));
             ASSERT_TRUE(::MoveFileW((sibling + L".away").c_str(), sibling.c_str()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(folder + L"\\top.bmp", "top");
        ASSERT_TRUE(::CreateDirectoryW(sibling.c_str(), nullptr));
        WriteBytes(sibling + L"\\s.bmp", "sibling");
        ZovYVerifiedFolder held, siblingHeld;
        ASSERT_NO_FATAL_FAILURE(HoldRes(held));
        ASSERT_EQ(ZovYVerifySubFolder(verified, L"sib", siblingHeld), ZovYVerifyResult::Ok);
        {
            DeletionSeam seam;
            seam.OnMarked(c.change);
            EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"b.bmp", ZovYEntryKind::File));
        }
        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(verified, L"top.bmp", ZovYEntryKind::File));
        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(siblingHeld, L"s.bmp", ZovYEntryKind::File));
        EXPECT_EQ(ReadTestFile(folder + L"\\top.bmp"), "top");
        EXPECT_EQ(ReadTestFile(sibling + L"\\s.bmp"), "sibling");
        EXPECT_EQ(ReadTestFile(sub + L"\\b.bmp"), "inside b");
        siblingHeld.Close();
        RemoveTestTree(sibling);
        DropRes(held, sub);
        ::DeleteFileW((folder + L"\\new.tmp").c_str());
        ::DeleteFileW((folder + L"\\top.bmp").c_str());
        ASSERT_NO_FATAL_FAILURE(TakeFolderAfresh());
    }
}

// Each check of a held folder's own deletion: its entry must be the very folder held, lie where it
// was held, and be opened by nobody else for reading, writing or deleting. Nothing is deleted when
// one fails, and a folder held open by someone else leaves its holder as it was.
TEST_F(VerifiedDeleteTest, FolderDeletionChecks) {
    const std::wstring sub = folder + L"\\res", moved = root + L"\\folder.moved";
    struct Case {
        const char* what;
        bool needsUnixSide;
        std::function<void()> prepare;
        ZovYVerifyResult result;
        std::wstring stays;  // the folder that must still be there
        std::function<void()> putBack;
    };
    HANDLE other = INVALID_HANDLE_VALUE;
    const Case cases[] = {
        {"the held folder exchanged for an empty one of the same name", false,
         [&] {
             ASSERT_TRUE(::MoveFileW(sub.c_str(), (sub + L".old").c_str()));
             ASSERT_TRUE(::CreateDirectoryW(sub.c_str(), nullptr));
         },
         ZovYVerifyResult::Elsewhere, sub,
         [&] {
             EXPECT_TRUE(TestPathExists(sub + L".old"));
             RemoveTestTree(sub + L".old");
         }},
        {"the folder above moved and a link put in its place", true,
         [&] {
             ASSERT_TRUE(::MoveFileW(folder.c_str(), moved.c_str()));
             ASSERT_TRUE(wine_unix::MakeLink(root, L"folder", moved));
         },
         ZovYVerifyResult::Elsewhere, moved + L"\\res",
         [&] {
             ASSERT_TRUE(wine_unix::StartTool(L"rm", {"-f", "--", wine_unix::UnixPath(folder)}));
             ASSERT_TRUE(wine_unix::WaitFor([&] { return !wine_unix::Lists(root, L"folder"); }));
             ASSERT_TRUE(::MoveFileW(moved.c_str(), folder.c_str()));
         }},
        {"another handle lists the held folder", false,
         [&] {
             other = ::CreateFileW(sub.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
             ASSERT_NE(other, INVALID_HANDLE_VALUE);
         },
         ZovYVerifyResult::Failed, sub,
         [&] {
             ::CloseHandle(other);
             EXPECT_TRUE(TestPathExists(sub));  // nothing was marked: it outlives the other handle
             WriteBytes(folder + L"\\top.bmp", "top");
             EXPECT_RESULT(ZovYVerifyResult::Ok, ZovYDeleteEntry(verified, L"top.bmp", ZovYEntryKind::File));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsUnixSide && !UnixSideReachable())
            continue;
        ASSERT_TRUE(::CreateDirectoryW(sub.c_str(), nullptr));
        ZovYVerifiedFolder held;
        ASSERT_EQ(ZovYVerifySubFolder(verified, L"res", held), ZovYVerifyResult::Ok);
        ASSERT_NO_FATAL_FAILURE(c.prepare());
        EXPECT_RESULT(c.result, ZovYDeleteVerifiedFolder(held));
        EXPECT_TRUE(TestPathExists(c.stays));
        ASSERT_NO_FATAL_FAILURE(c.putBack());
        held.Close();
        RemoveTestTree(sub);
        ASSERT_NO_FATAL_FAILURE(TakeFolderAfresh());
    }
}

// A folder taken by its path is reported deleted only when it is gone: under Wine its removal at
// the close fails silently when an entry was made in it meanwhile, or waits for another handle
// that asks for attributes alone.
TEST_F(VerifiedDeleteTest, FolderTakenByItsPathOkOnlyWhenGone) {
    const std::wstring taken = root + L"\\taken";
    struct Case {
        const char* what;
        bool entryAtTheClose;
    };
    const Case cases[] = {{"an entry made in it at the close", true}, {"an attributes-only handle on it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(::CreateDirectoryW(taken.c_str(), nullptr));
        ZovYVerifiedFolder byPath;
        ASSERT_EQ(ZovYOpenVerifiedFolder(taken.c_str(), byPath), ZovYVerifyResult::Ok);
        HANDLE other = INVALID_HANDLE_VALUE;
        {
            DeletionSeam seam;
            if (c.entryAtTheClose) {
                seam.OnClose([&] { WriteBytes(taken + L"\\late.txt", "late"); });
            } else {
                other = ::CreateFileW(taken.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
                ASSERT_NE(other, INVALID_HANDLE_VALUE);
            }
            EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteVerifiedFolder(byPath));
        }
        EXPECT_TRUE(TestPathExists(taken));
        if (other != INVALID_HANDLE_VALUE)
            ::CloseHandle(other);
        RemoveTestTree(taken);
    }
}

// A folder where a deletion was refused, or that lies in such a folder, stays whole: once it is
// empty it is still not deleted, and nothing more is deleted in it.
TEST_F(VerifiedDeleteTest, MarkedFolderStaysWhole) {
    const std::wstring sub = folder + L"\\res";
    for (const bool holderMarked : {false, true}) {
        SCOPED_TRACE(holderMarked ? "the folder it lies in is marked" : "the folder itself is marked");
        WriteBytes(folder + L"\\top.bmp", "top");
        ZovYVerifiedFolder held;
        ASSERT_NO_FATAL_FAILURE(HoldRes(held));
        {
            DeletionSeam seam;
            seam.OnMarked([&] { WriteBytes(folder + L"\\new.tmp", "new"); });
            const ZovYVerifyResult refused = holderMarked ? ZovYDeleteEntry(verified, L"top.bmp", ZovYEntryKind::File)
                                                          : ZovYDeleteEntry(held, L"a.bmp", ZovYEntryKind::File);
            EXPECT_RESULT(ZovYVerifyResult::Elsewhere, refused);
        }
        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteEntry(held, L"b.bmp", ZovYEntryKind::File));
        EXPECT_EQ(ReadTestFile(sub + L"\\b.bmp"), "inside b");
        ASSERT_TRUE(::SetFileAttributesW((sub + L"\\a.bmp").c_str(), FILE_ATTRIBUTE_NORMAL));
        ASSERT_TRUE(::DeleteFileW((sub + L"\\a.bmp").c_str()));
        ASSERT_TRUE(::DeleteFileW((sub + L"\\b.bmp").c_str()));
        EXPECT_RESULT(ZovYVerifyResult::Elsewhere, ZovYDeleteVerifiedFolder(held));
        EXPECT_TRUE(TestPathExists(sub));
        DropRes(held, sub);
        ::DeleteFileW((folder + L"\\new.tmp").c_str());
        ASSERT_NO_FATAL_FAILURE(TakeFolderAfresh());
    }
}

}  // namespace
