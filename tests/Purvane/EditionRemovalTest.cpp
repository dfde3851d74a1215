// Edition removal against Wine's real registry: key trees, uninstall keys and the
// installer-registration key found by its "ProductIcon".
#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>
#include "RegistInfoList.h"

extern "C" NTSYSAPI NTSTATUS NTAPI NtDeleteKey(HANDLE keyHandle);

namespace {

const wchar_t kTestRoot[] = L"Software\\PurvaneRemovalTest";

bool KeyExists(const std::wstring& path) {
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

void MakeKey(const std::wstring& path, const wchar_t* valueName = nullptr, const std::wstring& value = L"",
             DWORD type = REG_SZ) {
    HKEY key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr), ERROR_SUCCESS);
    if (valueName != nullptr)
        ::RegSetValueExW(key, valueName, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
}

// Subkey names of a key in enumeration order.
std::vector<std::wstring> Subkeys(const std::wstring& path) {
    std::vector<std::wstring> names;
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = 256;
        if (::RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    ::RegCloseKey(key);
    return names;
}

// A registry link at `path` (below HKLM) to the key `target` (below HKLM).
void MakeLink(const std::wstring& path, const std::wstring& target) {
    HKEY key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                                KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &key, nullptr), ERROR_SUCCESS);
    const std::wstring object = L"\\Registry\\Machine\\" + target;  // stored without a terminator
    EXPECT_EQ(::RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(object.data()),
                               static_cast<DWORD>(object.size() * sizeof(wchar_t))), ERROR_SUCCESS);
    ::RegCloseKey(key);
}

// The link key itself, not what it leads to.
bool LinkExists(const std::wstring& path) {
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    const bool link = ::RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
                      type == REG_LINK;
    ::RegCloseKey(key);
    return link;
}

std::wstring ReadText(const std::wstring& path, const wchar_t* valueName) {
    wchar_t text[256] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), valueName, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return text;
}

// Deletes a key and its subkeys through handles, never following a link (RegDeleteTreeW follows
// them, and a link left by a failed run would lead it anywhere, or round in a loop).
void DeleteTestKeys(HKEY parent, const wchar_t* name) {
    HKEY key;
    if (::RegOpenKeyExW(parent, name, REG_OPTION_OPEN_LINK, KEY_READ | DELETE, &key) != ERROR_SUCCESS)
        return;
    DWORD type = REG_NONE;
    if (::RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS ||
        type != REG_LINK) {
        std::wstring previous;
        wchar_t sub[256];
        DWORD size = 256;
        while (::RegEnumKeyExW(key, 0, sub, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
               previous != sub) {
            previous = sub;
            DeleteTestKeys(key, sub);
            size = 256;
        }
    }
    ::NtDeleteKey(key);
    ::RegCloseKey(key);
}

// Keys that a test writes below HKLM are deleted again when it ends.
class RegistryCleanup {
public:
    void Add(const std::wstring& path) { m_paths.push_back(path); }
    ~RegistryCleanup() {
        for (const std::wstring& p : m_paths)
            DeleteTestKeys(HKEY_LOCAL_MACHINE, p.c_str());
    }

private:
    std::vector<std::wstring> m_paths;
};

// Runs a key-tree deletion on a thread of its own: a walk that never ends fails the program with a
// message instead of blocking the test run for good.
void DeleteKeyTreeOrFailOnHang(const std::wstring& path) {
    std::packaged_task<void()> task([path] { CRegistInfoList::DeleteKeyTree(path.c_str()); });
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    if (done.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        ADD_FAILURE() << "DeleteKeyTree did not end";
        std::fflush(stdout);
        std::_Exit(1);
    }
    worker.join();
}

TEST(DeleteKeyTree, DeletesThreeLevelsLeavesFirstAndNothingBeside) {
    RegistryCleanup cleanup;
    cleanup.Add(kTestRoot);
    const std::wstring tree = std::wstring(kTestRoot) + L"\\Tree";
    MakeKey(tree, L"v", L"top");
    MakeKey(tree + L"\\A\\B\\C", L"v", L"leaf");
    MakeKey(tree + L"\\A\\B2", L"v", L"x");
    MakeKey(tree + L"\\A2");
    MakeKey(std::wstring(kTestRoot) + L"\\Tree2\\Child");  // a sibling whose name starts alike

    CRegistInfoList::DeleteKeyTree(tree.c_str());

    EXPECT_FALSE(KeyExists(tree));
    EXPECT_TRUE(KeyExists(std::wstring(kTestRoot) + L"\\Tree2\\Child"));
    // A key that is not there is passed over.
    CRegistInfoList::DeleteKeyTree((tree + L"\\Missing").c_str());
    EXPECT_TRUE(KeyExists(kTestRoot));
}

// A path with an empty component names no key of its own: nothing is deleted, in particular not
// the key that the path would reach with that component dropped.
TEST(DeleteKeyTree, APathWithAnEmptyComponentDeletesNothing) {
    RegistryCleanup cleanup;
    cleanup.Add(kTestRoot);
    const std::wstring tree = std::wstring(kTestRoot) + L"\\Tree";
    MakeKey(tree + L"\\Child", L"v", L"x");
    for (const std::wstring& path : {tree + L"\\", std::wstring(kTestRoot) + L"\\\\Tree", L"\\" + tree,
                                     std::wstring()}) {
        CRegistInfoList::DeleteKeyTree(path.c_str());
        EXPECT_TRUE(KeyExists(tree + L"\\Child")) << path;
    }
}

// A hostile tree: links that lead out of it, a named key that is itself a link, a link on the way
// to the named key, and a link to its own parent. Nothing outside the tree is touched and the walk
// ends.
TEST(DeleteKeyTree, NeverFollowsALink) {
    const std::wstring root = std::wstring(kTestRoot) + L"\\Links";
    const std::wstring victim = std::wstring(kTestRoot) + L"\\Victim";      // with a subkey
    const std::wstring leaf = std::wstring(kTestRoot) + L"\\VictimLeaf";    // without: a key that could be deleted
    struct Case {
        const wchar_t* what;
        std::vector<std::wstring> keys;     // ordinary keys below root
        std::vector<std::wstring> links;    // links below root, to `target`
        const wchar_t* target;              // "victim", "leaf", or a key below root
        const wchar_t* deleted;             // the path given to DeleteKeyTree, below root
        std::vector<std::wstring> gone;     // below root, links included
        std::vector<std::wstring> kept;     // below root, links included
    };
    const Case cases[] = {
        {L"a link inside the tree", {L"Tree\\A\\B"}, {L"Tree\\A\\ToVictim", L"Tree\\Z"}, L"victim", L"Tree",
         {L"Tree"}, {}},
        {L"the named key is a link", {}, {L"Entry"}, L"victim", L"Entry", {L"Entry"}, {}},
        {L"the named key is a link to a leaf", {}, {L"Entry"}, L"leaf", L"Entry", {L"Entry"}, {}},
        {L"a link to a leaf inside the tree", {L"Tree\\A"}, {L"Tree\\A\\ToLeaf"}, L"leaf", L"Tree", {L"Tree"}, {}},
        {L"a link on the way", {}, {L"Via"}, L"victim", L"Via\\Inner", {}, {L"Via"}},
        {L"a link to its own parent", {L"Tree\\Loop\\Leaf"}, {L"Tree\\Loop\\Self"}, L"Tree\\Loop", L"Tree",
         {L"Tree"}, {}},
        {L"a link to the named key's parent", {L"Tree\\Sub"}, {L"Tree\\Sub\\Up"}, L"Tree", L"Tree\\Sub",
         {L"Tree\\Sub"}, {L"Tree"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryCleanup cleanup;
        cleanup.Add(root);
        cleanup.Add(victim);
        cleanup.Add(leaf);
        MakeKey(victim, L"v", L"victim");
        MakeKey(leaf, L"v", L"leaf");
        MakeKey(victim + L"\\Inner", L"v", L"inner");
        MakeKey(root);
        for (const std::wstring& k : c.keys)
            MakeKey(root + L"\\" + k, L"v", L"x");
        const std::wstring named = c.target;
        const std::wstring target = named == L"victim" ? victim : named == L"leaf" ? leaf : root + L"\\" + named;
        for (const std::wstring& l : c.links) {
            MakeLink(root + L"\\" + l, target);
            ASSERT_TRUE(LinkExists(root + L"\\" + l));
        }

        DeleteKeyTreeOrFailOnHang(root + L"\\" + c.deleted);

        EXPECT_EQ(ReadText(victim, L"v"), L"victim");
        EXPECT_EQ(ReadText(victim + L"\\Inner", L"v"), L"inner");
        EXPECT_EQ(ReadText(leaf, L"v"), L"leaf");
        for (const std::wstring& g : c.gone)
            EXPECT_FALSE(KeyExists(root + L"\\" + g) || LinkExists(root + L"\\" + g)) << g;
        for (const std::wstring& k : c.kept)
            EXPECT_TRUE(KeyExists(root + L"\\" + k) || LinkExists(root + L"\\" + k)) << k;
        EXPECT_TRUE(KeyExists(root));
    }
}

// Levels of subkeys "d" below `top`.
int ChainDepth(const std::wstring& top) {
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, top.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    int depth = 0;
    HKEY next;
    while (::RegOpenKeyExW(key, L"d", 0, KEY_READ, &next) == ERROR_SUCCESS) {
        ::RegCloseKey(key);
        key = next;
        ++depth;
    }
    ::RegCloseKey(key);
    return depth;
}

// The walk enters at most 512 levels below the key it was given: a deeper tree is left whole.
TEST(DeleteKeyTree, WalksAtMost512LevelsDown) {
    const std::wstring top = std::wstring(kTestRoot) + L"\\Deep";
    for (const int levels : {512, 513}) {
        SCOPED_TRACE(levels);
        RegistryCleanup cleanup;
        cleanup.Add(kTestRoot);
        MakeKey(top);
        // Made one level at a time through handles: the full path would be long.
        HKEY key;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, top.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        int made = 0;
        for (; made < levels; ++made) {
            HKEY next;
            if (::RegCreateKeyExW(key, L"d", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &next, nullptr) != ERROR_SUCCESS)
                break;
            ::RegCloseKey(key);
            key = next;
        }
        ::RegCloseKey(key);
        ASSERT_EQ(made, levels);

        DeleteKeyTreeOrFailOnHang(top);

        EXPECT_EQ(ChainDepth(top), levels > 512 ? levels : -1);
    }
}

// A subkey that cannot be deleted (it denies reading, so its own subkey cannot be reached) ends
// the loop of its parent: the walk returns, the protected key and every key above it stay, and
// what came before it in the loop is deleted.
TEST(DeleteKeyTree, ASubkeyThatCannotBeDeletedEndsTheWalk) {
    RegistryCleanup cleanup;
    cleanup.Add(kTestRoot);
    const std::wstring tree = std::wstring(kTestRoot) + L"\\Guarded";
    const std::wstring level2 = tree + L"\\L1\\L2";
    MakeKey(tree + L"\\L1\\Another\\Leaf");   // enumerated before L2
    MakeKey(level2 + L"\\Protected\\Inner");
    MakeKey(level2 + L"\\Zed");                   // enumerated after Protected
    // The handle with WRITE_DAC is kept to give the access back at the end.
    HKEY protectedKey;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, (level2 + L"\\Protected").c_str(), 0, READ_CONTROL | WRITE_DAC,
                              &protectedKey), ERROR_SUCCESS);
    SECURITY_DESCRIPTOR denyAll;
    ACL emptyAcl;
    ASSERT_TRUE(::InitializeSecurityDescriptor(&denyAll, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(::InitializeAcl(&emptyAcl, sizeof(emptyAcl), ACL_REVISION));
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&denyAll, TRUE, &emptyAcl, FALSE));
    ASSERT_EQ(::RegSetKeySecurity(protectedKey, DACL_SECURITY_INFORMATION, &denyAll), ERROR_SUCCESS);
    struct AccessBack {
        HKEY key;
        ~AccessBack() {
            SECURITY_DESCRIPTOR open;
            ::InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
            ::SetSecurityDescriptorDacl(&open, FALSE, nullptr, FALSE);
            ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &open);
            ::RegCloseKey(key);
        }
    } accessBack{protectedKey};
    HKEY probe;
    ASSERT_NE(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, (level2 + L"\\Protected").c_str(), 0, KEY_READ, &probe),
              ERROR_SUCCESS) << "the key must deny reading for this test";
    ASSERT_EQ(Subkeys(level2), (std::vector<std::wstring>{L"Protected", L"Zed"}));
    ASSERT_EQ(Subkeys(tree + L"\\L1"), (std::vector<std::wstring>{L"Another", L"L2"}));

    DeleteKeyTreeOrFailOnHang(tree);

    EXPECT_FALSE(KeyExists(tree + L"\\L1\\Another"));
    EXPECT_TRUE(KeyExists(level2));
    EXPECT_EQ(Subkeys(level2), (std::vector<std::wstring>{L"Protected", L"Zed"})) << "the loop ends at Protected";
    EXPECT_TRUE(KeyExists(tree));
}

TEST(DeleteUninstallKeys, DeletesTheThreeSubkeysOfTheCodeOnly) {
    RegistryCleanup cleanup;
    cleanup.Add(kTestRoot);
    const std::wstring view = std::wstring(kTestRoot) + L"\\Uninstall";
    const std::wstring code = L"{AB268205-E4E7-4609-9AC3-D6480FD5DBFC}";
    const std::wstring other = L"{DAC9D624-80D4-420E-B6B7-D8EE0CF97A0A}";
    for (const std::wstring& c : {code, other}) {
        MakeKey(view + L"\\" + c, L"DisplayName", L"QUORIVAN Korvessa");
        MakeKey(view + L"\\InstallShield_" + c, L"DisplayName", L"QUORIVAN Korvessa");
        MakeKey(view + L"\\InstallShield Uninstall Information\\" + c + L"\\one\\two\\three", L"v", L"x");
    }
    CRegistInfoList list;
    EXPECT_TRUE(list.DeleteUninstallKeys(view.c_str(), code.c_str()));

    EXPECT_FALSE(KeyExists(view + L"\\" + code));
    EXPECT_FALSE(KeyExists(view + L"\\InstallShield_" + code));
    EXPECT_FALSE(KeyExists(view + L"\\InstallShield Uninstall Information\\" + code));
    EXPECT_TRUE(KeyExists(view + L"\\InstallShield Uninstall Information"));
    EXPECT_TRUE(KeyExists(view + L"\\" + other));
    EXPECT_TRUE(KeyExists(view + L"\\InstallShield_" + other));
    EXPECT_TRUE(KeyExists(view + L"\\InstallShield Uninstall Information\\" + other + L"\\one\\two\\three"));
}

// RemoveProducts on entries of codes that the installer does not know: only keys are removed.
class RemoveProductsTest : public ::testing::Test {
protected:
    static std::wstring Products() { return kInstallerProducts; }
    static std::wstring View64() { return kUninstallView64; }
    static std::wstring View32() { return kUninstallView32; }

    void AddEntry(const wchar_t* code, INT8U remove) {
        CRegistInfoElm e(code, L"QUORIVAN Korvessa Pro 5", 1);
        e.remove = remove;
        entries.AddTail(e);
    }
    void SeedUninstallKeys(const std::wstring& code) {
        for (const std::wstring& view : {View64(), View32()}) {
            for (const std::wstring& sub : {code, L"InstallShield_" + code,
                                            L"InstallShield Uninstall Information\\" + code + L"\\a\\b"}) {
                MakeKey(view + L"\\" + sub, L"DisplayName", L"QUORIVAN Korvessa Pro 5");
                cleanup.Add(view + L"\\" + sub);
            }
        }
    }
    bool AnyUninstallKey(const std::wstring& code) {
        for (const std::wstring& view : {View64(), View32()}) {
            if (KeyExists(view + L"\\" + code) || KeyExists(view + L"\\InstallShield_" + code) ||
                KeyExists(view + L"\\InstallShield Uninstall Information\\" + code))
                return true;
        }
        return false;
    }
    void SeedRegistration(const std::wstring& name, const std::wstring& icon, DWORD type) {
        MakeKey(Products() + L"\\" + name, L"ProductIcon", icon, type);
        MakeKey(Products() + L"\\" + name + L"\\SourceList", L"PackageName", L"x.msi");
        cleanup.Add(Products() + L"\\" + name);
    }

    RegistryCleanup cleanup;
    ZovZListTemplate<CRegistInfoElm> entries;
    CRegistInfoList registInfo;
};

TEST_F(RemoveProductsTest, MarkedEntriesLoseTheirKeysUnmarkedKeepThem) {
    const std::wstring tableB = L"{65CB7E50-B977-4573-95F6-2A80827D9D1A}";
    const std::wstring tableA = L"{D9DB516E-7F19-4B52-B9FA-A872EA58FC97}";
    const std::wstring unmarked = L"{BC9EB92C-027B-4B9A-84E4-994BED3C3C47}";
    for (const std::wstring& c : {tableB, tableA, unmarked})
        SeedUninstallKeys(c);
    AddEntry(tableB.c_str(), 1);
    AddEntry(unmarked.c_str(), 0);
    AddEntry(tableA.c_str(), 1);

    EXPECT_TRUE(registInfo.RemoveProducts(entries));

    EXPECT_FALSE(AnyUninstallKey(tableB));
    EXPECT_FALSE(AnyUninstallKey(tableA));
    EXPECT_TRUE(KeyExists(View64() + L"\\" + unmarked));
    EXPECT_TRUE(KeyExists(View32() + L"\\InstallShield_" + unmarked));
    EXPECT_TRUE(KeyExists(View64() + L"\\InstallShield Uninstall Information\\" + unmarked + L"\\a\\b"));
}

TEST_F(RemoveProductsTest, OnlyTheFirstRegistrationWithTheCodeInAStringProductIconGoes) {
    const std::wstring code = L"{2E91114F-1C73-46FA-A720-514C841AFC56}";
    const std::wstring icon = L"C:\\windows\\Installer\\" + code + L"\\product.ico";
    // Names chosen so that enumeration meets them in this order; the test checks that it does.
    const std::wstring expand = L"00PURVANETEST0000000000000000001";
    const std::wstring first = L"00PURVANETEST0000000000000000002";
    const std::wstring second = L"00PURVANETEST0000000000000000003";
    const std::wstring lower = L"00PURVANETEST0000000000000000000";
    SeedRegistration(lower, L"C:\\windows\\Installer\\" + std::wstring(L"{2e91114f-1c73-46fa-a720-514c841afc56}"),
                     REG_SZ);
    SeedRegistration(expand, icon, REG_EXPAND_SZ);
    SeedRegistration(first, icon, REG_SZ);
    SeedRegistration(second, icon, REG_SZ);
    std::vector<std::wstring> order;
    for (const std::wstring& n : Subkeys(Products()))
        if (n == lower || n == expand || n == first || n == second)
            order.push_back(n);
    ASSERT_EQ(order, (std::vector<std::wstring>{lower, expand, first, second}));
    AddEntry(code.c_str(), 1);

    registInfo.RemoveProducts(entries);

    EXPECT_TRUE(KeyExists(Products() + L"\\" + lower)) << "codes match case-sensitively";
    EXPECT_TRUE(KeyExists(Products() + L"\\" + expand)) << "REG_EXPAND_SZ never matches";
    EXPECT_FALSE(KeyExists(Products() + L"\\" + first));
    EXPECT_TRUE(KeyExists(Products() + L"\\" + second)) << "only the first match is deleted";
}

// "ProductIcon" is read into 1024 bytes: a value stored without a terminator that fits is read to
// its end and no further; a longer one cannot be read and never matches. (At exactly 1024 bytes
// Wine asks for room for a terminator and the read fails; Windows returns the bytes unterminated.)
TEST_F(RemoveProductsTest, ProductIconIsReadWithinItsByteCount) {
    const std::wstring code = L"{E6B516A3-393A-45A9-8D06-9FE5CE085C12}";
    const std::wstring tooLong = L"00PURVANETEST00000000000000000A1";
    const std::wstring exact = L"00PURVANETEST00000000000000000A2";
    for (const auto& [name, chars] : {std::make_pair(tooLong, 513), std::make_pair(exact, 511)}) {
        std::wstring icon(static_cast<size_t>(chars) - code.size(), L'x');
        icon += code;
        MakeKey(Products() + L"\\" + name);
        cleanup.Add(Products() + L"\\" + name);
        HKEY key;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, (Products() + L"\\" + name).c_str(), 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        ::RegSetValueExW(key, L"ProductIcon", 0, REG_SZ, reinterpret_cast<const BYTE*>(icon.data()),
                         static_cast<DWORD>(icon.size() * sizeof(wchar_t)));  // no terminator
        ::RegCloseKey(key);
    }
    AddEntry(code.c_str(), 1);
    registInfo.RemoveProducts(entries);
    EXPECT_TRUE(KeyExists(Products() + L"\\" + tooLong));
    EXPECT_FALSE(KeyExists(Products() + L"\\" + exact));
}

// A link below the registrations that leads to a key holding the code is no registration: the
// key it leads to stays, and the real registration after it in enumeration order is deleted.
TEST_F(RemoveProductsTest, ALinkAmongTheRegistrationsIsNoRegistration) {
    const std::wstring code = L"{9B0C6D2E-5F71-4A38-8E2D-3C4B5A697887}";
    const std::wstring icon = L"C:\\windows\\Installer\\" + code + L"\\product.ico";
    const std::wstring link = L"00PURVANETEST00000000000000000L0";
    const std::wstring real = L"00PURVANETEST00000000000000000L1";
    const std::wstring victim = std::wstring(kTestRoot) + L"\\Registration";
    cleanup.Add(kTestRoot);
    MakeKey(victim, L"ProductIcon", icon);
    MakeLink(Products() + L"\\" + link, victim);
    cleanup.Add(Products() + L"\\" + link);
    SeedRegistration(real, icon, REG_SZ);
    AddEntry(code.c_str(), 1);

    registInfo.RemoveProducts(entries);

    EXPECT_EQ(ReadText(victim, L"ProductIcon"), icon);
    EXPECT_TRUE(LinkExists(Products() + L"\\" + link));
    EXPECT_FALSE(KeyExists(Products() + L"\\" + real));
}

TEST_F(RemoveProductsTest, UnmarkedEntryKeepsItsRegistration) {
    const std::wstring code = L"{01D75784-2D20-4439-9222-DED2BE7E1683}";
    const std::wstring name = L"00PURVANETEST0000000000000000009";
    SeedRegistration(name, L"C:\\windows\\Installer\\" + code + L"\\product.ico", REG_SZ);
    AddEntry(code.c_str(), 0);
    registInfo.RemoveProducts(entries);
    EXPECT_TRUE(KeyExists(Products() + L"\\" + name));
}

}  // namespace
