// Edition removal against Wine's real registry: key trees, uninstall keys and the
// installer-registration key found by its "ProductIcon".
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "RegistInfoList.h"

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

// Keys that a test writes below HKLM are deleted again when it ends.
class RegistryCleanup {
public:
    void Add(const std::wstring& path) { m_paths.push_back(path); }
    ~RegistryCleanup() {
        for (const std::wstring& p : m_paths)
            ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, p.c_str());
    }

private:
    std::vector<std::wstring> m_paths;
};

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

TEST_F(RemoveProductsTest, UnmarkedEntryKeepsItsRegistration) {
    const std::wstring code = L"{01D75784-2D20-4439-9222-DED2BE7E1683}";
    const std::wstring name = L"00PURVANETEST0000000000000000009";
    SeedRegistration(name, L"C:\\windows\\Installer\\" + code + L"\\product.ico", REG_SZ);
    AddEntry(code.c_str(), 0);
    registInfo.RemoveProducts(entries);
    EXPECT_TRUE(KeyExists(Products() + L"\\" + name));
}

}  // namespace
