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
#include "ZovYshPersistFile.h"
#include "ZovYshShellItemIDList.h"
#include "ZovYshShellLink.h"
#include "ZovZObjContainer.h"
#include "ZovZStorageFile.h"
#include "ZovZInterfaceRegistry.h"
#include "ZovZStringW.h"

namespace {
class ZovYPathSpecATest : public ::testing::Test {
protected:
    void SetUp() override { ZovZInterfaceRegistry::Init(); }
    DefaultPathCodePage utf8{kZovZCodePageUtf8};
};
}  // namespace

// Windows paths made absolute, split into folder and file, and rendered again.
TEST_F(ZovYPathSpecATest, WindowsPathsSplitAndRendered) {
    struct Case {
        const wchar_t* in;
        const char* dir;
        const char* name;
        const char* ext;
        const wchar_t* windows;
        bool set;
    };
    const Case cases[] = {
        {L"C:\\Photos\\img_0001.JPG", "C:/Photos/", "img_0001", ".JPG", L"C:\\Photos\\img_0001.JPG", true},
        {L"C:\\a\\..\\b\\x.txt", "C:/b/", "x", ".txt", L"C:\\b\\x.txt", true},
        {L"C:/a/./b//y", "C:/a/b/", "y", "", L"C:\\a\\b\\y", true},
        {L"C:\\x.tar.gz", "C:/", "x.tar", ".gz", L"C:\\x.tar.gz", true},
        {L"C:\\", "C:/", "", "", L"C:\\", false},
        {L"C:\\dir\\", "C:/dir/", "", "", L"C:\\dir\\", false},
        {L"C:\\dir\\.profile", "C:/dir/", "", ".profile", L"C:\\dir\\.profile", false},
        {L"\\\\server\\share\\d\\f.txt", "//server/share/d/", "f", ".txt", L"\\\\server\\share\\d\\f.txt", true},
        {L"C:\\Fotos\\\u00dcberblick \u65e5\u672c.jpg", "C:/Fotos/", "\xc3\x9c" "berblick \xe6\x97\xa5\xe6\x9c\xac", ".jpg",
         L"C:\\Fotos\\\u00dcberblick \u65e5\u672c.jpg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.in));
        ZovYPathSpecA p;
        ASSERT_EQ(0, p.SetPath(CStringW(c.in)));
        EXPECT_EQ(c.dir, Text(p.dir.pathString));
        EXPECT_EQ(c.name, Text(p.file.GetName()));
        EXPECT_EQ(c.ext, Text(p.file.GetFileKind().extension));
        EXPECT_EQ(c.windows, Wide(p.GetPathW()));
        EXPECT_EQ(c.set, p.IsSet());
        // The same path through the other setters.
        ZovYPathSpecA wide, narrow, marked;
        ASSERT_EQ(0, wide.SetPath(c.in));
        EXPECT_EQ(c.windows, Wide(wide.GetPathW()));
        ASSERT_EQ(0, narrow.SetPath(Utf8(c.in).c_str()));
        EXPECT_EQ(c.windows, Wide(narrow.GetPathW()));
        ASSERT_EQ(0, marked.SetPath(p.GetPathCStr()));
        EXPECT_EQ(c.windows, Wide(marked.GetPathW()));
        EXPECT_TRUE(marked.IsEqual(p));
    }
}

// A path that the object's code page cannot hold is refused, not stored as another path.
TEST_F(ZovYPathSpecATest, PathTheCodePageCannotHoldIsRefused) {
    DefaultPathCodePage latin(1252);
    ZovYPathSpecA p;
    ASSERT_EQ(0, p.SetPath(CStringW(L"C:\\Kept\\k\u00e9pt.txt")));
    EXPECT_NE(0, p.SetPath(CStringW(L"C:\\\u65e5\u672c\\x.txt")));
    EXPECT_EQ(L"C:\\Kept\\k\u00e9pt.txt", Wide(p.GetPathW()));
}

TEST_F(ZovYPathSpecATest, EscapedCodePageAndNamesWithTheFolder) {
    ZovYPathSpecA p;
    ASSERT_EQ(0, p.SetPath(CStringW(L"C:\\Photos\\img_0001.JPG")));
    EXPECT_EQ("C:\\Photos\\img_0001", Text(p.GetName(true)));
    EXPECT_EQ("img_0001", Text(p.GetName(false)));
    ZovYPathSpecA atRoot;
    atRoot.SetPath(CStringW(L"C:\\x.txt"));
    EXPECT_EQ("C:\\x", Text(atRoot.GetName(true)));

    DefaultPathCodePage escaped(kZovZCodePageEscaped);
    const std::wstring path = L"C:\\\u65e5\u672c\\\u00e9t\u00e9.txt";
    ZovYPathSpecA e;
    ASSERT_EQ(0, e.SetPath(CStringW(path.c_str())));
    EXPECT_EQ(kZovZCodePageEscaped, e.dir.pathString.codePage);
    EXPECT_EQ(path, Wide(e.GetPathW()));
    ZovZStringW decoded;
    ASSERT_EQ(0, decoded.SetEscaped(e.GetName(true).GetString()));
    EXPECT_EQ(L"C:\\\u65e5\u672c\\\u00e9t\u00e9", std::wstring(decoded.GetText()));
}

TEST_F(ZovYPathSpecATest, RelativeAndLongPaths) {
    ScratchFolder scratch(L"pa_rel");
    {
        const CurrentFolder here(scratch.Path());
        ZovYPathSpecA p;
        ASSERT_EQ(0, p.SetPath(CStringW(L"sub\\x.txt")));
        EXPECT_EQ(scratch / L"sub\\x.txt", Wide(p.GetPathW()));
    }
    // A full path longer than the first room of the system call.
    std::wstring longPath = L"C:";
    for (int i = 0; i < 60; ++i)
        longPath += L"\\component" + std::to_wstring(i % 10);
    longPath += L"\\file.txt";
    ASSERT_GT(longPath.size(), 600u);
    ZovYPathSpecA p;
    ASSERT_EQ(0, p.SetPath(CStringW(longPath.c_str())));
    EXPECT_EQ(longPath, Wide(p.GetPathW()));
    EXPECT_EQ("file", Text(p.file.GetName()));
}

TEST_F(ZovYPathSpecATest, EmptyTextClearsButKeepsTimes) {
    ZovYPathSpecA p;
    ASSERT_EQ(0, p.SetPath(CStringW(L"C:\\a\\b.txt")));
    p.size = 42;
    ZovYshShellItemIDList desktop;
    p.idList.Reset(new ZovYshShellItemIDList(desktop));
    for (int form = 0; form < 3; ++form) {
        p.SetPath(CStringW(L"C:\\a\\b.txt"));
        p.idList.Reset(new ZovYshShellItemIDList(desktop));
        if (form == 0)
            EXPECT_EQ(0, p.SetPath(CStringW(L"")));
        else if (form == 1)
            EXPECT_EQ(0, p.SetPath(static_cast<const char*>(nullptr)));
        else
            EXPECT_EQ(0, p.SetPath(L""));
        EXPECT_FALSE(p.IsSet());
        EXPECT_EQ(nullptr, p.idList.object);
        EXPECT_STREQ("", p.GetPathCStr());
        EXPECT_EQ(42u, p.size);
    }
    ZovZString untagged("C:\\x.txt", 0x7FFFFFFF, kZovZCodePageDefault);
    EXPECT_EQ(-1, p.SetPath(untagged));
    ZovZString tagged("C:\\x.txt", 0x7FFFFFFF, kZovZCodePageUtf8);
    EXPECT_EQ(0, p.SetPath(tagged));
    EXPECT_EQ(L"C:\\x.txt", Wide(p.GetPathW()));
}

// DeleteFile clears the read-only attribute; a missing file is a failure.
TEST_F(ZovYPathSpecATest, DeleteFileOfReadOnlyAndMissingFiles) {
    ScratchFolder scratch(L"pa_del");
    const std::wstring file = scratch / L"read only.lnk";
    ASSERT_TRUE(WriteTestFile(file));
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    ZovYPathSpecA p;
    ASSERT_EQ(0, p.SetPath(CStringW(file.c_str())));
    EXPECT_EQ(0, p.DeleteFile());
    EXPECT_FALSE(TestPathExists(file));
    EXPECT_EQ(-1, p.DeleteFile());

    const std::wstring plain = scratch / L"\u65e5\u672c.txt";
    ASSERT_TRUE(WriteTestFile(plain));
    ZovYPathSpecA q;
    ASSERT_EQ(0, q.SetPath(CStringW(plain.c_str())));
    EXPECT_EQ(0, q.DeleteFile());
    EXPECT_FALSE(TestPathExists(plain));

    ZovYPathSpecA unset;
    EXPECT_EQ(-1, unset.DeleteFile());
    // A folder is not deleted as a file.
    ZovYPathSpecA folder;
    folder.SetPath(CStringW(scratch.Path().c_str()));
    EXPECT_EQ(-1, folder.DeleteFile());
    EXPECT_TRUE(TestPathExists(scratch.Path()));
}

// "C:" alone would be the current folder of drive C: a file at the root is the root's file.
TEST_F(ZovYPathSpecATest, FileAtTheDriveRoot) {
    ScratchFolder scratch(L"pa_root");
    const std::wstring name = L"zovy_pa_root_" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
    const std::wstring atRoot = L"C:\\" + name;
    ASSERT_TRUE(WriteTestFile(atRoot, "root"));
    ASSERT_TRUE(WriteTestFile(scratch / name, "current"));
    const CurrentFolder here(scratch.Path());

    ZovYPathSpecDirA root;
    root.SetPath(CStringW(L"C:"));
    ZovYPathSpecFile f;
    f.SetFileName(Utf8(name).c_str());
    const ZovYPathSpecA p(root, f);
    EXPECT_EQ(atRoot, Wide(p.GetPathW()));
    EXPECT_TRUE(p.Exists());
    EXPECT_EQ(0, p.DeleteFile());
    EXPECT_FALSE(TestPathExists(atRoot));
    EXPECT_EQ("current", ReadTestFile(scratch / name));
}

// Nothing outside is deleted through a link to a file outside, or through a name that holds
// backslashes (one Unix name that a joined path would read as "..\..\victim.txt").
TEST_F(ZovYPathSpecATest, DeleteFileRefusesLinksAndClimbingNames) {
    UnixScratchFolder scratch(L"pa_refuse");
    UnixScratchFolder outside(L"pa_outside");
    const std::wstring victim = outside / L"victim.txt";
    ASSERT_TRUE(WriteTestFile(victim, "keep"));
    if (wine_unix::UnixPath(scratch.Path()).empty())
        GTEST_SKIP() << "no Unix side";
    ASSERT_TRUE(wine_unix::MakeLink(scratch.Path(), L"shortcut.lnk", victim));
    ZovYPathSpecA link;
    ASSERT_EQ(0, link.SetPath(CStringW((scratch / L"shortcut.lnk").c_str())));
    EXPECT_EQ(-1, link.DeleteFile());
    EXPECT_EQ("keep", ReadTestFile(victim));
    // Read-only targets stay read-only and in place too.
    ASSERT_TRUE(::SetFileAttributesW(victim.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(-1, link.DeleteFile());
    EXPECT_EQ("keep", ReadTestFile(victim));
    EXPECT_NE(0u, ::GetFileAttributesW(victim.c_str()) & FILE_ATTRIBUTE_READONLY);
    ::SetFileAttributesW(victim.c_str(), FILE_ATTRIBUTE_NORMAL);

    // scratch\deep\deeper holds one file whose Unix name is "..\..\<outside>\victim.txt".
    const std::wstring deeper = scratch / L"deep\\deeper";
    ASSERT_TRUE(::CreateDirectoryW((scratch / L"deep").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(deeper.c_str(), nullptr));
    ASSERT_TRUE(WriteTestFile(deeper + L"\\plain.lnk"));
    const std::wstring outsideName = outside.Path().substr(outside.Path().rfind(L'\\') + 1);
    const std::string unixName = "..\\..\\..\\" + Utf8(outsideName) + "\\victim.txt";
    ASSERT_TRUE(wine_unix::RenameToUnixName(deeper, L"plain.lnk", unixName));
    ZovYPathSpecDirA folder;
    folder.SetPath(CStringW(deeper.c_str()));
    ZovYPathSpecFile name;
    ASSERT_EQ(0, name.SetFileName(unixName.c_str()));
    const ZovYPathSpecA climbing(folder, name);
    EXPECT_EQ(-1, climbing.DeleteFile());
    EXPECT_EQ("keep", ReadTestFile(victim));

    // A folder part with ".." components is not resolved for a deletion either.
    ZovYPathSpecDirA dotted;
    dotted.SetPath(CStringW((deeper + L"\\..\\..\\..\\" + outsideName).c_str()));
    ZovYPathSpecFile victimName;
    victimName.SetFileName("victim.txt");
    const ZovYPathSpecA throughDots(dotted, victimName);
    EXPECT_EQ(-1, throughDots.DeleteFile());
    EXPECT_EQ("keep", ReadTestFile(victim));
}

TEST_F(ZovYPathSpecATest, DisplayTextKeepsTheFileAndCutsTheFolder) {
    ZovYPathSpecA p;
    p.SetPath(CStringW(L"C:\\Photos\\img.jpg"));
    struct Case {
        int maxLen;
        const char* text;
    };
    const Case cases[] = {{-1, "C:\\Photos\\img.jpg"}, {50, "C:\\Photos\\img.jpg"}, {12, "...s\\img.jpg"},
                          {10, "\\img.jpg"},            {8, "img.jpg"},             {4, ".jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLen);
        EXPECT_EQ(c.text, Text(p.GetPath(c.maxLen)));
    }
}

TEST_F(ZovYPathSpecATest, ComparisonCopyAndCache) {
    ZovYPathSpecA a, b, c;
    a.SetPath(CStringW(L"C:\\a\\x.jpg"));
    b.SetPath(CStringW(L"c:\\A\\X.JPG"));
    c.SetPath(CStringW(L"C:\\a\\x.tif"));
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsNotEqual(b));
    EXPECT_FALSE(a.IsEqual(c));
    EXPECT_EQ(0, a.Compare(c));  // the extension plays no part
    ZovYPathSpecA d;
    d.SetPath(CStringW(L"C:\\a\\y.jpg"));
    EXPECT_LT(a.Compare(d), 0);
    EXPECT_GT(d.Compare(a), 0);
    EXPECT_TRUE(ZovYPathSpecA().IsEqual(ZovYPathSpecA()));

    a.size = 7;
    ZovYshShellItemIDList desktop;
    a.idList.Reset(new ZovYshShellItemIDList(desktop));
    const ZovYPathSpecA copy(a);
    EXPECT_EQ(7u, copy.size);
    ASSERT_NE(nullptr, copy.idList.object);
    EXPECT_NE(a.idList.object, copy.idList.object);
    ZovYPathSpecA assigned;
    assigned.SetPath(CStringW(L"D:\\other.txt"));
    ASSERT_STRNE("", assigned.GetPathCStr());
    assigned.Assign(a);
    EXPECT_EQ(L"C:\\a\\x.jpg", Wide(assigned.GetPathW()));
    EXPECT_EQ(7u, assigned.size);
    ASSERT_NE(nullptr, assigned.idList.object);
    assigned.Assign(assigned);
    EXPECT_EQ(L"C:\\a\\x.jpg", Wide(assigned.GetPathW()));

    // The cached text keeps the extension's case until a change empties it.
    ZovYPathSpecA e;
    e.SetPath(CStringW(L"C:\\a\\x.jpg"));
    EXPECT_EQ(L"C:\\a\\x.jpg", Wide(e.GetPathW()));
    e.MakeExtUpper();
    EXPECT_EQ(L"C:\\a\\x.jpg", Wide(e.GetPathW()));
    e.SetName("y");
    EXPECT_EQ(L"C:\\a\\y.JPG", Wide(e.GetPathW()));
    e.SetFileName("z.txt");
    EXPECT_EQ(L"C:\\a\\z.txt", Wide(e.GetPathW()));
    EXPECT_EQ("z.txt", Text(e.GetFileName()));
    EXPECT_EQ("z.txt", Text(e.GetFileName2()));
    EXPECT_EQ(2, e.GetDriveNumber());
    // A folder but no name ends with '\'; no folder gives no path.
    ZovYPathSpecA noName;
    noName.SetPath(CStringW(L"C:\\a\\"));
    EXPECT_EQ(L"C:\\a\\", Wide(noName.GetPathW()));
    ZovYPathSpecA noFolder;
    noFolder.SetFileName("lonely.txt");
    EXPECT_EQ(L"", Wide(noFolder.GetPathW()));
}

// Existence, attributes, last-write time and the three date-time values of a real file; a folder
// as a path.
TEST_F(ZovYPathSpecATest, RealFileStatusAndTimes) {
    ScratchFolder scratch(L"pa_status");
    const std::wstring file = scratch / L"data.bin";
    ASSERT_TRUE(WriteTestFile(file, "0123456789"));
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    ZovYPathSpecA p;
    p.SetPath(CStringW(file.c_str()));
    EXPECT_TRUE(p.Exists());
    EXPECT_EQ(ZovYPathSpecA::kAttrReadOnly | ZovYPathSpecA::kAttrHidden, p.GetAttributes());
    EXPECT_FALSE(p.IsDirectory());
    ZovYPathSpecDirA asDir;
    EXPECT_FALSE(p.ToDirA(asDir));
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);

    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
    const ULONGLONG ticks = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    const INT32U seconds = static_cast<INT32U>((ticks - 116444736000000000ULL) / 10000000ULL);
    INT32U out = 0;
    EXPECT_EQ(seconds, p.GetModifyTime(out));
    EXPECT_EQ(seconds, out);

    // The three values as a walk records them, carried by copies.
    EXPECT_NE(COleDateTime::valid, p.creationTime.value.GetStatus());
    ASSERT_TRUE(p.creationTime.SetFromFileTime(data.ftCreationTime));
    ASSERT_TRUE(p.writeTime.SetFromFileTime(data.ftLastWriteTime));
    ASSERT_TRUE(p.accessTime.SetFromFileTime(data.ftLastAccessTime));
    p.size = 10;
    const ZovYPathSpecA copy(p);
    SYSTEMTIME utc, local;
    ::FileTimeToSystemTime(&data.ftLastWriteTime, &utc);
    ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    EXPECT_EQ(local.wYear, copy.writeTime.value.GetYear());
    EXPECT_EQ(local.wHour, copy.writeTime.value.GetHour());
    EXPECT_EQ(local.wSecond, copy.writeTime.value.GetSecond());
    EXPECT_EQ(p.creationTime.value.m_dt, copy.creationTime.value.m_dt);
    EXPECT_EQ(p.accessTime.value.m_dt, copy.accessTime.value.m_dt);
    EXPECT_EQ(10u, copy.size);

    ZovYPathSpecA missing;
    missing.SetPath(CStringW((scratch / L"missing.bin").c_str()));
    EXPECT_FALSE(missing.Exists());
    EXPECT_EQ(0u, missing.GetAttributes());
    EXPECT_EQ(0xFFFFFFFFu, missing.GetModifyTime(out));
    ZovYPathSpecA unset;
    out = 0;
    EXPECT_EQ(0xFFFFFFFFu, unset.GetModifyTime(out));
    EXPECT_EQ(0xFFFFFFFFu, out);

    // The folder itself as a path.
    ZovYPathSpecDirA folder;
    folder.SetPath(CStringW(scratch.Path().c_str()));
    const ZovYPathSpecA folderPath(folder);
    EXPECT_EQ(scratch.Path(), Wide(folderPath.GetPathW()));
    EXPECT_TRUE(folderPath.Exists());
    EXPECT_TRUE(folderPath.IsDirectory());
    ASSERT_TRUE(folderPath.ToDirA(asDir));
    EXPECT_TRUE(asDir.IsSameDir(folder));
    EXPECT_EQ(scratch.Path(), Wide(asDir.GetPathW()));
}

// Renaming to a new name; an existing target refuses and both files stay. Folders move too.
TEST_F(ZovYPathSpecATest, MoveToNewNames) {
    ScratchFolder scratch(L"pa_move");
    ASSERT_TRUE(WriteTestFile(scratch / L"a.txt", "a"));
    ASSERT_TRUE(WriteTestFile(scratch / L"b.txt", "b"));
    ZovYPathSpecA a, b, c;
    a.SetPath(CStringW((scratch / L"a.txt").c_str()));
    b.SetPath(CStringW((scratch / L"b.txt").c_str()));
    c.SetPath(CStringW((scratch / L"\u00e7.txt").c_str()));
    EXPECT_EQ(-1, a.MoveTo(b));
    EXPECT_EQ("a", ReadTestFile(scratch / L"a.txt"));
    EXPECT_EQ("b", ReadTestFile(scratch / L"b.txt"));
    EXPECT_EQ(0, a.MoveTo(c));
    EXPECT_FALSE(TestPathExists(scratch / L"a.txt"));
    EXPECT_EQ("a", ReadTestFile(scratch / L"\u00e7.txt"));
    EXPECT_EQ(scratch / L"a.txt", Wide(a.GetPathW()));  // the object keeps its old path
    EXPECT_EQ(-1, a.MoveTo(c));                          // nothing left to move
    EXPECT_EQ(-1, ZovYPathSpecA().MoveTo(c));

    ASSERT_TRUE(::CreateDirectoryW((scratch / L"folder").c_str(), nullptr));
    ZovYPathSpecDirA folder;
    folder.SetPath(CStringW((scratch / L"folder").c_str()));
    ZovYPathSpecA from(folder), to;
    to.SetPath(CStringW((scratch / L"renamed").c_str()));
    EXPECT_EQ(0, from.MoveTo(to));
    EXPECT_TRUE(to.IsDirectory());
    EXPECT_FALSE(from.Exists());
}

// Identifier lists: a file item takes its path; an item outside the file system keeps the list.
TEST_F(ZovYPathSpecATest, SetFromIdentifierLists) {
    ScratchFolder scratch(L"pa_list");
    const std::wstring file = scratch / L"item.txt";
    ASSERT_TRUE(WriteTestFile(file));
    ZovYshShellItemIDList* list = ZovYshShellItemIDList::ParseDisplayName(file.c_str(), nullptr);
    ASSERT_NE(nullptr, list);
    ZovYPathSpecA p;
    ASSERT_EQ(0, p.SetIDList(list));
    EXPECT_EQ(file, Wide(p.GetPathW()));
    EXPECT_NE(list, p.idList.object);
    const ZovYPathSpecDirA parent = p.GetDirA();
    EXPECT_EQ(scratch.Path(), Wide(parent.GetPathW()));
    ASSERT_NE(nullptr, parent.idList.object);  // rebuilt from the list's parent
    EXPECT_TRUE(parent.pathString.IsEmpty());
    delete list;
    EXPECT_EQ(-1, p.SetIDList(nullptr));

    ZovYshShellItemIDList* drives = ZovYshGetSpecialFolderIDList(CSIDL_DRIVES, nullptr);
    ASSERT_NE(nullptr, drives);
    ZovYPathSpecA computer;
    computer.SetPath(CStringW(L"C:\\kept\\x.txt"));
    EXPECT_EQ(0, computer.SetIDList(drives));
    ASSERT_NE(nullptr, computer.idList.object);
    EXPECT_EQ(L"C:\\kept\\x.txt", Wide(computer.GetPathW()));  // earlier parts kept
    const ZovYPathSpecDirA computerParent = computer.GetDirA();
    ASSERT_NE(nullptr, computerParent.idList.object);  // the desktop: the list's parent
    EXPECT_EQ(0u, computerParent.idList.object->GetItemCount());
    delete drives;
}

// A shortcut loaded from a path object: only through the object's identifier list.
TEST_F(ZovYPathSpecATest, ShortcutLoadedFromAPathObject) {
    ScratchFolder scratch(L"pa_load");
    const std::wstring target = scratch / L"target.txt";
    ASSERT_TRUE(WriteTestFile(target));
    const std::wstring shortcut = scratch / L"\u00fcber.lnk";
    ASSERT_TRUE(MakeShortcut(shortcut, target.c_str()));

    ZovYPathSpecA byPath;
    byPath.SetPath(CStringW(shortcut.c_str()));
    ZovYshShellLink link;
    EXPECT_FALSE(link.LoadPathSpec(byPath, 0));  // no list: not loaded, even though the path is fine

    ZovYshShellItemIDList* list = ZovYshShellItemIDList::ParseDisplayName(shortcut.c_str(), nullptr);
    ASSERT_NE(nullptr, list);
    ZovYPathSpecA byList;
    ASSERT_EQ(0, byList.SetIDList(list));
    delete list;
    ASSERT_TRUE(link.LoadPathSpec(byList, 0));
    CStringW loaded;
    EXPECT_EQ(target, Wide(link.GetPath(loaded)));

    ZovYshPersistFile* file = link.QueryInterfaceAs<ZovYshPersistFile>(IID_IPersistFile);
    ASSERT_NE(nullptr, file);
    EXPECT_TRUE(file->LoadPathSpec(byList, 0));
    EXPECT_FALSE(file->LoadPathSpec(byPath, 0));
    delete file;

    ZovYshShellLink empty(static_cast<IShellLinkW*>(nullptr));
    EXPECT_FALSE(empty.LoadPathSpec(byList, 0));
    ZovYshPersistFile emptyFile(nullptr);
    EXPECT_FALSE(emptyFile.LoadPathSpec(byList, 0));
    // A list with no file-system path (the computer folder) loads nothing.
    ZovYshShellItemIDList* drives = ZovYshGetSpecialFolderIDList(CSIDL_DRIVES, nullptr);
    ASSERT_NE(nullptr, drives);
    ZovYPathSpecA computer;
    computer.SetIDList(drives);
    delete drives;
    ZovYshShellLink another;
    EXPECT_FALSE(another.LoadPathSpec(computer, 0));
}

// The file offered as a storage object: not opened, named by the marked full path, sized by the file.
TEST_F(ZovYPathSpecATest, FileAsAStorage) {
    ScratchFolder scratch(L"pa_storage");
    const std::wstring file = scratch / L"\u65e5\u672c.bin";
    ASSERT_TRUE(WriteTestFile(file, "0123456789"));
    ZovYPathSpecA p;
    p.SetPath(CStringW(file.c_str()));
    ZovZStorage* storage = p.OpenStorage();
    ASSERT_NE(nullptr, storage);
    ZovZString name;
    EXPECT_EQ(0, storage->GetName(name));
    EXPECT_STREQ(p.GetPathCStr(), name.GetString());
    EXPECT_EQ(kZovZCodePageEscaped, name.codePage);
    EXPECT_EQ(10, storage->GetSize());
    EXPECT_EQ(3, storage->GetType());
    ZovZCacheManKey key;
    EXPECT_EQ(0, storage->GetCacheManKey(&key));
    delete storage;

    {
        ZovZObjContainer container;
        EXPECT_EQ(0, p.AddStorageTo(container));
        ASSERT_NE(nullptr, container.contents);
        ZovZStorage* held = dynamic_cast<ZovZStorage*>(container.contents);
        ASSERT_NE(nullptr, held);
        EXPECT_EQ(10, held->GetSize());
        long count = 4;
        char buffer[8] = {};
        ZovZStorageFile* asFile = dynamic_cast<ZovZStorageFile*>(held);
        ASSERT_NE(nullptr, asFile);
        EXPECT_EQ(0, asFile->Open(1));
        EXPECT_EQ(0, held->Read(buffer, &count));
        EXPECT_EQ("0123", std::string(buffer, 4));
    }  // the container's last reference deletes the storage and closes the file
    EXPECT_TRUE(::DeleteFileW(file.c_str()));
}

// A folder known by its list, taken as a path: the list's path split into parent and name.
TEST_F(ZovYPathSpecATest, ListFolderAsAPath) {
    ZovYshShellItemIDList* list = ZovYshGetSpecialFolderIDList(CSIDL_PROGRAMS, nullptr);
    ASSERT_NE(nullptr, list);
    ZovYPathSpecDirA programs;
    programs.SetIDList(list);
    delete list;
    const ZovYPathSpecA asPath(programs);
    ASSERT_NE(nullptr, asPath.idList.object);
    const std::wstring path = SpecialFolderPath(CSIDL_PROGRAMS);
    EXPECT_EQ(path, Wide(asPath.GetPathW()));
    EXPECT_EQ(Utf8(path.substr(path.rfind(L'\\') + 1)), Text(asPath.GetFileName()));
    EXPECT_TRUE(asPath.IsDirectory());
    ZovYPathSpecDirA back;
    ASSERT_TRUE(asPath.ToDirA(back));
    EXPECT_TRUE(back.IsSameDir(programs));

    ZovYPathSpecDirA viaSetPath2;
    ASSERT_EQ(0, viaSetPath2.SetPath2(asPath.GetPathCStr()));
    EXPECT_EQ(path, Wide(viaSetPath2.GetPathW()));
    EXPECT_TRUE(viaSetPath2.IsSameDir(programs));
}
