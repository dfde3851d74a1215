// The program's resources as the built file carries them: the two dialogs, the string and the
// manifest, in Japanese.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

namespace {

const WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

struct Module {
    Module() : handle(::LoadLibraryExW(PURVANE_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~Module() { if (handle) ::FreeLibrary(handle); }
    HMODULE handle;
};

std::string Resource(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    HRSRC info = ::FindResourceExW(module, type, name, language);
    if (!info) return std::string();
    HGLOBAL data = ::LoadResource(module, info);
    const char* p = static_cast<const char*>(::LockResource(data));
    return p ? std::string(p, ::SizeofResource(module, info)) : std::string();
}

// Reads an extended dialog template.
struct Dialog {
    struct Item {
        DWORD id;
        std::wstring windowClass;  // or "#n" for a predefined class
        std::wstring title;
    };
    std::wstring caption;
    std::vector<Item> items;
};

class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
    template <class T> T Get() {
        T v{};
        if (m_pos + sizeof(T) <= m_bytes.size()) memcpy(&v, m_bytes.data() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return v;
    }
    std::wstring SzOrOrd() {
        WORD first = Get<WORD>();
        if (first == 0xFFFF) return L"#" + std::to_wstring(Get<WORD>());
        std::wstring s;
        for (WORD c = first; c != 0 && m_pos < m_bytes.size(); c = Get<WORD>()) s += static_cast<wchar_t>(c);
        return s;
    }
    void AlignDword() { m_pos = (m_pos + 3) & ~size_t(3); }
    bool Ok() const { return m_pos <= m_bytes.size(); }

private:
    const std::string& m_bytes;
    size_t m_pos = 0;
};

Dialog ParseDialogEx(const std::string& bytes) {
    Dialog d;
    Reader r(bytes);
    EXPECT_EQ(1, r.Get<WORD>());       // dlgVer
    EXPECT_EQ(0xFFFF, r.Get<WORD>());  // signature of the extended template
    r.Get<DWORD>();                    // helpID
    r.Get<DWORD>();                    // exStyle
    DWORD style = r.Get<DWORD>();
    WORD count = r.Get<WORD>();
    for (int i = 0; i < 4; ++i) r.Get<short>();
    r.SzOrOrd();  // menu
    r.SzOrOrd();  // class
    d.caption = r.SzOrOrd();
    if (style & DS_SETFONT) {
        r.Get<WORD>(), r.Get<WORD>(), r.Get<BYTE>(), r.Get<BYTE>();
        r.SzOrOrd();
    }
    for (WORD i = 0; i < count; ++i) {
        r.AlignDword();
        r.Get<DWORD>(), r.Get<DWORD>(), r.Get<DWORD>();
        for (int k = 0; k < 4; ++k) r.Get<short>();
        Dialog::Item item;
        item.id = r.Get<DWORD>();
        item.windowClass = r.SzOrOrd();
        item.title = r.SzOrOrd();
        WORD extra = r.Get<WORD>();
        for (WORD k = 0; k < extra; ++k) r.Get<BYTE>();
        d.items.push_back(item);
    }
    EXPECT_TRUE(r.Ok());
    return d;
}

const Dialog::Item* FindItem(const Dialog& d, DWORD id) {
    for (const auto& item : d.items)
        if (item.id == id) return &item;
    return nullptr;
}

}  // namespace

TEST(Resources, DialogsStringAndManifest) {
    Module exe;
    ASSERT_NE(nullptr, exe.handle);

    std::string about = Resource(exe.handle, RT_DIALOG, MAKEINTRESOURCEW(100), kJapanese);
    ASSERT_FALSE(about.empty());
    Dialog aboutBox = ParseDialogEx(about);
    EXPECT_EQ(L"バージョン情報 Purvane", aboutBox.caption);
    bool versionText = false;
    for (const auto& item : aboutBox.items) versionText |= (item.title == L"Purvane, Version 1.0");
    EXPECT_TRUE(versionText);
    ASSERT_NE(nullptr, FindItem(aboutBox, IDOK));

    std::string main = Resource(exe.handle, RT_DIALOG, MAKEINTRESOURCEW(102), kJapanese);
    ASSERT_FALSE(main.empty());
    Dialog list = ParseDialogEx(main);
    EXPECT_EQ(L"削除対象アプリケーション", list.caption);
    const Dialog::Item* view = FindItem(list, 1000);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(0, ::lstrcmpiW(L"SysListView32", view->windowClass.c_str()));  // class names ignore case
    EXPECT_NE(nullptr, FindItem(list, IDOK));
    EXPECT_NE(nullptr, FindItem(list, IDCANCEL));
    bool notice = false;
    for (const auto& item : list.items)
        notice |= (item.title == L"リストに表示されているアプリケーションの中で削除対象のものをアンインストールします。");
    EXPECT_TRUE(notice);

    // String 101 is entry 5 of string block 7.
    std::string block = Resource(exe.handle, RT_STRING, MAKEINTRESOURCEW(101 / 16 + 1), kJapanese);
    ASSERT_FALSE(block.empty());
    Reader r(block);
    std::wstring text;
    for (int i = 0; i <= 101 % 16; ++i) {
        WORD length = r.Get<WORD>();
        text.clear();
        for (WORD k = 0; k < length; ++k) text += static_cast<wchar_t>(r.Get<WORD>());
    }
    EXPECT_EQ(L"バージョン情報 Purvane(&A)...", text);

    std::string manifest = Resource(exe.handle, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), kJapanese);
    EXPECT_NE(std::string::npos, manifest.find("level=\"requireAdministrator\""));
    EXPECT_NE(std::string::npos, manifest.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
}
