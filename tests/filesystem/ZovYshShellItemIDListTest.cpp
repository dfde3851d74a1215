#include <gtest/gtest.h>
#include <shlobj.h>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include "ShellTestSupport.h"
#include "ZovYshShellFolder.h"
#include "ZovYshShellItemIDList.h"
#include "ZovYshShellLink.h"
#include "ZovZInterfaceRegistry.h"

namespace {
std::string Hex(const ZovYshShellItemIDList& list) {
    ZovZString out;
    list.ToHex(out);
    EXPECT_EQ(kZovZCodePageUtf8, out.codePage);
    return out.GetString();
}

// A one-item list whose item is `itemBytes` long, filled with a byte pattern.
std::string OneItemHex(unsigned itemBytes, char fill = 'A') {
    char count[5];
    snprintf(count, sizeof count, "%02X%02X", itemBytes & 0xFF, itemBytes >> 8);
    return std::string(count) + std::string((itemBytes - 2) * 2, fill) + "0000";
}

std::wstring PathOf(const ZovYshShellItemIDList& list) {
    CStringW out;
    return list.GetPathW(out, false).str();
}

class ZovYshShellItemIDListTest : public ::testing::Test {
protected:
    void SetUp() override { ZovZInterfaceRegistry::Init(); }
};
}  // namespace

TEST_F(ZovYshShellItemIDListTest, TheDesktopAndNoList) {
    const ZovYshShellItemIDList desktop;
    EXPECT_EQ(0u, desktop.GetItemCount());
    EXPECT_EQ(2u, desktop.GetSize());
    EXPECT_EQ("0000", Hex(desktop));
    EXPECT_EQ(nullptr, desktop.GetParent());
    ZovYshShellItemIDList* last = desktop.GetLastItem();
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(2u, last->GetSize());
    delete last;

    const ZovYshShellItemIDList none(static_cast<const ITEMIDLIST*>(nullptr));
    EXPECT_EQ(nullptr, none.GetIDList());
    EXPECT_EQ(0u, none.GetSize());
    EXPECT_EQ("", Hex(none));
    EXPECT_EQ(nullptr, none.GetLastItem());
    const ZovYshShellItemIDList copyOfNone(none);
    EXPECT_EQ(nullptr, copyOfNone.GetIDList());

    EXPECT_TRUE(none.IsEqualIDList(copyOfNone));
    EXPECT_FALSE(none.IsEqualIDList(desktop));
    EXPECT_TRUE(desktop.IsEqualIDList(ZovYshShellItemIDList()));
}

TEST_F(ZovYshShellItemIDListTest, HexFormRoundTripsWellFormedLists) {
    const std::string twenty = OneItemHex(20);
    ZovYshShellItemIDList one(twenty.c_str());
    EXPECT_EQ(44u, twenty.size());  // 20 item bytes and the 2-byte terminator, two digits each
    EXPECT_EQ(twenty, Hex(one));
    EXPECT_EQ("1400", Hex(one).substr(0, 4));
    EXPECT_EQ(1u, one.GetItemCount());
    EXPECT_EQ(22u, one.GetSize());
    ZovYshShellItemIDList* parent = one.GetParent();
    ASSERT_NE(nullptr, parent);
    EXPECT_EQ("0000", Hex(*parent));  // the parent of one item is the desktop
    delete parent;

    std::string lower = "0400abcd0300ef0000";
    ZovYshShellItemIDList two(lower.c_str());
    EXPECT_EQ(0, ZovYshShellItemIDList().SetHex(lower.c_str()));
    EXPECT_EQ("0400ABCD0300EF0000", Hex(two));  // lower case decodes, upper case comes out
    EXPECT_EQ(2u, two.GetItemCount());
    EXPECT_EQ(6u, two.GetParentSize(two.GetIDList()));
    ZovYshShellItemIDList* last = two.GetLastItem();
    EXPECT_EQ("0300EF0000", Hex(*last));
    delete last;
    // Bytes after the terminator are not part of the list.
    EXPECT_EQ("0300EF0000", Hex(ZovYshShellItemIDList("0300EF00001234")));
}

// The hexadecimal form comes from outside (stored records): malformed text is rejected with a
// status and leaves the empty list, and nothing past the text or the decoded bytes is read.
TEST_F(ZovYshShellItemIDListTest, MalformedHexIsRejected) {
    const char* malformed[] = {
        "",            // too short
        "00",          // too short
        "000",         // odd
        "0400AB",      // item runs past the text, no terminator
        "0400ABCD",    // no terminator after the item
        "0400ABCD00",  // half a terminator
        "FFFF0000",    // count far past the text
        "0100000000",  // a count of 1 cannot hold its own count
        "0000G0",      // not hexadecimal
        "0x00",        // not hexadecimal
        "04 0ABCD0000",
        "0300EF",      // item exactly fills the text, terminator missing
    };
    for (const char* text : malformed) {
        ZovYshShellItemIDList list;
        EXPECT_EQ(-1, list.SetHex(text)) << text;
        EXPECT_EQ("0000", Hex(list)) << text;
        EXPECT_EQ("0000", Hex(ZovYshShellItemIDList(text))) << text;
    }
    EXPECT_EQ(-1, ZovYshShellItemIDList().SetHex(nullptr));
    EXPECT_EQ(0, ZovYshShellItemIDList().SetHex("0000"));
}

TEST_F(ZovYshShellItemIDListTest, RandomHexNeverReadsPastItsText) {
    std::mt19937 random(20261216);
    const char digits[] = "0123456789ABCDEFabcdefxyz ";
    for (int round = 0; round < 4000; ++round) {
        const size_t length = random() % 40;
        // Each text sits at the very end of its own heap block: a read past it would leave the block.
        std::vector<char> block(length + 1);
        for (size_t i = 0; i < length; ++i) {
            // Mostly small counts, so that well-formed lists turn up as well.
            block[i] = (i % 4 == 1 || i % 4 == 3) && random() % 3 ? '0' : digits[random() % (random() % 4 ? 16 : 26)];
        }
        ZovYshShellItemIDList list;
        const INT16S status = list.SetHex(block.data());
        if (status == 0) {
            std::string again = Hex(list);
            EXPECT_LE(again.size(), length);
            EXPECT_EQ(0, ZovYshShellItemIDList().SetHex(again.c_str()));
        } else {
            EXPECT_EQ("0000", Hex(list)) << block.data();
        }
    }
}

TEST_F(ZovYshShellItemIDListTest, CopiesAppendsAndCacheKeys) {
    const ZovYshShellItemIDList a(OneItemHex(6, 'B').c_str());
    const ZovYshShellItemIDList b(OneItemHex(4, 'C').c_str());
    ZovYshShellItemIDList joined(a);
    joined.Append(b);
    EXPECT_EQ("0600BBBBBBBB" "0400CCCC" "0000", Hex(joined));
    joined.Append(ZovYshShellItemIDList());  // the empty list adds nothing
    EXPECT_EQ(2u, joined.GetItemCount());
    joined.Append(joined);  // onto itself
    EXPECT_EQ(4u, joined.GetItemCount());
    ZovYshShellItemIDList none(static_cast<const ITEMIDLIST*>(nullptr));
    none.Append(a);  // no list: nothing happens
    EXPECT_EQ(nullptr, none.GetIDList());

    ZovYshShellItemIDList copy(a);
    EXPECT_NE(a.GetIDList(), copy.GetIDList());
    EXPECT_EQ(Hex(a), Hex(copy));
    EXPECT_TRUE(copy.SetIDList(copy.GetIDList()));  // its own list
    EXPECT_EQ(Hex(a), Hex(copy));
    EXPECT_FALSE(copy.SetIDList(nullptr));
    EXPECT_EQ(nullptr, copy.GetIDList());

    ZovZCacheManKey ka, kb, kNone;
    a.GetCacheKey(ka);
    ZovYshShellItemIDList(a).GetCacheKey(kb);
    none.GetCacheKey(kNone);
    EXPECT_EQ(ka, kb);
    EXPECT_NE(0u, ka.GetValue());
    EXPECT_EQ(0u, kNone.GetValue());
    b.GetCacheKey(kb);
    EXPECT_NE(ka, kb);
}

TEST_F(ZovYshShellItemIDListTest, SpecialFoldersResolveToTheirPaths) {
    const struct {
        int csidl;
        const wchar_t* tail;
    } folders[] = {
        {CSIDL_DESKTOPDIRECTORY, L"\\Desktop"},
        {CSIDL_COMMON_DESKTOPDIRECTORY, L"\\Public\\Desktop"},
        {CSIDL_STARTMENU, L"\\Start Menu"},
        {CSIDL_COMMON_STARTMENU, L"\\Start Menu"},
        {CSIDL_PROGRAM_FILES, L"\\Program Files"},
    };
    for (const auto& f : folders) {
        ZovYshShellItemIDList* list = ZovYshGetSpecialFolderIDList(f.csidl, nullptr);
        ASSERT_NE(nullptr, list) << f.csidl;
        const std::wstring path = PathOf(*list);
        EXPECT_EQ(SpecialFolderPath(f.csidl), path) << f.csidl;
        ASSERT_GE(path.size(), wcslen(f.tail));
        EXPECT_EQ(f.tail, path.substr(path.size() - wcslen(f.tail))) << f.csidl;
        EXPECT_TRUE(list->IsFileSystemFolder()) << f.csidl;
        ZovZString utf8;
        EXPECT_EQ(Utf8Of(path), list->GetPath(utf8, kZovZCodePageUtf8, false).GetString());
        wchar_t buffer[MAX_PATH];
        EXPECT_TRUE(list->GetPathBuffer(buffer, MAX_PATH));
        EXPECT_EQ(path, buffer);
        EXPECT_FALSE(list->GetPathBuffer(buffer, static_cast<INT32U>(path.size())));  // no room for the terminator
        EXPECT_EQ(0, buffer[0]);
        delete list;
    }
    // The desktop itself: the root of the namespace, whose list is empty.
    ZovYshShellItemIDList* desktop = ZovYshGetSpecialFolderIDList(CSIDL_DESKTOP, nullptr);
    ASSERT_NE(nullptr, desktop);
    EXPECT_EQ(0u, desktop->GetItemCount());
    EXPECT_TRUE(desktop->IsEqualIDList(ZovYshShellItemIDList()));
    delete desktop;
    EXPECT_EQ(nullptr, ZovYshGetSpecialFolderIDList(0x7F, nullptr));  // no such folder
}

TEST_F(ZovYshShellItemIDListTest, ComparisonTellsItemsApart) {
    ZovYshShellItemIDList* desktopDir = ZovYshGetSpecialFolderIDList(CSIDL_DESKTOPDIRECTORY, nullptr);
    ZovYshShellItemIDList* startMenu = ZovYshGetSpecialFolderIDList(CSIDL_STARTMENU, nullptr);
    ASSERT_TRUE(desktopDir && startMenu);
    const ZovYshShellItemIDList sameRaw1(static_cast<const ITEMIDLIST*>(desktopDir->GetIDList()));
    const ZovYshShellItemIDList sameRaw2(static_cast<const ITEMIDLIST*>(desktopDir->GetIDList()));
    EXPECT_TRUE(sameRaw1.IsEqualIDList(sameRaw2));
    EXPECT_FALSE(desktopDir->IsEqualIDList(*startMenu));
    EXPECT_FALSE(desktopDir->IsEqualIDList(ZovYshShellItemIDList()));
    EXPECT_FALSE(ZovYshShellItemIDList().IsEqualIDList(*desktopDir));
    delete desktopDir;
    delete startMenu;
}

TEST_F(ZovYshShellItemIDListTest, EnumerationYieldsAbsoluteOrRelativeChildrenThenEnds) {
    ScratchFolder scratch(L"enum");
    ASSERT_TRUE(WriteTestFile(scratch / L"one.txt"));
    ASSERT_TRUE(WriteTestFile(scratch / L"two.txt"));
    ZovYshShellItemIDList* folder = ZovYshShellItemIDList::ParseDisplayName(scratch.Path().c_str(), nullptr);
    ASSERT_NE(nullptr, folder);
    for (bool relative : {false, true}) {
        ASSERT_TRUE(folder->BeginEnum(SHCONTF_NONFOLDERS, nullptr));
        std::vector<std::wstring> names;
        while (ZovYshShellItemIDList* child = folder->Next(relative)) {
            if (relative) {
                EXPECT_EQ(1u, child->GetItemCount());
            } else {
                EXPECT_EQ(folder->GetItemCount() + 1, child->GetItemCount());
                ZovYshShellItemIDList* parent = child->GetParent();
                EXPECT_TRUE(parent->IsEqualIDList(*folder));
                delete parent;
                const std::wstring path = PathOf(*child);
                names.push_back(path.substr(path.find_last_of(L'\\') + 1));
            }
            delete child;
        }
        EXPECT_EQ(nullptr, folder->Next(relative));  // ended: no shell call, still nothing
        if (!relative) {
            std::sort(names.begin(), names.end());
            EXPECT_EQ((std::vector<std::wstring>{L"one.txt", L"two.txt"}), names);
        }
    }
    ZovYshShellItemIDList desktop;
    ASSERT_TRUE(desktop.BeginEnum(SHCONTF_FOLDERS, nullptr));
    ZovYshShellItemIDList* first = desktop.Next(false);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1u, first->GetItemCount());
    delete first;
    desktop.EndEnum();
    EXPECT_EQ(nullptr, desktop.Next(false));
    delete folder;
}

TEST_F(ZovYshShellItemIDListTest, PathsOfFilesInEveryForm) {
    ScratchFolder scratch(L"paths");
    const std::wstring folderPath = scratch / L"日本語 Données";
    ASSERT_TRUE(::CreateDirectoryW(folderPath.c_str(), nullptr));
    const std::wstring file = folderPath + L"\\report.txt";
    ASSERT_TRUE(WriteTestFile(file));
    ZovYshShellItemIDList* list = ZovYshShellItemIDList::ParseDisplayName(file.c_str(), nullptr);
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->IsFile());
    EXPECT_FALSE(list->IsFileSystemFolder());
    EXPECT_EQ(file, PathOf(*list));

    ZovZString text;
    EXPECT_EQ(Utf8Of(file), list->GetPath(text, kZovZCodePageUtf8, true).GetString());
    EXPECT_EQ(kZovZCodePageUtf8, text.codePage);
    EXPECT_TRUE(list->GetPath(text, 1252, false).IsEmpty());  // Japanese has no form in 1252
    EXPECT_EQ(1252u, text.codePage);
    list->GetPath(text, kZovZCodePageEscaped, false);
    EXPECT_EQ(kZovZCodePageEscaped, text.codePage);
    ZovZString escaped, marked;
    list->GetPathEscaped(escaped, false);
    list->GetPathEscaped(marked, true);
    EXPECT_STREQ(text.GetString(), escaped.GetString());
    EXPECT_EQ(std::string("\x01") + escaped.GetString(), marked.GetString());

    wchar_t buffer[MAX_PATH];
    EXPECT_TRUE(list->GetPathFromIDList(buffer));
    EXPECT_EQ(file, buffer);

    ZovYshShellItemIDList* parent = list->GetParentOfPath();
    ASSERT_NE(nullptr, parent);
    EXPECT_EQ(folderPath, PathOf(*parent));
    delete parent;
    ZovYshShellItemIDList* root = list->GetFileSystemRoot();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(file.substr(0, 3), PathOf(*root));  // the drive's root folder
    delete root;
    ZovYshShellFolder* parentFolder = list->GetParentFolder();
    EXPECT_NE(nullptr, parentFolder);
    delete parentFolder;
    CStringW display, type, checked;
    EXPECT_FALSE(list->GetDisplayName(display).IsEmpty());
    EXPECT_FALSE(list->GetTypeName(type).IsEmpty());
    // A named item on a drive keeps its path when its display name is its file name (the shell
    // shows the extension or not); otherwise the display name stands in for it.
    list->GetPathW(checked, true);
    EXPECT_TRUE(checked.str() == file || checked.str() == display.str()) << checked.str();
    ZovYshShellItemIDList* folder = ZovYshShellItemIDList::ParseDisplayName(folderPath.c_str(), nullptr);
    ASSERT_NE(nullptr, folder);
    EXPECT_EQ(folderPath, folder->GetPathW(checked, true).str());
    INT32U asked = SFGAO_FOLDER;
    EXPECT_TRUE(folder->GetAttributesOf(&asked));
    EXPECT_EQ(static_cast<INT32U>(SFGAO_FOLDER), asked & SFGAO_FOLDER);
    EXPECT_TRUE(folder->IsFileSystemFolder());
    ZovYshShellItemIDList none(static_cast<const ITEMIDLIST*>(nullptr));
    EXPECT_FALSE(none.GetAttributesOf(&asked));
    delete folder;
    delete list;
    EXPECT_EQ(nullptr, ZovYshShellItemIDList::ParentOfPath((scratch / L"missing\\x.txt").c_str()));
}

TEST_F(ZovYshShellItemIDListTest, ShortcutItemsLeadToTheirTargets) {
    ScratchFolder scratch(L"lnk");
    const std::wstring target = scratch / L"target.txt";
    const std::wstring lnk = scratch / L"shortcut.lnk";
    ASSERT_TRUE(WriteTestFile(target));
    ASSERT_TRUE(MakeShortcut(lnk, target.c_str()));
    ZovYshShellItemIDList* item = ZovYshShellItemIDList::ParseDisplayName(lnk.c_str(), nullptr);
    ASSERT_NE(nullptr, item);
    EXPECT_TRUE(item->IsLink());
    ZovZString text;
    EXPECT_EQ(Utf8Of(target), item->GetLinkTarget(text, kZovZCodePageUtf8, false).GetString());
    EXPECT_EQ(Utf8Of(target), item->GetPath(text, kZovZCodePageUtf8, true).GetString());
    EXPECT_EQ(Utf8Of(lnk), item->GetPath(text, kZovZCodePageUtf8, false).GetString());
    ZovYshShellItemIDList* resolved = item->ResolveLink();
    ASSERT_NE(nullptr, resolved);
    EXPECT_EQ(target, PathOf(*resolved));
    delete resolved;
    delete item;

    ZovYshShellItemIDList* plain = ZovYshShellItemIDList::ParseDisplayName(target.c_str(), nullptr);
    ASSERT_NE(nullptr, plain);
    EXPECT_FALSE(plain->IsLink());
    EXPECT_TRUE(plain->GetLinkTarget(text, kZovZCodePageUtf8, false).IsEmpty());
    EXPECT_EQ(nullptr, plain->ResolveLink());
    delete plain;
}

TEST_F(ZovYshShellItemIDListTest, ShortcutOnTheDesktopOfThePrefix) {
    ZovYshShellItemIDList* desktopDir = ZovYshGetSpecialFolderIDList(CSIDL_DESKTOPDIRECTORY, nullptr);
    ASSERT_NE(nullptr, desktopDir);
    const std::wstring desktop = PathOf(*desktopDir);
    delete desktopDir;
    ScratchFolder scratch(L"desk");
    const std::wstring target = scratch / L"app.exe";
    ASSERT_TRUE(WriteTestFile(target));
    const std::wstring lnk = desktop + L"\\zovy test " + std::to_wstring(::GetCurrentProcessId()) + L".lnk";
    ASSERT_TRUE(MakeShortcut(lnk, target.c_str()));
    ZovYshShellLink link;
    EXPECT_TRUE(link.Load(lnk.c_str(), STGM_READ));
    CStringW out;
    EXPECT_EQ(target, link.GetPath(out).str());
    ::DeleteFileW(lnk.c_str());
}

TEST_F(ZovYshShellItemIDListTest, AVirtualItemHasNoPathWithoutThePlugIn) {
    ZovYshShellItemIDList* computer = ZovYshGetSpecialFolderIDList(CSIDL_DRIVES, nullptr);
    ASSERT_NE(nullptr, computer);
    wchar_t buffer[MAX_PATH] = L"stale";
    EXPECT_FALSE(computer->GetPathBuffer(buffer, MAX_PATH));
    EXPECT_EQ(0, buffer[0]);
    EXPECT_FALSE(computer->GetPathFromIDList(buffer));
    ZovZString text;
    EXPECT_TRUE(computer->GetPath(text, kZovZCodePageUtf8, false).IsEmpty());
    EXPECT_FALSE(computer->IsFileSystem());
    CStringW name, out;
    computer->GetDisplayName(name);
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_EQ(name.str(), computer->GetPathW(out, true).str());  // no path: the display name
    delete computer;
}

// Wine's printers folder implements no comparison (E_NOTIMPL), and the desktop hands the
// comparison of items below it on to that folder: two different items there must not come out
// equal because the shell could not compare them.
TEST_F(ZovYshShellItemIDListTest, AFailedComparisonIsNotEqual) {
    ZovYshShellItemIDList* printers = ZovYshGetSpecialFolderIDList(CSIDL_PRINTERS, nullptr);
    ASSERT_NE(nullptr, printers);
    ZovYshShellItemIDList a(*printers), b(*printers);
    a.Append(ZovYshShellItemIDList("0400EEEE0000"));
    b.Append(ZovYshShellItemIDList("0400DDDD0000"));
    EXPECT_FALSE(a.IsEqualIDList(b));

    ZovYshShellFolder* folder = printers->BindToShellFolder();
    ASSERT_NE(nullptr, folder);
    const ZovYshShellItemIDList child("0400EEEE0000");
    bool compared = true;
    EXPECT_EQ(0, folder->CompareIDs(child, child, &compared));
    EXPECT_FALSE(compared);
    delete folder;
    delete printers;
}
