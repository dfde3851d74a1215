#include <gtest/gtest.h>
#include <string>
#include "PathTestHelpers.h"
#include "ZovYPathSpecFile.h"

namespace {

class PathSpecFile : public ::testing::Test {
protected:
    DefaultPathCodePage utf8{65001};
};

}  // namespace

TEST_F(PathSpecFile, SplitsAtTheLastDot) {
    struct Case {
        std::string text, name, ext;
        bool set;
    };
    const Case cases[] = {
        {"photo.2011.JPG", "photo.2011", ".JPG", true},
        {"README", "README", "", true},
        {".profile", "", ".profile", false},
        {"archive.", "archive", ".", true},
        {"IMG_0001.jpg", "IMG_0001", ".jpg", true},
        {"a\\b.c", "a\\b", ".c", true},  // names keep their bytes
        {"", "", "", false},
        {Utf8(L"\u5199\u771F.\u00E9"), Utf8(L"\u5199\u771F"), Utf8(L".\u00E9"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZovYPathSpecFile f;
        f.SetFileName("old.ext");
        f.SetKind(101);
        EXPECT_EQ(0, f.SetFileName(c.text.c_str()));
        EXPECT_EQ(c.name, Text(f.GetName()));
        EXPECT_EQ(c.ext, Text(f.GetFileKind().GetExt()));
        EXPECT_EQ(c.text, Text(f.GetFileName()));
        EXPECT_EQ(c.set, f.IsSet());
        EXPECT_EQ(0xFFFFFFFFu, f.GetKind());
        ZovZString out;
        EXPECT_EQ(0, f.GetString(out));
        EXPECT_EQ(c.text, Text(out));
    }
    ZovYPathSpecFile viaString;
    EXPECT_EQ(0, viaString.SetString("my.photos"));
    EXPECT_EQ("my", Text(viaString.GetName()));
    EXPECT_EQ(".photos", Text(viaString.GetFileKind().GetExt()));
}

TEST_F(PathSpecFile, GetPathKeepsTheExtensionWhole) {
    ZovYPathSpecFile f;
    f.SetFileName("IMG_0001.JPG");
    const struct {
        int maxLen;
        const char* expected;
    } cases[] = {{-1, "IMG_0001.JPG"}, {100, "IMG_0001.JPG"}, {12, "IMG_0001.JPG"}, {8, "IMG_.JPG"},
                 {5, "I.JPG"},        {4, ".JPG"},           {3, ".JP"},           {0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxLen);
        EXPECT_EQ(c.expected, Text(f.GetPath(c.maxLen)));
    }
    f.SetFileName("README");
    EXPECT_EQ("READ", Text(f.GetPath(4)));
}

TEST_F(PathSpecFile, ComparisonAndAssignment) {
    ZovYPathSpecFile a, b;
    a.SetFileName("a.jpg");
    b.SetFileName("A.JPG");
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(a.IsEqualFile(b));
    b.SetFileName("A.tif");
    EXPECT_TRUE(a.IsEqual(b));  // names only
    EXPECT_FALSE(a.IsEqualFile(b));
    b.SetFileName("b.jpg");
    EXPECT_FALSE(a.IsEqualFile(b));

    ZovYPathSpecFile c;
    c.SetFileName("c.psd");
    c.SetKind(150);
    ZovYPathSpecFile d;
    d.SetFileName("d.tif");
    d.Assign(c);  // code page and name only
    EXPECT_EQ("c.tif", Text(d.GetFileName()));
    d.AssignFile(c);
    EXPECT_EQ("c.psd", Text(d.GetFileName()));
    EXPECT_EQ(150u, d.GetKind());

    const ZovYPathSpecFile copy(c);
    EXPECT_EQ("c.psd", Text(copy.GetFileName()));
    EXPECT_EQ(150u, copy.GetKind());
}

TEST_F(PathSpecFile, PartsChangeOnlyWhatTheyName) {
    ZovYPathSpecFile f;
    f.SetFileName("photo.jpg");
    EXPECT_EQ(0, f.SetName("other"));
    EXPECT_EQ("other.jpg", Text(f.GetFileName()));
    EXPECT_EQ(0, f.SetFileKind(ZovYPathSpecFileKind(".tif")));
    EXPECT_EQ("other.tif", Text(f.GetFileName()));
    f.MakeExtUpper();
    EXPECT_EQ("other.TIF", Text(f.GetFileName()));
    f.MakeExtLower();
    EXPECT_EQ("other.tif", Text(f.GetFileName()));
    EXPECT_EQ(0, f.ClearExt());
    EXPECT_EQ("other", Text(f.GetFileName()));
    f.SetFileName("x.jpg");
    EXPECT_EQ(0, f.SetName(nullptr));
    EXPECT_FALSE(f.IsSet());
    EXPECT_EQ(".jpg", Text(f.GetFileName()));
    f.SetFileName("x.jpg");
    EXPECT_EQ(0, f.Clear());
    EXPECT_EQ("", Text(f.GetFileName()));
}

TEST_F(PathSpecFile, NamesAreConvertedFromTheirTag) {
    ZovYPathSpecFile f;
    const ZovZString latin("caf\xE9", 0x7FFFFFFF, 1252);
    EXPECT_EQ(0, f.SetName(latin));
    EXPECT_EQ(Utf8(L"caf\u00E9"), Text(f.GetName()));
    EXPECT_EQ(65001u, f.GetName().codePage);
    const ZovZString sameTag("caf\xC3\xA9", 0x7FFFFFFF, 65001);
    EXPECT_EQ(0, f.SetName(sameTag));
    EXPECT_EQ(Utf8(L"caf\u00E9"), Text(f.GetName()));
}

// A name that the file's code page cannot hold changes nothing and reports the failure.
TEST_F(PathSpecFile, NameThatCannotBeConvertedChangesNothing) {
    ZovYPathSpecFile f;
    ZovYPathSpecUnicode latin(1252);
    f.CopyCodePage(latin);
    f.SetFileName("keep.jpg");
    f.SetKind(101);
    const ZovZString japanese(Utf8(L"\u5199\u771F.tif").c_str(), 0x7FFFFFFF, 65001);
    EXPECT_NE(0, f.SetFileName(japanese));
    EXPECT_EQ("keep.jpg", Text(f.GetFileName()));
    EXPECT_EQ(101u, f.GetKind());
    const ZovZString noDot(Utf8(L"\u5199\u771F").c_str(), 0x7FFFFFFF, 65001);
    EXPECT_NE(0, f.SetFileName(noDot));
    EXPECT_NE(0, f.SetName(noDot));
    EXPECT_EQ("keep.jpg", Text(f.GetFileName()));
    EXPECT_EQ(1252u, f.GetName().codePage);
}

TEST_F(PathSpecFile, FolderNamesAreNotSplit) {
    ZovYPathSpecFolder folder;
    EXPECT_EQ(0, folder.SetFolderName("my.photos"));
    EXPECT_EQ("my.photos", Text(folder.GetPath(-1)));
    EXPECT_EQ("", Text(folder.GetFileKind().GetExt()));
    EXPECT_EQ(0, folder.SetFolderName("a\\b"));
    EXPECT_EQ("a/b", Text(folder.GetName()));  // folder names convert their separators
    EXPECT_EQ(0, folder.SetFolderName(nullptr));
    EXPECT_FALSE(folder.IsSet());
    EXPECT_EQ(0, folder.SetString("my.photos"));  // the file setter still splits
    EXPECT_EQ("my", Text(folder.GetName()));
    const ZovYPathSpecFolder copy(folder);
    EXPECT_EQ("my.photos", Text(copy.GetFileName()));
}
