#include <gtest/gtest.h>
#include <shlobj.h>
#include <string>
#include "ShellTestSupport.h"
#include "ZovYshFactoryRecords.h"
#include "ZovYshMalloc.h"
#include "ZovYshPersistFile.h"
#include "ZovYshShellEnumIDList.h"
#include "ZovYshShellFolder.h"
#include "ZovYshShellItemIDList.h"
#include "ZovYshShellLink.h"
#include "ZovYshShellVersion.h"
#include "ZovZInterfaceRegistry.h"

namespace {
// The registry as the application leaves it after start-up: the two factories registered.
class ZovYshShellLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZovZInterfaceRegistry::Term();
        ZovZInterfaceRegistry::Init();
    }
};

// The object's reference count, read without changing it.
ULONG References(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

IShellLinkW* NewRawLink() {
    IShellLinkW* p = nullptr;
    EXPECT_EQ(S_OK, ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                       reinterpret_cast<void**>(&p)));
    return p;
}
}  // namespace

TEST_F(ZovYshShellLinkTest, InitRegistersPersistFileThenShellLinkOnce) {
    ZovZInterfaceRegistry::Init();
    ASSERT_EQ(2, ZovZInterfaceRegistry::count);
    EXPECT_TRUE(IsEqualIID(IID_IPersistFile, *ZovZInterfaceRegistry::records[0].iid));
    EXPECT_EQ(&ZovYshPersistFile::CreateFromInterface, ZovZInterfaceRegistry::records[0].factory);
    EXPECT_TRUE(IsEqualIID(IID_IShellLinkW, *ZovZInterfaceRegistry::records[1].iid));
    EXPECT_EQ(&ZovYshShellLink::CreateFromInterface, ZovZInterfaceRegistry::records[1].factory);
    ZovZInterfaceRegistry::Term();
    ZovZInterfaceRegistry::Init();
    EXPECT_EQ(2, ZovZInterfaceRegistry::count);
    EXPECT_EQ(10, ZovZInterfaceRegistry::capacity);
}

TEST_F(ZovYshShellLinkTest, CreateWrapperMakesTheRegisteredWrapperOnlyAfterInit) {
    ZovZInterfaceRegistry::Term();
    IShellLinkW* raw = NewRawLink();
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(nullptr, ZovZInterfaceRegistry::CreateWrapper(&IID_IShellLinkW, raw));
    ZovZInterfaceRegistry::Init();
    ZovYshBase* wrapper = static_cast<ZovYshBase*>(ZovZInterfaceRegistry::CreateWrapper(&IID_IShellLinkW, raw));
    ASSERT_NE(nullptr, dynamic_cast<ZovYshShellLink*>(wrapper));
    EXPECT_TRUE(wrapper->IsValid());
    delete wrapper;  // releases the only reference
}

TEST_F(ZovYshShellLinkTest, QueryInterfaceWrapsOnlyRegisteredIdentifiersAndLeavesNoReference) {
    IShellLinkW* raw = NewRawLink();
    ASSERT_NE(nullptr, raw);
    raw->AddRef();  // the test's own, to watch the count
    {
        ZovYshShellLink link(raw);
        const ULONG before = References(raw);
        EXPECT_EQ(nullptr, link.QueryInterface(IID_IShellFolder));  // the object lacks it
        EXPECT_EQ(nullptr, link.QueryInterface(IID_IUnknown));      // it has it, but nothing wraps it
        EXPECT_EQ(before, References(raw));
        ZovYshPersistFile* file = link.QueryInterfaceAs<ZovYshPersistFile>(IID_IPersistFile);
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(before + 1, References(raw));
        delete file;
        EXPECT_EQ(before, References(raw));

        ZovZInterfaceRegistry::Term();
        EXPECT_EQ(nullptr, link.QueryInterface(IID_IPersistFile));
        EXPECT_EQ(before, References(raw));
    }
    EXPECT_EQ(0u, raw->Release());  // the wrapper released its reference
}

TEST_F(ZovYshShellLinkTest, ShortcutTargetComesBackThroughLoadAndGetPath) {
    ScratchFolder scratch(L"link");
    const std::wstring target = scratch / L"target file.txt";
    const std::wstring lnk = scratch / L"to target.lnk";
    ASSERT_TRUE(WriteTestFile(target));
    ASSERT_TRUE(MakeShortcut(lnk, target.c_str()));

    ZovYshShellLink link;
    ASSERT_TRUE(link.IsValid());
    EXPECT_TRUE(link.Load(lnk.c_str(), STGM_READ));
    CStringW out(L"stale");
    EXPECT_EQ(target, link.GetPath(out).str());
    wchar_t buffer[MAX_PATH];
    EXPECT_TRUE(link.GetPath(buffer, MAX_PATH));
    EXPECT_EQ(target, buffer);
    ZovYshShellItemIDList* list = link.GetIDList();
    ASSERT_NE(nullptr, list);
    CStringW listPath;
    EXPECT_EQ(target, list->GetPathW(listPath, false).str());
    delete list;
    EXPECT_TRUE(link.Resolve(1, SLR_NO_UI, nullptr));
}

TEST_F(ZovYshShellLinkTest, LoadFailsBeforeInitAndForMissingFiles) {
    ScratchFolder scratch(L"link");
    const std::wstring target = scratch / L"t.txt";
    const std::wstring lnk = scratch / L"t.lnk";
    ASSERT_TRUE(WriteTestFile(target));
    ASSERT_TRUE(MakeShortcut(lnk, target.c_str()));
    ZovZInterfaceRegistry::Term();
    ZovYshShellLink link;
    EXPECT_FALSE(link.Load(lnk.c_str(), STGM_READ));
    ZovZInterfaceRegistry::Init();
    EXPECT_FALSE(link.Load((scratch / L"missing.lnk").c_str(), STGM_READ));
    EXPECT_FALSE(link.Load(nullptr, STGM_READ));
    CStringW out;
    EXPECT_TRUE(link.GetPath(out).IsEmpty());
    EXPECT_TRUE(link.Load(lnk.c_str(), STGM_READ));
}

TEST_F(ZovYshShellLinkTest, ATargetOf259CharactersComesBackWhole) {
    ScratchFolder scratch(L"long");
    std::wstring target = scratch.Path() + L"\\";
    target += std::wstring(259 - target.size() - 4, L'n') + L".txt";
    ASSERT_EQ(259u, target.size());
    ASSERT_TRUE(WriteTestFile(target));
    const std::wstring lnk = scratch / L"long.lnk";
    ASSERT_TRUE(MakeShortcut(lnk, target.c_str()));
    ZovYshShellLink link;
    ASSERT_TRUE(link.Load(lnk.c_str(), STGM_READ));
    CStringW out;
    EXPECT_EQ(target, link.GetPath(out).str());
    wchar_t buffer[260];
    EXPECT_TRUE(link.GetPath(buffer, 260));
    EXPECT_EQ(target, buffer);
}

TEST_F(ZovYshShellLinkTest, AShortcutToAVirtualItemLoadsButHasNoPath) {
    ScratchFolder scratch(L"virt");
    ZovYshShellItemIDList* computer = ZovYshGetSpecialFolderIDList(CSIDL_DRIVES, nullptr);
    ASSERT_NE(nullptr, computer);
    const std::wstring lnk = scratch / L"computer.lnk";
    ASSERT_TRUE(MakeShortcut(lnk, nullptr, computer->GetIDList()));
    ZovYshShellLink link;
    EXPECT_TRUE(link.Load(lnk.c_str(), STGM_READ));
    CStringW out;
    EXPECT_TRUE(link.GetPath(out).IsEmpty());
    wchar_t buffer[MAX_PATH] = L"stale";
    EXPECT_FALSE(link.GetPath(buffer, MAX_PATH));
    EXPECT_EQ(0, buffer[0]);
    ZovYshShellItemIDList* list = link.GetIDList();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->IsEqualIDList(*computer));
    delete list;
    delete computer;
}

TEST_F(ZovYshShellLinkTest, EmptyWrappersReportFailureEverywhere) {
    ZovYshShellLink link(static_cast<IShellLinkW*>(nullptr));
    EXPECT_FALSE(link.IsValid());
    EXPECT_EQ(0u, link.AddRef());
    EXPECT_EQ(nullptr, link.QueryInterface(IID_IPersistFile));
    EXPECT_FALSE(link.Load(L"C:\\x.lnk", STGM_READ));
    EXPECT_EQ(nullptr, link.GetIDList());
    EXPECT_FALSE(link.Resolve(1, SLR_NO_UI, nullptr));
    wchar_t buffer[4] = L"abc";
    EXPECT_FALSE(link.GetPath(buffer, 4));
    EXPECT_EQ(0, buffer[0]);
    EXPECT_FALSE(link.GetPath(nullptr, 4));
    ZovYshPersistFile file(nullptr);
    EXPECT_FALSE(file.Load(L"C:\\x.lnk", STGM_READ));
    ZovYshShellFolder folder(nullptr);
    const ZovYshShellItemIDList desktop;
    EXPECT_EQ(nullptr, folder.Clone());
    EXPECT_EQ(nullptr, folder.BindToObject(desktop));
    EXPECT_EQ(nullptr, folder.EnumObjects(SHCONTF_FOLDERS, nullptr));
    EXPECT_EQ(nullptr, folder.ParseDisplayName(L"C:\\", nullptr));
    bool compared = true;
    EXPECT_EQ(0, folder.CompareIDs(desktop, desktop, &compared));
    EXPECT_FALSE(compared);
    ZovYshShellEnumIDList enumerator(nullptr);
    EXPECT_EQ(nullptr, enumerator.Next(nullptr));
}

TEST_F(ZovYshShellLinkTest, DesktopFolderClonesParsesAndCompares) {
    ScratchFolder scratch(L"folder");
    ASSERT_TRUE(WriteTestFile(scratch / L"a.txt"));
    ASSERT_TRUE(WriteTestFile(scratch / L"b.txt"));
    ZovYshShellFolder* desktop = ZovYshShellFolder::GetDesktopFolder();
    ASSERT_NE(nullptr, desktop);
    ZovYshShellFolder* clone = desktop->Clone();
    ASSERT_NE(nullptr, clone);
    delete desktop;  // the clone keeps its own reference
    ZovYshShellItemIDList* a = clone->ParseDisplayName((scratch / L"a.txt").c_str(), nullptr);
    ZovYshShellItemIDList* a2 = clone->ParseDisplayName((scratch / L"a.txt").c_str(), nullptr);
    ZovYshShellItemIDList* b = clone->ParseDisplayName((scratch / L"b.txt").c_str(), nullptr);
    ASSERT_TRUE(a && a2 && b);
    bool compared = false;
    EXPECT_EQ(0, clone->CompareIDs(*a, *a2, &compared));
    EXPECT_TRUE(compared);
    EXPECT_NE(0, clone->CompareIDs(*a, *b, &compared));
    EXPECT_EQ(nullptr, clone->ParseDisplayName((scratch / L"none.txt").c_str(), nullptr));
    delete a;
    delete a2;
    delete b;
    delete clone;
}

TEST_F(ZovYshShellLinkTest, MallocGivesZeroFilledBlocks) {
    ZovYshMalloc allocator;
    ASSERT_TRUE(allocator.IsValid());
    unsigned char* block = static_cast<unsigned char*>(allocator.Alloc(24));
    ASSERT_NE(nullptr, block);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(0, block[i]);
    ZovYshMalloc::Free(block);
}

TEST_F(ZovYshShellLinkTest, ShellVersionIsTheHighestReportedAndCached) {
    const INT32U version = ZovYshGetShellVersion();
    EXPECT_GE(version, 0x00040046u);
    EXPECT_EQ(version, ZovYshGetShellVersion());
}
