// Discovery of the installed editions against Wine's registry and Windows Installer: editions
// are installed from real MSI packages, uninstall entries are written into the registry.
#include <gtest/gtest.h>
#include <windows.h>
#include <msi.h>
#include <map>
#include <string>
#include <vector>
#include "ProductCodeTables.h"
#include "RegistInfoList.h"

namespace {

const wchar_t kA1[] = L"{C037C489-346F-4182-B07C-0CEC1381FF4B}";  // table A, position 1, installed (x86)
const wchar_t kA3[] = L"{D9DB516E-7F19-4B52-B9FA-A872EA58FC97}";  // table A, position 3, not installed
const wchar_t kB1[] = L"{AB268205-E4E7-4609-9AC3-D6480FD5DBFC}";  // table B, installed (x64)
const wchar_t kB2[] = L"{DAC9D624-80D4-420E-B6B7-D8EE0CF97A0A}";  // table B, not installed
const wchar_t kLongName[] = L"{5B0F41A7-3C55-4E0E-9A57-7D0C9C0B8E11}";  // installed, name too long to read
const wchar_t kNeither[] = L"{0D5B7C3E-1111-4A2B-9C3D-AABBCCDDEEFF}";  // in no table, not installed

const std::wstring kView64 = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring kView32 = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

const struct Package {
    const wchar_t* file;
    const wchar_t* code;
} kPackages[] = {{L"b_listed.msi", kB1}, {L"a_listed.msi", kA1}, {L"long_name.msi", kLongName}};

// Writes below HKEY_LOCAL_MACHINE and removes what it wrote when it goes.
class RegistryScratch {
public:
    ~RegistryScratch() {
        for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
            ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, it->c_str()), ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, it->c_str());
    }
    void Key(const std::wstring& path) {
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                   nullptr, &key, nullptr));
        ::RegCloseKey(key);
        m_created.push_back(path);
    }
    // Stores `bytes` bytes of the text (by default the text and its terminator).
    void Value(const std::wstring& path, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ,
               DWORD bytes = 0) {
        Key(path);
        if (bytes == 0)
            bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key));
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()), bytes));
        ::RegCloseKey(key);
    }
    void Entry(const std::wstring& view, const std::wstring& code, const std::wstring& displayName) {
        Value(view + L"\\InstallShield_" + code, L"DisplayName", displayName);
    }

private:
    std::vector<std::wstring> m_created;
};

struct Found {
    std::wstring name;
    INT32U notInMsi;
    int remove;
};

std::map<std::wstring, Found> Collect(ZovZListTemplate<CRegistInfoElm>& list) {
    std::map<std::wstring, Found> found;
    for (int i = 0; i < list.count; ++i) {
        CRegistInfoElm* e = list.GetAt(i);
        EXPECT_EQ(0u, found.count(e->productCode.str())) << "entry twice";
        found[e->productCode.str()] = {e->displayName.str(), e->notInMsi, e->remove};
    }
    return found;
}

class Discovery : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        INSTALLUILEVEL old = ::MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
        for (const Package& p : kPackages) {
            std::wstring path = std::wstring(PURVANE_TEST_MSI_DIR) + L"\\" + p.file;
            UINT r = ::MsiInstallProductW(path.c_str(), L"");
            ASSERT_EQ(ERROR_SUCCESS, r) << "installing " << std::string(path.begin(), path.end());
        }
        ::MsiSetInternalUI(old, nullptr);
    }
    static void TearDownTestSuite() {
        INSTALLUILEVEL old = ::MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
        for (const Package& p : kPackages)
            ::MsiConfigureProductW(p.code, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT);
        ::MsiSetInternalUI(old, nullptr);
    }
    void SetUp() override {
        // Start from no maker key and no entries of the product line's kind.
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\ZOV");
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\ZOV");
    }
    RegistryScratch reg;
};

TEST_F(Discovery, InstallerListNamesProductsWhoseNameCanBeRead) {
    CRegistInfoList list;
    EXPECT_TRUE(list.EnumMsiProducts());
    std::map<std::wstring, Found> found = Collect(list.msiList);
    ASSERT_EQ(1u, found.count(kA1));
    ASSERT_EQ(1u, found.count(kB1));
    EXPECT_EQ(L"QUORIVAN Korvessa Pro 5 (A)", found[kA1].name);
    EXPECT_EQ(L"QUORIVAN Korvessa Pro 5 (B)", found[kB1].name);
    EXPECT_EQ(0u, found[kA1].notInMsi);
    EXPECT_EQ(0, found[kA1].remove);
    EXPECT_EQ(0u, found.count(kLongName));  // its installed name is longer than the buffer
    EXPECT_TRUE(list.IsMsiProduct(kA1));
    EXPECT_TRUE(list.IsMsiProduct(kB1));
    EXPECT_FALSE(list.IsMsiProduct(kLongName));
    EXPECT_FALSE(list.IsMsiProduct(L"{c037c489-346f-4182-b07c-0cec1381ff4b}"));  // exact comparison
    EXPECT_FALSE(list.IsMsiProduct(L""));
}

// The decision which entries to remove, over the maker key's three states.
TEST_F(Discovery, DecisionTable) {
    enum Maker { Absent, NoSubkey, WithSubkey };
    struct Expect {
        const wchar_t* code;
        INT32U notInMsi;
        int remove;
    };
    struct Row {
        Maker maker;
        bool makerKeyPresent;
        std::vector<Expect> entries;
    };
    const std::vector<Expect> notTrusted = {
        {kA1, 1, 1}, {kA3, 1, 1}, {kB1, 1, 1}, {kB2, 1, 1}, {kLongName, 1, 0}, {kNeither, 1, 0}};
    const Row rows[] = {
        {Absent, false, notTrusted},
        {NoSubkey, false, notTrusted},
        // The installer's word counts only when the maker key has a subkey: then a listed table B
        // edition is left to its own uninstaller, a listed table A edition is still removed.
        {WithSubkey, true,
         {{kA1, 0, 1}, {kA3, 1, 1}, {kB1, 0, 0}, {kB2, 1, 1}, {kLongName, 1, 0}, {kNeither, 1, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.maker);
        RegistryScratch scratch;
        if (row.maker == NoSubkey) scratch.Key(L"Software\\Wow6432Node\\ZOV");
        if (row.maker == WithSubkey) scratch.Key(L"Software\\Wow6432Node\\ZOV\\QUORIVAN Korvessa Pro 5");
        for (const Expect& e : row.entries)
            scratch.Entry(kView64, e.code, std::wstring(L"QUORIVAN Korvessa ") + e.code);

        CRegistInfoList list;
        list.EnumMsiProducts();
        ZovZListTemplate<CRegistInfoElm> out;
        EXPECT_TRUE(list.FindUninstallEntries(out));
        EXPECT_EQ(row.makerKeyPresent, list.makerKeyPresent);
        std::map<std::wstring, Found> found = Collect(out);
        for (const Expect& e : row.entries) {
            SCOPED_TRACE(std::string(e.code, e.code + wcslen(e.code)));
            ASSERT_EQ(1u, found.count(e.code));
            EXPECT_EQ(e.notInMsi, found[e.code].notInMsi);
            EXPECT_EQ(e.remove, found[e.code].remove);
        }
    }
}

// Which uninstall subkeys and display names make an entry.
TEST_F(Discovery, EntryNameAndDisplayNameRules) {
    const std::wstring product = L"QUORIVAN Korvessa";
    const std::wstring fullWithWord = L"QUORIVAN" + std::wstring(504, L'Q');  // 1024 bytes
    const std::wstring almostFull = fullWithWord.substr(0, 511);
    struct Row {
        std::wstring subkey;
        bool hasValue;
        std::wstring displayName;
        DWORD type;
        DWORD bytes;  // 0: the text with its terminator
        int appended;  // 1 yes, 0 no, -1 as the platform decides (but never a longer name)
        std::wstring code;
    };
    auto name = [](const std::wstring& code) { return L"InstallShield_" + code; };
    const std::wstring c[] = {
        L"{00000000-0000-0000-0000-000000000001}", L"{00000000-0000-0000-0000-000000000002}",
        L"{00000000-0000-0000-0000-000000000003}", L"{00000000-0000-0000-0000-000000000004}",
        L"{00000000-0000-0000-0000-000000000005}", L"{00000000-0000-0000-0000-000000000006}",
        L"{00000000-0000-0000-0000-000000000007}", L"{00000000-0000-0000-0000-000000000008}",
        L"{00000000-0000-0000-0000-000000000009}", L"{not a code at all, but 36 chars.....}",
    };
    const Row rows[] = {
        {name(c[0]), true, product, REG_SZ, 0, true, c[0]},
        {name(c[1]).substr(0, 50) + L"}", true, product, REG_SZ, 0, false, L""},  // 51 characters
        {name(c[1]).substr(0, 51) + L"0}", true, product, REG_SZ, 0, false, L""},  // 53 characters
        {L"installshield_" + c[1], true, product, REG_SZ, 0, false, L""},
        {L"InstallShield" + c[1] + L"_", true, product, REG_SZ, 0, false, L""},
        {name(c[2]), true, product, REG_EXPAND_SZ, 0, false, L""},
        {name(c[3]), true, L"QUORIVANx", REG_SZ, 0, false, L""},        // 9 characters
        {name(c[4]), true, L"QUORIVANxy", REG_SZ, 0, true, c[4]},      // 10 characters
        {name(c[5]), true, L"quorivan korvessa", REG_SZ, 0, false, L""},
        {name(c[6]), false, L"", REG_SZ, 0, false, L""},
        // Values stored without a terminator. Windows hands back the 1024 bytes as they are; Wine
        // counts a terminator of its own and so finds the value too large.
        {name(c[7]), true, fullWithWord, REG_SZ, 1024, -1, c[7]},
        {name(L"{00000000-0000-0000-0000-0000000000AF}"), true, almostFull, REG_SZ, 1022, true,
         L"{00000000-0000-0000-0000-0000000000AF}"},
        {name(c[8]), true, fullWithWord + L"QQ", REG_SZ, 0, false, L""},  // larger than the buffer
        {name(c[9]), true, product, REG_SZ, 0, true, c[9]},              // the code's form is not checked
    };
    for (const Row& r : rows) {
        if (r.hasValue)
            reg.Value(kView64 + L"\\" + r.subkey, L"DisplayName", r.displayName, r.type, r.bytes);
        else
            reg.Key(kView64 + L"\\" + r.subkey);
    }
    CRegistInfoList list;
    ZovZListTemplate<CRegistInfoElm> out;
    list.FindUninstallEntries(out);
    std::map<std::wstring, Found> found = Collect(out);
    size_t appended = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.subkey.begin(), r.subkey.end()));
        if (r.appended == 0 || (r.appended == -1 && found.count(r.code) == 0)) continue;
        ++appended;
        ASSERT_EQ(1u, found.count(r.code));
        EXPECT_EQ(r.displayName, found[r.code].name);
    }
    size_t ours = 0;
    for (auto& f : found) ours += (f.first.find(L"{00000000-") == 0 || f.first == c[9]);
    EXPECT_EQ(appended, ours);
}

TEST_F(Discovery, CodeInBothViewsIsTakenOnceFromThe64BitView) {
    const std::wstring both = L"{00000000-0000-0000-0000-0000000000B0}";
    const std::wstring only32 = L"{00000000-0000-0000-0000-000000000032}";
    reg.Entry(kView32, both, L"QUORIVAN Korvessa 32-bit");
    reg.Entry(kView64, both, L"QUORIVAN Korvessa 64-bit");
    reg.Entry(kView32, only32, L"QUORIVAN Korvessa 32-bit only");
    CRegistInfoList list;
    ZovZListTemplate<CRegistInfoElm> out;
    EXPECT_TRUE(list.FindUninstallEntries(out));
    std::map<std::wstring, Found> found = Collect(out);
    ASSERT_EQ(1u, found.count(both));
    EXPECT_EQ(L"QUORIVAN Korvessa 64-bit", found[both].name);
    ASSERT_EQ(1u, found.count(only32));
    // The 64-bit view is scanned first, so its entries come first.
    int indexBoth = -1, indexOnly32 = -1;
    for (int i = 0; i < out.count; ++i) {
        if (out.GetAt(i)->productCode == both.c_str()) indexBoth = i;
        if (out.GetAt(i)->productCode == only32.c_str()) indexOnly32 = i;
    }
    EXPECT_LT(indexBoth, indexOnly32);
}

TEST_F(Discovery, NothingFoundGivesFalse) {
    CRegistInfoList list;
    ZovZListTemplate<CRegistInfoElm> out;
    EXPECT_FALSE(list.ScanUninstallView(L"Software\\ZOV\\No such view", out));
    reg.Entry(kView64, L"{00000000-0000-0000-0000-0000000000F0}", L"Another vendor's product");
    EXPECT_FALSE(list.ScanUninstallView(kView64.c_str(), out));
    EXPECT_EQ(0, out.count);
}

TEST(ProductCodeTables, Membership) {
    struct Row {
        const wchar_t* code;
        bool inA, firstTwo, inB;
    };
    const Row rows[] = {
        {kProductCodeTableA[0], true, true, false},
        {kProductCodeTableA[1], true, true, false},
        {kProductCodeTableA[2], true, false, false},
        {kProductCodeTableA[3], true, false, false},
        {kProductCodeTableB[0], false, false, true},
        {L"{EF39762A-9C45-4285-8B04-D32D333017C5}", false, false, true},  // slots 27 to 29
        {kProductCodeTableB[35], false, false, true},
        {L"{c037c489-346f-4182-b07c-0cec1381ff4b}", false, false, false},  // case matters
        {L"C037C489-346F-4182-B07C-0CEC1381FF4B", false, false, false},    // so do the braces
        {L"", false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.code, r.code + wcslen(r.code)));
        bool firstTwo = !r.firstTwo;  // must be overwritten either way
        EXPECT_EQ(r.inA, CRegistInfoList::IsInTableA(r.code, &firstTwo));
        EXPECT_EQ(r.firstTwo, firstTwo);
        EXPECT_EQ(r.inA, CRegistInfoList::IsInTableA(r.code, nullptr));
        EXPECT_EQ(r.inB, CRegistInfoList::IsInTableB(r.code));
    }
    // 34 distinct codes in table B, none of them in table A.
    std::vector<std::wstring> distinct;
    for (const wchar_t* code : kProductCodeTableB) {
        if (std::find(distinct.begin(), distinct.end(), code) == distinct.end()) distinct.push_back(code);
        EXPECT_FALSE(CRegistInfoList::IsInTableA(code, nullptr));
    }
    EXPECT_EQ(34u, distinct.size());
}

}  // namespace
