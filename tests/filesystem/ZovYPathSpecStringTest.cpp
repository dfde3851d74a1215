#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "PathTestHelpers.h"
#include "ZovYCStringConvert.h"
#include "ZovYPathSpecString.h"
#include "ZovYPathText.h"
#include "ZovZStringW.h"

namespace {

// Shift-JIS (932) characters whose second byte is '\' (0x5C) or an ASCII letter.
const char kSo932[] = "\x83\x5C";   // ソ
const char kHyo932[] = "\x95\x5C";  // 表
const char kA932[] = "\x83\x41";    // ア
const char kDi932[] = "\x83\x61";   // ヂ

bool HasCodePage(UINT cp) {
    CPINFO info;
    return ::GetCPInfo(cp, &info) != 0;
}

class PathSpecString : public ::testing::Test {
protected:
    DefaultPathCodePage utf8{65001};
};

// Counts its destructions, so that deletion through the code-page base can be seen to reach it.
class CountedPath : public ZovYPathSpecString {
public:
    explicit CountedPath(int* destroyed) : m_destroyed(destroyed) {}
    ~CountedPath() override { ++*m_destroyed; }
    // Equal to everything: IsNotEqual must follow.
    bool IsEqual(const ZovYPathSpecString&) const override { return true; }

private:
    int* m_destroyed;
};

}  // namespace

TEST_F(PathSpecString, SetStoresInternalFormAndRendersWindowsForm) {
    struct Case {
        std::string text, internal, windows;
    };
    const Case cases[] = {
        {"C:\\Photos\\2011\\", "C:/Photos/2011/", "C:\\Photos\\2011"},
        {"C:/Photos/2011", "C:/Photos/2011", "C:\\Photos\\2011"},
        {"C:/mixed\\separators/x.JPG", "C:/mixed/separators/x.JPG", "C:\\mixed\\separators\\x.JPG"},
        {"\\\\server\\share\\dir\\", "//server/share/dir/", "\\\\server\\share\\dir"},
        {"a//", "a//", "a\\"},  // only one trailing separator goes
        {"/", "/", ""},
        {"C:/", "C:/", "C:"},
        {".\\a\\..\\b.c.d", "./a/../b.c.d", ".\\a\\..\\b.c.d"},
        {"", "", ""},
        {Utf8(L"C:\\\u5199\u771F\\\u00E9t\u00E9.jpg"), Utf8(L"C:/\u5199\u771F/\u00E9t\u00E9.jpg"),
         Utf8(L"C:\\\u5199\u771F\\\u00E9t\u00E9.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZovYPathSpecString p;
        EXPECT_EQ(0, p.SetString(c.text.c_str()));
        ZovZString internal;
        EXPECT_EQ(0, p.GetString(internal));
        EXPECT_EQ(c.internal, Text(internal));
        EXPECT_EQ(65001u, internal.codePage);
        const ZovZString windows = p.GetPath(-1);
        EXPECT_EQ(c.windows, Text(windows));
        EXPECT_EQ(65001u, windows.codePage);
        EXPECT_EQ(!c.text.empty(), p.IsSet());
    }
}

TEST_F(PathSpecString, GetPathCutsToBytes) {
    ZovYPathSpecString p;
    p.SetString("C:/Photos/");
    EXPECT_EQ("", Text(p.GetPath(0)));
    EXPECT_EQ("C:\\P", Text(p.GetPath(4)));
    EXPECT_EQ("C:\\Photos", Text(p.GetPath(100)));
    p.SetString(Utf8(L"\u00E9").c_str());
    EXPECT_EQ("\xC3", Text(p.GetPath(1)));  // bytes, not characters
}

TEST_F(PathSpecString, NullEmpties) {
    ZovYPathSpecString p;
    p.SetString("C:/x");
    EXPECT_EQ(0, p.SetString(nullptr));
    EXPECT_FALSE(p.IsSet());
    EXPECT_EQ("", Text(p.GetPath(-1)));
    p.SetPathStringRaw("y");
    EXPECT_EQ(0, p.SetPathStringRaw(nullptr));
    EXPECT_FALSE(p.IsSet());
}

TEST_F(PathSpecString, ComparisonIgnoresAsciiCaseOnly) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    const Case cases[] = {
        {"C:/Photos", "c:/PHOTOS", true},
        {"C:/Photos", "C:/Photos/", false},
        {"C:/Photos/", "C:/Photos", false},
        {"", "", true},
        {"", "a", false},
        {"a.JPG", "A.jpg", true},
        {"[a]", "{a}", false},  // brackets are not letters of another case
        // The bytes just outside 'A'-'Z' stay themselves: '@' and '[' have no lower case.
        {"a[", "A{", false},
        {"@a", "`A", false},
        {Utf8(L"\u00E9"), Utf8(L"\u00C9"), false},  // only ASCII letters fold
        {Utf8(L"\u5199\u771F"), Utf8(L"\u5199\u771F"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        ZovYPathSpecString a, b;
        a.SetString(c.a.c_str());
        b.SetString(c.b.c_str());
        EXPECT_EQ(c.equal, a.IsEqual(b));
        EXPECT_EQ(!c.equal, a.IsNotEqual(b));
    }
}

TEST_F(PathSpecString, CodePagesFollowTheirRules) {
    {
        DefaultPathCodePage unset(0xFFFFFFFFu);
        ZovYPathSpecString early;
        EXPECT_EQ(0xFFFFFFFFu, early.codePage);
        EXPECT_EQ(0xFFFFFFFFu, early.pathString.codePage);
    }
    ZovYPathSpecString p;
    EXPECT_EQ(65001u, p.codePage);
    EXPECT_EQ(65001u, p.pathString.codePage);
    p.SetString("a");

    ZovYPathSpecUnicode tagged(1252);
    EXPECT_EQ(1252u, p.CopyCodePage(tagged));
    EXPECT_EQ(65001u, p.pathString.codePage);  // the tag stays until the string is next assigned
    p.SetPathString("b");
    EXPECT_EQ(65001u, p.pathString.codePage);
    p.SetPathStringRaw("c");
    EXPECT_EQ(1252u, p.pathString.codePage);

    const ZovYPathSpecString copy(p);  // the source's code page, not the default
    EXPECT_EQ(1252u, copy.codePage);
    EXPECT_EQ("c", Text(copy.pathString));

    ZovYPathSpecString assigned;
    assigned.Assign(p);
    EXPECT_EQ(1252u, assigned.codePage);
    EXPECT_EQ(1252u, assigned.pathString.codePage);
    EXPECT_EQ("c", Text(assigned.pathString));
    EXPECT_EQ(1252u, assigned.GetPath(-1).codePage);

    ZovYPathSpecString other;
    EXPECT_EQ(1252u, other.CopyCodePage(static_cast<const ZovYPathSpecBase&>(p)));
}

TEST_F(PathSpecString, ReachedAsCodePageHolder) {
    int destroyed = 0;
    ZovYPathSpecUnicode* holder = new CountedPath(&destroyed);
    ZovYPathSpecUnicode tagged(932);
    EXPECT_EQ(932u, holder->CopyCodePage(tagged));
    EXPECT_EQ(932u, static_cast<CountedPath*>(holder)->codePage);
    delete holder;  // the complete object goes
    EXPECT_EQ(1, destroyed);

    CountedPath alwaysEqual(&destroyed);
    ZovYPathSpecString a, b;
    a.SetString("x");
    EXPECT_FALSE(alwaysEqual.IsNotEqual(a));  // follows the overridden IsEqual
    EXPECT_TRUE(a.IsNotEqual(b));
}

TEST(PathText, SeparatorFunctions) {
    ZovZString s(nullptr, 0, 65001);
    EXPECT_EQ(0, ZovYSetInternalPath(s, "a\\b\\"));
    EXPECT_EQ("a/b/", Text(s));
    EXPECT_EQ(65001u, s.codePage);
    EXPECT_EQ(0, ZovYSetWindowsPath(s, s.GetString()));  // the target's own text
    EXPECT_EQ("a\\b", Text(s));
    EXPECT_EQ(0, ZovYSetInternalPath(s, nullptr));
    EXPECT_EQ("", Text(s));
    const std::string longPath = "C:\\" + std::string(300, 'x') + "\\" + std::string(300, 'y') + "\\";
    EXPECT_EQ(0, ZovYSetInternalPath(s, longPath.c_str()));
    EXPECT_EQ("C:/" + std::string(300, 'x') + "/" + std::string(300, 'y') + "/", Text(s));
    EXPECT_EQ(0, ZovYSetWindowsPath(s, s.GetString()));
    EXPECT_EQ(longPath.substr(0, longPath.size() - 1), Text(s));

    EXPECT_EQ(3, ZovYFindLastSlash("a/b/c"));
    EXPECT_EQ(-1, ZovYFindLastSlash("a\\b"));
    EXPECT_EQ(-1, ZovYFindLastSlash(nullptr));
}

// In code page 932 the second byte of a character may be 0x5C: it is part of the character,
// never a separator, and an ASCII letter there never folds.
TEST_F(PathSpecString, DoubleByteCharactersKeepTheirSecondByte) {
    if (!HasCodePage(932))
        GTEST_SKIP() << "code page 932 is not installed";
    DefaultPathCodePage sjis(932);
    const std::string name = std::string(kSo932) + kHyo932 + ".txt";  // ソ表.txt
    const std::string windows = std::string("C:\\") + kSo932 + "\\" + name;
    ZovYPathSpecString p;
    ASSERT_EQ(932u, p.codePage);
    p.SetString(windows.c_str());
    EXPECT_EQ(std::string("C:/") + kSo932 + "/" + name, Text(p.pathString));
    EXPECT_EQ(windows, Text(p.GetPath(-1)));
    CStringW wide;
    INT16S status = 1;
    ZovYStringToCStringW(wide, p.GetPath(-1), 932, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(L"C:\\\u30BD\\\u30BD\u8868.txt", Wide(wide));

    // A folder whose last character ends in 0x5C still gets its separator.
    p.SetDirString(kSo932);
    EXPECT_EQ(std::string(kSo932) + "/", Text(p.pathString));
    p.SetDirString((std::string(kSo932) + "\\").c_str());
    EXPECT_EQ(std::string(kSo932) + "/", Text(p.pathString));
    p.SetPathString(kSo932);
    EXPECT_EQ("", Text(p.GetPath(0)));
    EXPECT_EQ(kSo932, Text(p.GetPath(-1)));

    ZovYPathSpecString a, b;
    a.SetString(kA932);
    b.SetString(kDi932);
    EXPECT_FALSE(a.IsEqual(b));  // ア and ヂ differ only in a second byte 'A' / 'a'
    b.SetString(kA932);
    EXPECT_TRUE(a.IsEqual(b));
    a.SetString((std::string("DIR/") + kA932).c_str());
    b.SetString((std::string("dir/") + kA932).c_str());
    EXPECT_TRUE(a.IsEqual(b));
}

// Paths in UTF-8, 932 and the escaped form come back to the same UTF-16 after a trip through the
// internal form.
TEST_F(PathSpecString, NonAsciiRoundTripsInEachCodePage) {
    const std::wstring paths[] = {
        L"C:\\\u5199\u771F\\\u65E5\u672C\u8A9E.jpg",
        L"\\\\srv\\\u30BD\u8868\\\u80FD",
        L"rel\\\u30A2\u30C2\\x",
    };
    for (INT32U cp : {65001u, 932u, 65530u}) {
        if (cp == 932 && !HasCodePage(932))
            continue;
        DefaultPathCodePage page(cp);
        for (const std::wstring& path : paths) {
            SCOPED_TRACE(cp);
            ZovZString narrow;
            INT16S status = 1;
            ZovYCStringWToString(narrow, CStringW(path.c_str()), cp, &status);
            ASSERT_EQ(0, status);
            ZovYPathSpecString p;
            p.SetString(narrow.GetString());
            const char* internal = p.pathString.GetString();
            if (cp == 932)
                EXPECT_EQ(-1, ZovZFindCharMB(internal, '\\'));  // only second bytes of characters are 0x5C
            else
                EXPECT_EQ(nullptr, std::strchr(internal, '\\'));
            CStringW back;
            ZovYStringToCStringW(back, p.GetPath(-1), cp, &status);
            EXPECT_EQ(0, status);
            EXPECT_EQ(path, Wide(back));
        }
    }
}
