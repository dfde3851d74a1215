#include <gtest/gtest.h>
#include <string>
#include "PathTestHelpers.h"
#include "ZovYCStringConvert.h"
#include "ZovYPathSpecDirR.h"
#include "ZovYPathSpecR.h"

namespace {

class RelativePath : public ::testing::Test {
protected:
    DefaultPathCodePage utf8{65001};
};

ZovYPathSpecDirR Dir(const char* text) {
    ZovYPathSpecDirR d;
    d.SetPath(text);
    return d;
}

std::string Internal(const ZovYPathSpecR& p) {
    ZovZString out;
    EXPECT_EQ(0, p.GetString(out));
    return Text(out);
}

}  // namespace

TEST_F(RelativePath, FolderStoreRule) {
    const std::string markedBackslash = "\x01" "photos\\2011\\";
    const std::string markedOther = "\x01" "photos\\2011";
    struct Case {
        const char* text;
        std::string stored, windows;
    } cases[] = {
        {"photos\\2011", "photos/2011/", "photos\\2011"},
        {"photos/2011/", "photos/2011/", "photos\\2011"},
        {"photos\\2011\\\\", "photos/2011//", "photos\\2011\\"},
        {"\\photos", "/photos/", "\\photos"},
        {"./a/../b", "./a/../b/", ".\\a\\..\\b"},
        {"", "", ""},
        {nullptr, "", ""},
        {markedBackslash.c_str(), markedBackslash, markedBackslash},  // marked text stays as given
        {markedOther.c_str(), markedOther + "/", markedOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        ZovYPathSpecDirR d;
        d.SetPath("old/");
        EXPECT_EQ(0, d.SetPath(c.text));
        EXPECT_EQ(c.stored, Text(d.pathString));
        EXPECT_EQ(c.windows, Text(d.GetPath(-1)));
        ZovYPathSpecDirR viaString;
        EXPECT_EQ(0, viaString.SetString(c.text));
        EXPECT_EQ(c.stored, Text(viaString.pathString));
        ZovYPathSpecDirR viaZovZ;
        EXPECT_EQ(0, viaZovZ.SetPath(ZovZString(c.text, 0x7FFFFFFF, 1252)));  // the tag is not looked at
        EXPECT_EQ(c.stored, Text(viaZovZ.pathString));
        EXPECT_EQ(65001u, viaZovZ.pathString.codePage);
    }
}

TEST_F(RelativePath, FolderFromWideText) {
    ZovYPathSpecDirR d;
    EXPECT_EQ(0, d.SetPath(CStringW(L"\u5199\u771F\\2011")));
    EXPECT_EQ(Utf8(L"\u5199\u771F/2011/"), Text(d.pathString));
    ZovYPathSpecUnicode escaped(65530);
    d.CopyCodePage(escaped);
    EXPECT_EQ(0, d.SetPath(CStringW(L"\u5199\\x")));
    EXPECT_EQ("\x95\xA1\xE9\xB9/x/", Text(d.pathString));
    CStringW back;
    ZovYStringToCStringW(back, d.GetPath(-1), 65530);
    EXPECT_EQ(L"\u5199\\x", Wide(back));
}

// A wide folder name that the folder's code page cannot hold is refused: the folder walk
// relies on the status, and the folder keeps what it had.
TEST_F(RelativePath, WideTextThatCannotBeConvertedChangesNothing) {
    ZovYPathSpecDirR d;
    ZovYPathSpecUnicode latin(1252);
    d.CopyCodePage(latin);
    d.SetPath("keep\\");
    EXPECT_EQ(-1, d.SetPath(CStringW(L"\u5199\u771F")));
    EXPECT_EQ("keep/", Text(d.pathString));

    ZovYPathSpecR p;
    p.CopyCodePage(latin);
    p.SetPath("dir\\keep.jpg");
    EXPECT_EQ(-1, p.SetPath(CStringW(L"x\\\u5199.jpg")));
    EXPECT_EQ("dir/keep.jpg", Internal(p));
    EXPECT_EQ(0, p.SetPath(CStringW(L"caf\u00E9\\n.jpg")));
    EXPECT_EQ("caf\xE9/n.jpg", Internal(p));
}

TEST_F(RelativePath, Combine) {
    const struct {
        const char* a;
        const char* b;
        const char* result;
    } cases[] = {
        {"photos/", "2011/", "photos/2011/"},
        {"", "2011/", "2011/"},
        {"photos/", "", "photos/"},
        {"", "", ""},
        {"a\\b", "c\\d", "a/b/c/d/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        const ZovYPathSpecDirR combined = Dir(c.a).Combine(Dir(c.b));
        EXPECT_EQ(c.result, Text(combined.pathString));
        EXPECT_EQ(65001u, combined.codePage);
    }
}

TEST_F(RelativePath, SetSplitsFolderAndFile) {
    struct Case {
        const char* text;
        std::string folder, name, ext, internal, windows;
        bool set;
    } cases[] = {
        {"photos\\2011\\IMG_0001.JPG", "photos/2011/", "IMG_0001", ".JPG", "photos/2011/IMG_0001.JPG",
         "photos\\2011\\IMG_0001.JPG", true},
        {"photos/2011/", "photos/2011/", "", "", "photos/2011/", "photos\\2011\\", false},  // no file name
        {"a.b/c", "a.b/", "c", "", "a.b/c", "a.b\\c", true},
        {"dir/.profile", "dir/", "", ".profile", "dir/.profile", "dir\\.profile", false},
        {"\\\\srv\\share\\x.tif", "//srv/share/", "x", ".tif", "//srv/share/x.tif", "\\\\srv\\share\\x.tif", true},
        {"../up/x.tif", "../up/", "x", ".tif", "../up/x.tif", "..\\up\\x.tif", true},
        {"a.jpg", "", "a", ".jpg", "a.jpg", "a.jpg", true},  // no folder: never "\a.jpg"
        {"\\x.jpg", "/", "x", ".jpg", "/x.jpg", "\\x.jpg", true},  // the folder is the lone separator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZovYPathSpecR p;
        EXPECT_EQ(0, p.SetPath(c.text));
        EXPECT_EQ(c.folder, Text(p.GetDirR().pathString));
        EXPECT_EQ(c.name, Text(p.GetFile().GetName()));
        EXPECT_EQ(c.ext, Text(p.GetFile().GetFileKind().GetExt()));
        EXPECT_EQ(c.internal, Internal(p));
        EXPECT_EQ(c.windows, Text(p.GetPath(-1)));
        EXPECT_EQ(c.set, p.IsSet());
        ZovYPathSpecR viaString;
        EXPECT_EQ(0, viaString.SetString(c.text));
        EXPECT_TRUE(viaString.IsEqual(p));
        ZovYPathSpecR viaWide;
        CStringW wide;
        ZovYStringToCStringW(wide, ZovZString(c.text, 0x7FFFFFFF, 65001), 65001);
        EXPECT_EQ(0, viaWide.SetPath(wide));
        EXPECT_EQ(c.internal, Internal(viaWide));
    }
}

TEST_F(RelativePath, NameWithoutSeparatorKeepsTheFolder) {
    ZovYPathSpecR p;
    p.SetPath("photos\\2011\\IMG_0001.JPG");
    EXPECT_EQ(0, p.SetPath("IMG_0002.JPG"));
    EXPECT_EQ("photos/2011/IMG_0002.JPG", Internal(p));
    EXPECT_EQ(0, p.SetPath(nullptr));  // empties the file only
    EXPECT_EQ("photos/2011/", Internal(p));
    EXPECT_FALSE(p.IsSet());
}

TEST_F(RelativePath, GetPathShortened) {
    ZovYPathSpecR p;
    p.SetPath("photos/2011/a.jpg");
    const struct {
        int maxLen;
        const char* expected;
    } cases[] = {{-1, "photos\\2011\\a.jpg"}, {100, "photos\\2011\\a.jpg"}, {12, "photos\\a.jpg"},
                 {7, "p\\a.jpg"},           {6, "a.jpg"},                {3, ".jp"},
                 {0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxLen);
        EXPECT_EQ(c.expected, Text(p.GetPath(c.maxLen)));
    }
    ZovYPathSpecR bare;
    bare.SetPath("a.jpg");
    EXPECT_EQ("a.jpg", Text(bare.GetPath(-1)));
    EXPECT_EQ("a.jpg", Text(bare.GetPath(100)));
    EXPECT_EQ("a.jpg", Text(Dir("").MakePath(bare.GetFile()).GetPath(-1)));
}

TEST_F(RelativePath, MakeCompareAssign) {
    ZovYPathSpecFile file;
    file.SetFileName("IMG_0001.JPG");
    file.SetKind(101);
    const ZovYPathSpecR made = Dir("photos\\2011").MakePath(file);
    EXPECT_EQ("photos/2011/IMG_0001.JPG", Internal(made));
    EXPECT_EQ(101u, made.GetFile().GetKind());

    ZovYPathSpecR other;
    other.SetPath("PHOTOS/2011/img_0001.jpg");
    EXPECT_TRUE(made.IsEqual(other));
    other.SetPath("PHOTOS/2012/img_0001.jpg");
    EXPECT_FALSE(made.IsEqual(other));
    other.SetPath("photos/2011/IMG_0001.tif");
    EXPECT_FALSE(made.IsEqual(other));

    ZovYPathSpecR assigned;
    ZovYPathSpecUnicode latin(1252);
    ZovYPathSpecR source(made);
    source.CopyCodePage(latin);
    source.folder.CopyCodePage(latin);
    assigned.Assign(source);
    EXPECT_EQ(1252u, assigned.codePage);
    EXPECT_EQ(1252u, assigned.folder.codePage);
    EXPECT_EQ("photos/2011/IMG_0001.JPG", Internal(assigned));
    EXPECT_EQ(101u, assigned.GetFile().GetKind());

    const ZovYPathSpecR copy(made);
    EXPECT_TRUE(copy.IsEqual(made));
    EXPECT_EQ(65001u, copy.codePage);
}

// A Japanese name in code page 932 whose second byte is '\': the folder and the file are split
// only at real separators.
TEST_F(RelativePath, DoubleByteNamesSplitAtRealSeparators) {
    CPINFO info;
    if (!::GetCPInfo(932, &info))
        GTEST_SKIP() << "code page 932 is not installed";
    DefaultPathCodePage sjis(932);
    const std::string so = "\x83\x5C";   // ソ
    const std::string hyo = "\x95\x5C";  // 表
    ZovYPathSpecR p;
    EXPECT_EQ(0, p.SetPath(CStringW(L"\u30BD\\\u8868.txt")));
    EXPECT_EQ(so + "/", Text(p.GetDirR().pathString));
    EXPECT_EQ(hyo, Text(p.GetFile().GetName()));
    EXPECT_EQ(so + "\\" + hyo + ".txt", Text(p.GetPath(-1)));
    ZovYPathSpecDirR d;
    EXPECT_EQ(0, d.SetPath(CStringW(L"\u8868")));
    EXPECT_EQ(hyo + "/", Text(d.pathString));
    EXPECT_EQ(so + "/" + hyo + "/", Text(p.GetDirR().Combine(d).pathString));
}

// A file part whose code page cannot hold the name refuses it: the path stays as it was.
TEST_F(RelativePath, FileNameThatCannotBeStoredChangesNothing) {
    ZovYPathSpecR p;
    p.SetPath("dir\\keep.jpg");
    ZovYPathSpecUnicode latin(1252);
    p.file.CopyCodePage(latin);
    EXPECT_NE(0, p.SetPath(Utf8(L"other\\\u5199.jpg").c_str()));
    EXPECT_NE(0, p.SetPath(CStringW(L"other\\\u5199")));
    EXPECT_EQ("dir/keep.jpg", Internal(p));
    EXPECT_EQ(0, p.SetPath(Utf8(L"other\\caf\u00E9.jpg").c_str()));  // converted into the file's code page
    EXPECT_EQ("caf\xE9", Text(p.GetFile().GetName()));
    EXPECT_EQ(1252u, p.GetFile().GetName().codePage);
    EXPECT_EQ(Utf8(L"other/caf\u00E9.jpg"), Internal(p));  // in the folder's code page
}

// Relative paths made from UTF-16 in each code page render back to the same UTF-16.
TEST_F(RelativePath, RoundTripInEachCodePage) {
    const std::wstring paths[] = {
        L"\u5199\u771F\\2011\\\u65E5\u672C.JPG",
        L"\u30BD\\\u8868\\\u80FD.tif",
        L"..\\up\\.profile",
    };
    for (INT32U cp : {65001u, 932u, 65530u}) {
        CPINFO info;
        if (cp == 932 && !::GetCPInfo(932, &info))
            continue;
        DefaultPathCodePage page(cp);
        for (const std::wstring& path : paths) {
            SCOPED_TRACE(testing::Message() << cp << " " << Utf8(path));
            ZovYPathSpecR p;
            ASSERT_EQ(0, p.SetPath(CStringW(path.c_str())));
            CStringW back;
            INT16S status = 1;
            ZovYStringToCStringW(back, p.GetPath(-1), cp, &status);
            EXPECT_EQ(0, status);
            EXPECT_EQ(path, Wide(back));
            const std::wstring folder = path.substr(0, path.rfind(L'\\'));
            ZovYStringToCStringW(back, p.GetDirR().GetPath(-1), cp, &status);
            EXPECT_EQ(folder, Wide(back));
        }
        // Letters that the code page lacks are refused, never replaced by look-alikes.
        const std::wstring latin = L"caf\u00E9\\na\u00EFve.d\u00E9j\u00E0";
        ZovYPathSpecR p;
        p.SetPath("keep\\x.jpg");
        CStringW back;
        if (cp == 932) {
            EXPECT_EQ(-1, p.SetPath(CStringW(latin.c_str())));
            EXPECT_EQ("keep\\x.jpg", Text(p.GetPath(-1)));
            continue;
        }
        ASSERT_EQ(0, p.SetPath(CStringW(latin.c_str())));
        ZovYStringToCStringW(back, p.GetPath(-1), cp);
        EXPECT_EQ(latin, Wide(back));
    }
}
