#include <gtest/gtest.h>
#include "../support/TestFiles.h"
#include <windows.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>
#include "PathTestHelpers.h"
#include "ShellTestSupport.h"
#include "UnixScratchFolder.h"
#include "WineUnixSide.h"
#include "ZovYFolderWalk.h"
#include "ZovZInterfaceRegistry.h"

namespace {

std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(::towlower(c)); });
    return s;
}

// The files below folder as the test lists them itself (every entry, hidden ones included; links
// to folders not followed), relative to base, lower-cased.
void ListFiles(const std::wstring& folder, const std::wstring& rel, int depth, std::set<std::wstring>& out) {
    WIN32_FIND_DATAW data;
    HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            out.insert(Lower(rel + name));
        else if (depth != 0 && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
            ListFiles(folder + L"\\" + name, rel + name + L"\\", depth - 1, out);
    } while (::FindNextFileW(h, &data));
    ::FindClose(h);
}

std::set<std::wstring> Listed(const std::wstring& folder, int depth) {
    std::set<std::wstring> out;
    ListFiles(folder, L"", depth, out);
    return out;
}

// The paths of a walk's list relative to base, lower-cased.
template <class T>
std::vector<std::wstring> Relative(ZovZListTemplate<T>& list, const std::wstring& base) {
    std::vector<std::wstring> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        const std::wstring path = Wide(list.GetAt(i)->GetPathW());
        out.push_back(path.compare(0, base.size() + 1, base + L"\\") == 0 ? Lower(path.substr(base.size() + 1))
                                                                           : L"OUTSIDE:" + path);
    }
    return out;
}

std::set<std::wstring> AsSet(const std::vector<std::wstring>& v) { return std::set<std::wstring>(v.begin(), v.end()); }

ZovYPathSpecDirA DirOf(const std::wstring& path) {
    ZovYPathSpecDirA folder;
    folder.SetPath(CStringW(path.c_str()));
    return folder;
}

// A tree of files, sub-folders, a hidden and a read-only file, a hidden folder and an empty folder.
void MakeTree(const std::wstring& root) {
    ::CreateDirectoryW(root.c_str(), nullptr);
    for (const wchar_t* folder : {L"sub", L"sub\\deep", L"empty", L"hid", L"Données 日本"})
        ASSERT_TRUE(::CreateDirectoryW((root + L"\\" + folder).c_str(), nullptr));
    for (const wchar_t* file : {L"a.txt", L"B.JPG", L"c.jpeg", L"hidden.txt", L"ro.txt", L"sub\\d.jpg",
                                L"sub\\deep\\e.txt", L"hid\\f.txt", L"Données 日本\\g.jpg"})
        ASSERT_TRUE(WriteTestFile(root + L"\\" + file, "contents"));
    ASSERT_TRUE(::SetFileAttributesW((root + L"\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(::SetFileAttributesW((root + L"\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(::SetFileAttributesW((root + L"\\hid").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
}

class CancelAfter : public ZovYEnumCancel {
public:
    explicit CancelAfter(int asks) : m_left(asks) {}
    bool IsCancelled() override { return m_left-- <= 0; }

private:
    int m_left;
};

bool DropTxt(ZovYPathSpecA* entry, INT64S param) {
    ++*reinterpret_cast<int*>(static_cast<intptr_t>(param));
    std::string ext = Text(entry->GetFileKind().GetExt());
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    return ext != ".txt";
}

class ZovYFolderWalkTest : public ::testing::Test {
protected:
    void SetUp() override { ZovZInterfaceRegistry::Init(); }
    DefaultPathCodePage utf8{kZovZCodePageUtf8};
};
}  // namespace

TEST_F(ZovYFolderWalkTest, FileWalkMatchesAnIndependentListing) {
    ScratchFolder scratch(L"walk_files");
    const std::wstring root = scratch / L"tree";
    MakeTree(root);
    const ZovYPathSpecDirA folder = DirOf(root);
    for (int depth : {-1, 0, 1, 2}) {
        SCOPED_TRACE(depth);
        ZovZListTemplate<ZovYPathSpecA> files;
        EXPECT_EQ(0, ZovYEnumFiles(files, folder, nullptr, 0, depth));
        const std::vector<std::wstring> found = Relative(files, root);
        EXPECT_EQ(found.size(), AsSet(found).size());  // each file once
        EXPECT_EQ(Listed(root, depth), AsSet(found));
    }
    // Dates and sizes as the file system gives them.
    ZovZListTemplate<ZovYPathSpecA> files;
    ASSERT_EQ(0, ZovYEnumFiles(files, folder, nullptr, 0, 0));
    for (int i = 0; i < files.GetCount(); ++i) {
        const ZovYPathSpecA& f = *files.GetAt(i);
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(::GetFileAttributesExW(f.GetPathW(), GetFileExInfoStandard, &data));
        EXPECT_EQ(8u, f.size);
        ZovYDateTime expected;
        expected.SetFromFileTime(data.ftLastWriteTime);
        EXPECT_EQ(expected.value.m_dt, f.writeTime.value.m_dt);
        EXPECT_TRUE(f.creationTime.value.GetStatus() == COleDateTime::valid);
        EXPECT_TRUE(f.accessTime.value.GetStatus() == COleDateTime::valid);
    }
    // Filters: the extension without regard to case, .jpeg is not .jpg. The list is added to.
    const ZovYPathSpecFileKind jpg(".JPG");
    const int before = files.GetCount();
    EXPECT_EQ(0, ZovYEnumFiles(files, folder, &jpg, 1, -1));
    const std::vector<std::wstring> all = Relative(files, root);
    const std::set<std::wstring> added(all.begin() + before, all.end());
    EXPECT_EQ((std::set<std::wstring>{L"b.jpg", L"sub\\d.jpg", L"données 日本\\g.jpg"}), added);
    const ZovYPathSpecFileKind none(".tif");
    ZovZListTemplate<ZovYPathSpecA> tifs;
    EXPECT_EQ(-1, ZovYEnumFiles(tifs, folder, &none, 1, -1));
    EXPECT_EQ(0, ZovYEnumFiles(tifs, folder, &none, 0, 0));  // a count below 1: no filter

    // Nothing to list: an empty folder, a missing one, an unset one (never the current drive).
    ZovZListTemplate<ZovYPathSpecA> nothing;
    EXPECT_EQ(-1, ZovYEnumFiles(nothing, DirOf(root + L"\\empty"), nullptr, 0, -1));
    EXPECT_EQ(-1, ZovYEnumFiles(nothing, DirOf(root + L"\\missing"), nullptr, 0, -1));
    EXPECT_EQ(-1, ZovYEnumFiles(nothing, ZovYPathSpecDirA(), nullptr, 0, -1));
    EXPECT_EQ(0, nothing.GetCount());
}

// A name that the path code page cannot hold stops the walk of its folder with -1; a sub-folder
// of that name is not walked as its parent again.
TEST_F(ZovYFolderWalkTest, NameThatDoesNotConvertStopsTheWalk) {
    ScratchFolder scratch(L"walk_cp");
    ASSERT_TRUE(::CreateDirectoryW((scratch / L"dirs").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((scratch / L"dirs\\日本").c_str(), nullptr));
    ASSERT_TRUE(WriteTestFile(scratch / L"dirs\\日本\\x.txt"));
    ASSERT_TRUE(::CreateDirectoryW((scratch / L"names").c_str(), nullptr));
    ASSERT_TRUE(WriteTestFile(scratch / L"names\\日本.txt"));
    DefaultPathCodePage ansi(1252);
    for (const wchar_t* sub : {L"dirs", L"names"}) {
        SCOPED_TRACE(Utf8(sub));
        ZovZListTemplate<ZovYPathSpecA> files;
        EXPECT_EQ(-1, ZovYEnumFiles(files, DirOf(scratch / sub), nullptr, 0, -1));
        EXPECT_EQ(0, files.GetCount());
    }
}

// Beside names that convert, a name that does not still stops the walk of its folder with -1; the
// files met before it stay in the list. Which names come first is the file system's order, so the
// expected list is taken from a listing of the folder.
TEST_F(ZovYFolderWalkTest, NameThatDoesNotConvertAmongGoodNamesStopsTheWalk) {
    ScratchFolder scratch(L"walk_cp_mixed");
    const struct {
        const wchar_t* folder;
        const wchar_t* bad;
        bool badIsFolder;
    } cases[] = {{L"file", L"日本.txt", false}, {L"folder", L"日本", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.folder));
        const std::wstring folder = scratch / c.folder;
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
        for (const wchar_t* good : {L"a.txt", L"k.txt", L"z.txt", L"0.txt"})
            ASSERT_TRUE(WriteTestFile(folder + L"\\" + good));
        const std::wstring bad = folder + L"\\" + c.bad;
        if (c.badIsFolder) {
            ASSERT_TRUE(::CreateDirectoryW(bad.c_str(), nullptr));
            ASSERT_TRUE(WriteTestFile(bad + L"\\x.txt"));
        } else {
            ASSERT_TRUE(WriteTestFile(bad));
        }
        std::vector<std::wstring> before;
        bool badMet = false;
        WIN32_FIND_DATAW data;
        HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        do {
            const std::wstring name = data.cFileName;
            if (name == c.bad)
                badMet = true;
            else if (!badMet && name != L"." && name != L"..")
                before.push_back(name);
        } while (::FindNextFileW(h, &data));
        ::FindClose(h);
        ASSERT_TRUE(badMet);
        ASSERT_FALSE(before.empty()) << "no name that converts is listed before the one that does not";

        DefaultPathCodePage ansi(1252);
        ZovZListTemplate<ZovYPathSpecA> files;
        EXPECT_EQ(-1, ZovYEnumFiles(files, DirOf(folder), nullptr, 0, -1));
        EXPECT_EQ(before, Relative(files, folder));
    }
}

TEST_F(ZovYFolderWalkTest, ShellWalkListsItemsAndFoldersInPreOrder) {
    ScratchFolder scratch(L"walk_shell");
    const std::wstring root = scratch / L"tree";
    MakeTree(root);
    const ZovYPathSpecDirA folder = DirOf(root);
    ZovZListTemplate<ZovYPathSpecA> files;
    ZovZListTemplate<ZovYPathSpecDirA> folders;
    EXPECT_EQ(0, ZovYEnumShellItems(files, folder, nullptr, 0, -1, &folders, nullptr, nullptr, 0));
    // Every file that is not hidden, and no folder among the items.
    std::set<std::wstring> visible = Listed(root, -1);
    const std::set<std::wstring> items = AsSet(Relative(files, root));
    for (const std::wstring& f : visible)
        if (f != L"hidden.txt" && f.compare(0, 4, L"hid\\") != 0) {
            EXPECT_EQ(1u, items.count(f)) << Utf8(f);
        }
    for (const std::wstring& item : items)
        EXPECT_EQ(1u, visible.count(item)) << Utf8(item);
    const std::vector<std::wstring> order = Relative(folders, root);
    for (const wchar_t* f : {L"sub", L"sub\\deep", L"empty", L"données 日本"})
        EXPECT_EQ(1, std::count(order.begin(), order.end(), f)) << Utf8(f);
    const auto sub = std::find(order.begin(), order.end(), L"sub");
    const auto deep = std::find(order.begin(), order.end(), L"sub\\deep");
    EXPECT_LT(sub, deep);  // every folder before its sub-folders
    EXPECT_EQ(sub + 1, deep);

    // Depth 0: the folder's items only; -2: its sub-folders as entries, nothing below them.
    ZovZListTemplate<ZovYPathSpecA> top;
    EXPECT_EQ(0, ZovYEnumShellItems(top, folder, nullptr, 0, 0, nullptr, nullptr, nullptr, 0));
    for (const std::wstring& item : AsSet(Relative(top, root)))
        EXPECT_EQ(std::wstring::npos, item.find(L'\\')) << Utf8(item);
    ZovZListTemplate<ZovYPathSpecA> shallow;
    const ZovYPathSpecFileKind tif(".tif");
    EXPECT_EQ(0, ZovYEnumShellItems(shallow, folder, &tif, 1, -2, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ((std::set<std::wstring>{L"sub", L"empty", L"données 日本"}), AsSet(Relative(shallow, root)));

    // Filters and the accept callback drop items; the callback sees each one.
    ZovZListTemplate<ZovYPathSpecA> jpgs;
    const ZovYPathSpecFileKind jpg(".jpg");
    int asked = 0;
    EXPECT_EQ(0, ZovYEnumShellItems(jpgs, folder, &jpg, 1, -1, nullptr, nullptr, DropTxt,
                                    static_cast<INT64S>(reinterpret_cast<intptr_t>(&asked))));
    EXPECT_EQ((std::set<std::wstring>{L"b.jpg", L"sub\\d.jpg", L"données 日本\\g.jpg"}), AsSet(Relative(jpgs, root)));
    EXPECT_EQ(static_cast<int>(files.GetCount()), asked);

    // Empty: 1001, or 0 when the list already held something. Cancelled: 1, nothing added.
    ZovZListTemplate<ZovYPathSpecA> none;
    EXPECT_EQ(1001, ZovYEnumShellItems(none, DirOf(root + L"\\empty"), nullptr, 0, -1, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(0, ZovYEnumShellItems(files, DirOf(root + L"\\empty"), nullptr, 0, -1, nullptr, nullptr, nullptr, 0));
    CancelAfter cancelled(0);
    EXPECT_EQ(1, ZovYEnumShellItems(none, folder, nullptr, 0, -1, nullptr, &cancelled, nullptr, 0));
    EXPECT_EQ(0, none.GetCount());
    CancelAfter later(3);
    EXPECT_EQ(1, ZovYEnumShellItems(none, folder, nullptr, 0, -1, nullptr, &later, nullptr, 0));
    EXPECT_LE(none.GetCount(), 3);  // asked before each item: three went through
    // No shell identity: a missing folder, an unset one (never the desktop).
    EXPECT_EQ(-1, ZovYEnumShellItems(none, DirOf(root + L"\\missing"), nullptr, 0, -1, nullptr, nullptr, nullptr, 0));
    ZovZListTemplate<ZovYPathSpecA> unset;
    EXPECT_EQ(-1, ZovYEnumShellItems(unset, ZovYPathSpecDirA(), nullptr, 0, -1, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(0, unset.GetCount());
}

// A shortcut to a folder is an entry of the folder that holds it, never a way into its target.
// Windows reports such a shortcut as a link and a folder; Wine's shell as a link alone.
TEST_F(ZovYFolderWalkTest, ShellWalkTakesAShortcutToAFolderAsAnEntry) {
    ScratchFolder scratch(L"walk_shortcut");
    const std::wstring root = scratch / L"tree";
    const std::wstring target = scratch / L"target";
    ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(target.c_str(), nullptr));
    ASSERT_TRUE(WriteTestFile(target + L"\\inside.txt"));
    ASSERT_TRUE(WriteTestFile(root + L"\\own.txt"));
    ASSERT_TRUE(MakeShortcut(root + L"\\to target.lnk", target.c_str()));
    ZovZListTemplate<ZovYPathSpecA> files;
    ZovZListTemplate<ZovYPathSpecDirA> folders;
    EXPECT_EQ(0, ZovYEnumShellItems(files, DirOf(root), nullptr, 0, -1, &folders, nullptr, nullptr, 0));
    EXPECT_EQ((std::set<std::wstring>{L"own.txt", L"to target.lnk"}), AsSet(Relative(files, root)));
    EXPECT_EQ(0, folders.GetCount());
}

TEST_F(ZovYFolderWalkTest, TreeDeletionRemovesEverything) {
    ScratchFolder scratch(L"walk_delete");
    const std::wstring root = scratch / L"tree";
    MakeTree(root);
    // A hidden sub-folder goes too (the public shell walk does not list it).
    EXPECT_EQ(1, ZovYDeleteFolderTree(DirOf(root)));
    EXPECT_FALSE(TestPathExists(root));
    EXPECT_TRUE(TestPathExists(scratch.Path()));
    // A folder that does not exist, or none at all: 0 and nothing deleted.
    EXPECT_EQ(0, ZovYDeleteFolderTree(DirOf(root)));
    EXPECT_EQ(0, ZovYDeleteFolderTree(ZovYPathSpecDirA()));
    EXPECT_TRUE(TestPathExists(scratch.Path()));
}

// A root that is still there after its deletion is not reported removed: under Wine another's
// handle that asks for attributes alone keeps it until that handle closes.
TEST_F(ZovYFolderWalkTest, TreeDeletionReportsARootThatStays) {
    ScratchFolder scratch(L"walk_stays");
    const std::wstring root = scratch / L"tree";
    MakeTree(root);
    HANDLE other = ::CreateFileW(root.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(0, ZovYDeleteFolderTree(DirOf(root)));
    EXPECT_TRUE(TestPathExists(root));
    EXPECT_FALSE(TestPathExists(root + L"\\a.txt"));
    ::CloseHandle(other);
}

// Links inside the tree are never followed: the folder and the file they point to, outside the
// tree, stay byte for byte; a Unix name that would climb out of its folder is neither listed nor
// followed. Everything else goes.
TEST_F(ZovYFolderWalkTest, TreeDeletionLeavesWhatLinksPointTo) {
    UnixScratchFolder scratch(L"walk_links");
    UnixScratchFolder outside(L"walk_outside");
    const std::wstring root = scratch / L"tree";
    MakeTree(root);
    ASSERT_TRUE(::SetFileAttributesW((root + L"\\hid").c_str(), FILE_ATTRIBUTE_DIRECTORY));
    ASSERT_TRUE(::CreateDirectoryW((outside / L"target").c_str(), nullptr));
    ASSERT_TRUE(WriteTestFile(outside / L"target\\keep.txt", "keep me"));
    ASSERT_TRUE(::CreateDirectoryW((outside / L"target\\inner").c_str(), nullptr));
    ASSERT_TRUE(WriteTestFile(outside / L"target\\inner\\also.jpg", "and me"));
    ASSERT_TRUE(WriteTestFile(outside / L"victim.txt", "victim"));
    ASSERT_TRUE(WriteTestFile(outside / L"climbed.txt", "climbed"));
    if (wine_unix::UnixPath(root).empty())
        GTEST_SKIP() << "no Unix side";
    ASSERT_TRUE(wine_unix::MakeLink(root + L"\\sub", L"linked", outside / L"target"));
    ASSERT_TRUE(wine_unix::MakeLink(root, L"file.txt", outside / L"victim.txt"));
    const std::wstring outsideName = outside.Path().substr(outside.Path().rfind(L'\\') + 1);
    ASSERT_TRUE(WriteTestFile(root + L"\\sub\\climb.txt", "mine"));
    ASSERT_TRUE(wine_unix::RenameToUnixName(root + L"\\sub", L"climb.txt",
                                            "..\\..\\..\\" + Utf8(outsideName) + "\\climbed.txt"));

    ZovZListTemplate<ZovYPathSpecA> files;
    ZovZListTemplate<ZovYPathSpecDirA> folders;
    ASSERT_EQ(0, ZovYEnumFiles(files, DirOf(root), nullptr, 0, -1));
    for (const std::wstring& f : Relative(files, root))
        EXPECT_EQ(std::wstring::npos, f.find(L"linked")) << Utf8(f);
    EXPECT_EQ(0, AsSet(Relative(files, root)).count(L"OUTSIDE:" + outside.Path() + L"\\climbed.txt"));
    ZovZListTemplate<ZovYPathSpecA> items;
    ZovYEnumShellItems(items, DirOf(root), nullptr, 0, -1, &folders, nullptr, nullptr, 0);
    for (const std::wstring& f : Relative(items, root))
        EXPECT_EQ(std::wstring::npos, f.find(L"linked\\")) << Utf8(f);
    for (const std::wstring& f : Relative(folders, root))
        EXPECT_EQ(std::wstring::npos, f.find(L"linked")) << Utf8(f);

    EXPECT_EQ(0, ZovYDeleteFolderTree(DirOf(root)));  // the links stay, so the root does
    EXPECT_EQ("keep me", ReadTestFile(outside / L"target\\keep.txt"));
    EXPECT_EQ("and me", ReadTestFile(outside / L"target\\inner\\also.jpg"));
    EXPECT_EQ("victim", ReadTestFile(outside / L"victim.txt"));
    EXPECT_EQ("climbed", ReadTestFile(outside / L"climbed.txt"));
    EXPECT_TRUE(wine_unix::Lists(root + L"\\sub", L"linked"));
    EXPECT_TRUE(wine_unix::Lists(root, L"file.txt"));
    for (const wchar_t* gone : {L"a.txt", L"ro.txt", L"hidden.txt", L"empty", L"hid", L"sub\\deep", L"Données 日本"})
        EXPECT_FALSE(TestPathExists(root + L"\\" + gone)) << Utf8(gone);
}

// A root that is itself a link is not entered: the link stays, and the tree it leads to stays byte
// for byte, whether the link is named as it is or with a trailing separator.
TEST_F(ZovYFolderWalkTest, TreeDeletionOfALinkedRoot) {
    UnixScratchFolder scratch(L"walk_linked_root");
    const std::wstring target = scratch / L"target";
    MakeTree(target);
    ASSERT_TRUE(WriteTestFile(target + L"\\sub\\bytes.bin", "\x01\xff kept\r\n"));
    if (!wine_unix::MakeLink(scratch.Path(), L"link", target))
        GTEST_SKIP() << "no Unix side";
    const std::set<std::wstring> before = Listed(target, -1);
    for (const wchar_t* named : {L"link", L"link\\"}) {
        EXPECT_EQ(0, ZovYDeleteFolderTree(DirOf(scratch / named))) << Utf8(named);
        EXPECT_TRUE(wine_unix::Lists(scratch.Path(), L"link"));
        EXPECT_EQ(before, Listed(target, -1));
        EXPECT_EQ("\x01\xff kept\r\n", ReadTestFile(target + L"\\sub\\bytes.bin"));
        for (const wchar_t* file : {L"a.txt", L"ro.txt", L"hidden.txt", L"sub\\deep\\e.txt", L"Données 日本\\g.jpg"})
            EXPECT_EQ("contents", ReadTestFile(target + L"\\" + file)) << Utf8(file);
        EXPECT_TRUE(TestPathExists(target + L"\\empty"));
    }
}
