#include <gtest/gtest.h>
#include "../support/TestFiles.h"
#include <shlobj.h>
#include <string>
#include "PathTestHelpers.h"
#include "ShellTestSupport.h"
#include "UnixScratchFolder.h"
#include "WineUnixSide.h"
#include "ZovYPathSpecA.h"
#include "ZovYPathSpecDirA.h"
#include "ZovYshShellItemIDList.h"
#include "ZovZInterfaceRegistry.h"
#include "ZovZStringW.h"

namespace {
bool IsFolder(const std::wstring& path) {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string Marked(const std::wstring& w) {
    ZovZString out;
    ZovZMakeMarkedString(&out, w.c_str());
    return out.GetString();
}

class ZovYPathSpecDirATest : public ::testing::Test {
protected:
    void SetUp() override { ZovZInterfaceRegistry::Init(); }
    DefaultPathCodePage utf8{kZovZCodePageUtf8};
};
}  // namespace

// Windows paths through the store step and back out: internal form, Windows form for the system
// (a root keeps its separator), display text.
TEST_F(ZovYPathSpecDirATest, WindowsPathsSetAndRendered) {
    struct Case {
        const wchar_t* in;
        const char* internal;
        const wchar_t* windows;
        const char* display;
    };
    const Case cases[] = {
        {L"C:\\Data", "C:/Data/", L"C:\\Data", "C:\\Data"},
        {L"C:\\Data\\", "C:/Data/", L"C:\\Data", "C:\\Data"},
        {L"C:/Data/", "C:/Data/", L"C:\\Data", "C:\\Data"},
        {L"C:\\", "C:/", L"C:\\", "C:"},
        {L"C:", "C:/", L"C:\\", "C:"},
        {L"d:\\", "d:/", L"d:\\", "d:"},
        {L"\\", "/", L"\\", ""},
        {L"\\\\server\\share\\dir", "//server/share/dir/", L"\\\\server\\share\\dir", "\\\\server\\share\\dir"},
        {L"\\\\server\\share\\", "//server/share/", L"\\\\server\\share", "\\\\server\\share"},
        {L"C:\\a\\\\b\\.\\..", "C:/a//b/./../", L"C:\\a\\\\b\\.\\..", "C:\\a\\\\b\\.\\.."},
        {L"relative\\x", "relative/x/", L"relative\\x", "relative\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.in));
        ZovYPathSpecDirA d;
        ASSERT_EQ(0, d.SetPath(CStringW(c.in)));
        EXPECT_EQ(c.internal, Text(d.pathString));
        EXPECT_EQ(kZovZCodePageUtf8, d.pathString.codePage);
        EXPECT_EQ(c.windows, Wide(d.GetPathW()));
        EXPECT_EQ(Marked(c.windows), d.GetPathCStr());
        EXPECT_EQ(c.display, Text(d.GetPath(-1)));
        EXPECT_TRUE(d.IsSet());
    }
}

// Names outside ASCII: bytes of the object's code page (UTF-8), or the escaped form in 65530; the
// Windows form is the same wide text either way.
TEST_F(ZovYPathSpecDirATest, NonAsciiInUtf8AndEscapedForm) {
    const std::wstring path = L"C:\\Fotos\\\u00dcberblick \u65e5\u672c";
    ZovYPathSpecDirA utf8Dir;
    ASSERT_EQ(0, utf8Dir.SetPath(CStringW(path.c_str())));
    EXPECT_EQ("C:/Fotos/" + Utf8(L"\u00dcberblick \u65e5\u672c") + "/", Text(utf8Dir.pathString));
    EXPECT_EQ(path, Wide(utf8Dir.GetPathW()));

    DefaultPathCodePage escaped(kZovZCodePageEscaped);
    ZovYPathSpecDirA escapedDir;
    ASSERT_EQ(0, escapedDir.SetPath(CStringW(path.c_str())));
    EXPECT_EQ(kZovZCodePageEscaped, escapedDir.pathString.codePage);
    EXPECT_EQ(path, Wide(escapedDir.GetPathW()));
    EXPECT_TRUE(escapedDir.IsSameDir(utf8Dir));

    // Marked text through every narrow setter gives the same folder.
    ZovYPathSpecDirA fromMarked;
    ASSERT_EQ(0, fromMarked.SetPath(Marked(path).c_str()));
    EXPECT_EQ(path, Wide(fromMarked.GetPathW()));
    ZovYPathSpecDirA direct;
    ASSERT_EQ(0, direct.SetPathDirect(Marked(path + L"\\").c_str()));
    EXPECT_EQ(path, Wide(direct.GetPathW()));
    // A marked text that does not decode changes nothing.
    EXPECT_NE(0, fromMarked.SetPath("\x01\x9A"));
    EXPECT_EQ(path, Wide(fromMarked.GetPathW()));
}

// A path that the object's code page cannot hold is refused, not stored as another path.
TEST_F(ZovYPathSpecDirATest, PathTheCodePageCannotHoldIsRefused) {
    DefaultPathCodePage latin(1252);
    ZovYPathSpecDirA d;
    ASSERT_EQ(0, d.SetPath(CStringW(L"C:\\Kept")));
    EXPECT_NE(0, d.SetPath(CStringW(L"C:\\\u65e5\u672c")));
    EXPECT_EQ(L"C:\\Kept", Wide(d.GetPathW()));
}

TEST_F(ZovYPathSpecDirATest, ComparedWithoutAsciiCase) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    };
    const Case cases[] = {
        {L"C:\\Data", L"c:\\DATA\\", true},
        {L"C:\\Data", L"C:/Data", true},
        {L"C:\\Data", L"C:\\Data2", false},
        {L"C:\\", L"c:", true},
        {L"\\\\Server\\Share", L"\\\\server\\share\\", true},
        {L"C:\\\u00c4", L"C:\\\u00e4", false},  // only ASCII letters fold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.a) + " / " + Utf8(c.b));
        ZovYPathSpecDirA a, b;
        a.SetPath(CStringW(c.a));
        b.SetPath(CStringW(c.b));
        EXPECT_EQ(c.same, a.IsSameDir(b));
        EXPECT_EQ(!c.same, a.IsNotSameDir(b));
        EXPECT_EQ(c.same, a.IsEqual(b));
    }
    ZovYPathSpecDirA unset1, unset2, set;
    set.SetPath(CStringW(L"C:\\x"));
    EXPECT_TRUE(unset1.IsSameDir(unset2));
    EXPECT_TRUE(unset1.IsEqual(unset2));
    EXPECT_FALSE(unset1.IsSameDir(set));
}

TEST_F(ZovYPathSpecDirATest, EmptyTextClearsAndCachesFollowChanges) {
    ZovYPathSpecDirA d;
    ZovYshShellItemIDList desktop;
    ASSERT_EQ(0, d.SetIDList(&desktop));
    ASSERT_EQ(0, d.SetPath(CStringW(L"D:\\x")));
    EXPECT_NE(nullptr, d.idList.object);  // a path stored after the list keeps it
    EXPECT_EQ(L"D:\\x", Wide(d.GetPathW()));
    ASSERT_EQ(0, d.SetPath(CStringW(L"E:\\y")));
    EXPECT_EQ(L"E:\\y", Wide(d.GetPathW()));  // no stale cache
    ASSERT_EQ(0, d.SetPath(CStringW(L"")));
    EXPECT_FALSE(d.IsSet());
    EXPECT_EQ(nullptr, d.idList.object);
    EXPECT_EQ(L"", Wide(d.GetPathW()));
    EXPECT_STREQ("", d.GetPathCStr());
    EXPECT_EQ(0, d.SetPathDirect(nullptr));
    EXPECT_EQ(0, d.SetPath(static_cast<const char*>("")));
    EXPECT_FALSE(d.IsSet());
    EXPECT_EQ(-1, d.GetDriveNumber());
    d.SetPath(CStringW(L"C:\\x"));
    EXPECT_EQ(2, d.GetDriveNumber());
}

// Folders known by identifier lists: the desktop (empty list) and special folders.
TEST_F(ZovYPathSpecDirATest, IdentifierListFolders) {
    ZovYshShellItemIDList desktopList;
    ZovYPathSpecDirA desktop;
    ASSERT_EQ(0, desktop.SetIDList(&desktopList));
    EXPECT_TRUE(desktop.IsSet());
    EXPECT_TRUE(desktop.pathString.IsEmpty());
    const std::wstring desktopPath = SpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    ASSERT_FALSE(desktopPath.empty());
    EXPECT_EQ(desktopPath, Wide(desktop.GetPathW()));

    const int csidls[] = {CSIDL_PROGRAMS, CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU, CSIDL_COMMON_DESKTOPDIRECTORY,
                          CSIDL_PROGRAM_FILES};
    for (int csidl : csidls) {
        SCOPED_TRACE(csidl);
        ZovYshShellItemIDList* list = ZovYshGetSpecialFolderIDList(csidl, nullptr);
        ASSERT_NE(nullptr, list);
        ZovYPathSpecDirA special;
        special.SetPath(CStringW(L"C:\\before"));
        ASSERT_EQ(0, special.SetIDList(list));
        delete list;  // the folder holds its own copy
        EXPECT_TRUE(special.pathString.IsEmpty());
        EXPECT_EQ(SpecialFolderPath(csidl), Wide(special.GetPathW()));
        // Two different special folders: equal by path strings (both empty), not the same folder.
        EXPECT_TRUE(special.IsEqual(desktop));
        EXPECT_FALSE(special.IsSameDir(desktop));
        const ZovYPathSpecDirA copy(special);
        EXPECT_NE(special.idList.object, copy.idList.object);
        EXPECT_TRUE(copy.IsSameDir(special));
        // A list-based folder and a path-based one are compared by their full paths.
        ZovYPathSpecDirA byPath;
        byPath.SetPath(CStringW(SpecialFolderPath(csidl).c_str()));
        EXPECT_TRUE(byPath.IsSameDir(special));
    }
    EXPECT_EQ(-1, desktop.SetIDList(nullptr));
    EXPECT_NE(nullptr, desktop.idList.object);
}

// Create, IsEmpty, RemoveIfEmpty on real folders.
TEST_F(ZovYPathSpecDirATest, CreateTestAndRemoveRealFolders) {
    ScratchFolder scratch(L"dira");
    const std::wstring nested = scratch / L"a\\b\\c";
    ZovYPathSpecDirA d;
    ASSERT_EQ(0, d.SetPath(CStringW(nested.c_str())));
    EXPECT_TRUE(d.IsEmpty());         // missing counts as empty
    EXPECT_FALSE(d.RemoveIfEmpty());  // but nothing was removed
    ASSERT_TRUE(d.Create());
    EXPECT_TRUE(IsFolder(nested));
    EXPECT_TRUE(d.Create());  // already there
    EXPECT_TRUE(d.IsEmpty());

    ZovYPathSpecDirA parent;
    parent.SetPath(CStringW((scratch / L"a\\b").c_str()));
    EXPECT_FALSE(parent.IsEmpty());  // holds a folder
    EXPECT_FALSE(parent.RemoveIfEmpty());
    ASSERT_TRUE(WriteTestFile(nested + L"\\f.txt"));
    EXPECT_FALSE(d.IsEmpty());
    EXPECT_FALSE(d.RemoveIfEmpty());
    EXPECT_TRUE(TestPathExists(nested + L"\\f.txt"));
    ASSERT_TRUE(::DeleteFileW((nested + L"\\f.txt").c_str()));
    EXPECT_TRUE(d.RemoveIfEmpty());
    EXPECT_FALSE(TestPathExists(nested));
    EXPECT_TRUE(parent.RemoveIfEmpty());
    EXPECT_FALSE(TestPathExists(scratch / L"a\\b"));

    ZovYPathSpecDirA unset;
    EXPECT_TRUE(unset.IsEmpty());
    EXPECT_FALSE(unset.Create());
    EXPECT_FALSE(unset.RemoveIfEmpty());

    // A file is not a folder: it "cannot be searched" as one, and is never removed as one.
    ASSERT_TRUE(WriteTestFile(scratch / L"plain.txt"));
    ZovYPathSpecDirA file;
    file.SetPath(CStringW((scratch / L"plain.txt").c_str()));
    EXPECT_FALSE(file.RemoveIfEmpty());
    EXPECT_TRUE(TestPathExists(scratch / L"plain.txt"));
}

// The desktop folder known only by its list is searched and created through its file-system path.
TEST_F(ZovYPathSpecDirATest, ListFolderIsSearched) {
    ZovYshShellItemIDList desktopList;
    ZovYPathSpecDirA desktop;
    desktop.SetIDList(&desktopList);
    const std::wstring marker = SpecialFolderPath(CSIDL_DESKTOPDIRECTORY) + L"\\zovy_dira_marker.txt";
    ASSERT_TRUE(WriteTestFile(marker));
    EXPECT_FALSE(desktop.IsEmpty());
    EXPECT_TRUE(desktop.Create());
    ::DeleteFileW(marker.c_str());
}

// "C:" alone is the current folder of drive C: a root is handed to the system as "C:\".
TEST_F(ZovYPathSpecDirATest, DriveRootIsTheRootNotTheCurrentFolder) {
    ScratchFolder scratch(L"dira_root");
    const CurrentFolder inScratch(scratch.Path());  // an empty folder on C:
    for (const wchar_t* text : {L"C:\\", L"C:", L"C:/"}) {
        SCOPED_TRACE(Utf8(text));
        ZovYPathSpecDirA root;
        root.SetPath(CStringW(text));
        EXPECT_FALSE(root.IsEmpty());  // C:\ holds the system's folders
        EXPECT_FALSE(root.RemoveIfEmpty());
        EXPECT_TRUE(root.Create());
        EXPECT_EQ(2, root.GetDriveNumber());
    }
    EXPECT_TRUE(IsFolder(scratch.Path()));
}

// Removal refuses a folder that is a link (its empty target outside stays), and a path whose
// ".." parts may stand for a Unix name holding backslashes.
TEST_F(ZovYPathSpecDirATest, RemovalRefusesLinksAndDotParts) {
    UnixScratchFolder scratch(L"dira_refuse");
    UnixScratchFolder outside(L"dira_outside");
    ASSERT_TRUE(::CreateDirectoryW((outside / L"target").c_str(), nullptr));
    if (wine_unix::UnixPath(scratch.Path()).empty())
        GTEST_SKIP() << "no Unix side";
    ASSERT_TRUE(wine_unix::MakeLink(scratch.Path(), L"link", outside / L"target"));
    ZovYPathSpecDirA link;
    link.SetPath(CStringW((scratch / L"link").c_str()));
    EXPECT_TRUE(link.IsEmpty());
    EXPECT_FALSE(link.RemoveIfEmpty());
    EXPECT_TRUE(IsFolder(outside / L"target"));
    EXPECT_TRUE(wine_unix::Lists(scratch.Path(), L"link"));

    ASSERT_TRUE(::CreateDirectoryW((scratch / L"deep").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((outside / L"victim").c_str(), nullptr));
    const std::wstring outsideName = outside.Path().substr(outside.Path().rfind(L'\\') + 1);
    ZovYPathSpecDirA climbing;
    climbing.SetPath(CStringW((scratch / (L"deep\\..\\..\\" + outsideName + L"\\victim")).c_str()));
    EXPECT_TRUE(climbing.IsEmpty());
    EXPECT_FALSE(climbing.RemoveIfEmpty());
    EXPECT_TRUE(IsFolder(outside / L"victim"));
}

TEST_F(ZovYPathSpecDirATest, DisplayTextShortenedFromTheFront) {
    ZovYPathSpecDirA d;
    d.SetPath(CStringW(L"C:\\Data"));
    struct Case {
        int maxLen;
        const char* text;
    };
    const Case cases[] = {{-1, "C:\\Data"}, {0, ""}, {2, ""}, {3, "..."}, {5, "...ta"}, {7, "C:\\Data"}, {50, "C:\\Data"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLen);
        const ZovZString text = d.GetPath(c.maxLen);
        EXPECT_EQ(c.text, Text(text));
        EXPECT_EQ(kZovZCodePageUtf8, text.codePage);
    }
    ZovYPathSpecDirA root;
    root.SetPath(CStringW(L"C:"));
    EXPECT_EQ("", Text(root.GetPath(2)));
    // A folder known by its list shows its file-system path.
    ZovYshShellItemIDList desktopList;
    ZovYPathSpecDirA desktop;
    desktop.SetIDList(&desktopList);
    EXPECT_EQ(Utf8(SpecialFolderPath(CSIDL_DESKTOPDIRECTORY)), Text(desktop.GetPath(-1)));
}

TEST_F(ZovYPathSpecDirATest, AssignCopyFolderNameAndCombine) {
    ZovYshShellItemIDList* programs = ZovYshGetSpecialFolderIDList(CSIDL_PROGRAMS, nullptr);
    ASSERT_NE(nullptr, programs);
    ZovYPathSpecDirA listed;
    listed.SetIDList(programs);
    delete programs;
    ZovYPathSpecDirA target;
    target.SetPath(CStringW(L"C:\\old"));
    ASSERT_STRNE("", target.GetPathCStr());
    target.AssignDir(listed);
    EXPECT_TRUE(target.pathString.IsEmpty());
    ASSERT_NE(nullptr, target.idList.object);
    EXPECT_NE(listed.idList.object, target.idList.object);
    EXPECT_EQ(SpecialFolderPath(CSIDL_PROGRAMS), Wide(target.GetPathW()));  // cache emptied
    ZovYPathSpecDirA byPath;
    byPath.SetPath(CStringW(L"C:\\Work\\Photos"));
    target.AssignDir(byPath);
    EXPECT_EQ(nullptr, target.idList.object);
    EXPECT_EQ(L"C:\\Work\\Photos", Wide(target.GetPathW()));

    EXPECT_EQ("Photos", Text(byPath.GetFolder().GetFileName()));
    ZovYPathSpecDirA dotted;
    dotted.SetPath(CStringW(L"C:\\Work\\Photos.2024"));
    EXPECT_EQ("Photos.2024", Text(dotted.GetFolder().GetName()));
    EXPECT_EQ("", Text(ZovYPathSpecDirA().GetFolder().GetFileName()));

    ZovYPathSpecDirR rel;
    rel.SetPath("sub\\deeper");
    EXPECT_EQ("C:/Work/Photos/sub/deeper/", Text(byPath.Combine(rel).pathString));
    const ZovYPathSpecDirA underList = listed.Combine(rel);
    EXPECT_EQ(SpecialFolderPath(CSIDL_PROGRAMS) + L"\\sub\\deeper", Wide(underList.GetPathW()));
    EXPECT_EQ(nullptr, underList.idList.object);

    ZovYPathSpecFile file;
    file.SetFileName("x.txt");
    EXPECT_EQ(L"C:\\Work\\Photos\\x.txt", Wide(byPath.MakePath(file).GetPathW()));
    ZovYPathSpecR relFile;
    relFile.SetPath("a\\b.txt");
    const ZovYPathSpecA made = byPath.MakePath(relFile);
    EXPECT_EQ(L"C:\\Work\\Photos\\a\\b.txt", Wide(made.GetPathW()));
    EXPECT_EQ("C:/Work/Photos/a/", Text(made.dir.pathString));
}

// A folder known by the list of a shortcut stands for the shortcut's target.
TEST_F(ZovYPathSpecDirATest, ShortcutItemRendersItsTarget) {
    ScratchFolder scratch(L"dira_link");
    const std::wstring target = scratch / L"target folder";
    ASSERT_TRUE(::CreateDirectoryW(target.c_str(), nullptr));
    const std::wstring shortcut = scratch / L"to target.lnk";
    ASSERT_TRUE(MakeShortcut(shortcut, target.c_str()));
    ZovYshShellItemIDList* list = ZovYshShellItemIDList::ParseDisplayName(shortcut.c_str(), nullptr);
    ASSERT_NE(nullptr, list);
    ZovYPathSpecDirA d;
    d.SetIDList(list);
    delete list;
    EXPECT_EQ(target, Wide(d.GetPathW()));
    EXPECT_EQ(Utf8(target), [&] {
        std::string s = d.ResolveLink();
        for (char& c : s)
            if (c == '/')
                c = '\\';
        return s;
    }());
    // A broken shortcut file renders as the empty text, never as the shortcut's own path.
    ASSERT_TRUE(WriteTestFile(scratch / L"broken.lnk", "not a shortcut"));
    ZovYshShellItemIDList* brokenList = ZovYshShellItemIDList::ParseDisplayName((scratch / L"broken.lnk").c_str(), nullptr);
    ASSERT_NE(nullptr, brokenList);
    ZovYPathSpecDirA broken;
    broken.SetIDList(brokenList);
    delete brokenList;
    EXPECT_STREQ("\x01", broken.GetPathCStr());
    EXPECT_EQ(L"", Wide(broken.GetPathW()));
    // A file in that folder has no path either: never a name of the current folder.
    ZovYPathSpecFile name;
    name.SetFileName("broken.lnk");
    const ZovYPathSpecA inBroken(broken, name);
    EXPECT_EQ(L"", Wide(inBroken.GetPathW()));
    {
        ScratchFolder current(L"dira_cwd");
        ASSERT_TRUE(WriteTestFile(current / L"broken.lnk"));
        wchar_t saved[MAX_PATH + 1] = {};
        ::GetCurrentDirectoryW(MAX_PATH + 1, saved);
        ::SetCurrentDirectoryW(current.Path().c_str());
        EXPECT_FALSE(inBroken.Exists());
        EXPECT_EQ(-1, inBroken.DeleteFile());
        EXPECT_TRUE(TestPathExists(current / L"broken.lnk"));
        ::SetCurrentDirectoryW(saved);
    }

    ZovYPathSpecDirA plain;
    plain.SetPath(CStringW(L"C:\\A\\b"));
    EXPECT_STREQ("C:/A/b/", plain.ResolveLink());
}
