#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "ShellTestSupport.h"
#include "ZovYCStringPath.h"

namespace {
// "drive|part|part|...|name" of a path object, the root part written as "\".
std::wstring Shape(const ZovYCStringPath& p) {
    std::wstring s = p.drive.str();
    for (int i = 0; i < p.parts.GetSize(); ++i)
        s += L"|" + p.parts[i].str();
    return s + L"|" + p.name.str();
}

std::wstring Whole(const ZovYCStringPath& p) {
    std::wstring s = p.drive.str();
    for (int i = 0; i < p.parts.GetSize(); ++i)
        s += p.parts[i].str();
    return s + p.name.str();
}

struct ParseCase {
    const wchar_t* text;
    bool normalize;
    const wchar_t* shape;
};
}  // namespace

TEST(ZovYCStringPathTest, ConstructorSplitsAndNormalises) {
    const ParseCase cases[] = {
        {L"C:\\Windows\\System32\\drivers", false, L"C:|\\|Windows\\|System32\\|drivers"},
        {L"\\\\server\\share\\file.txt", false, L"\\\\server|\\|share\\|file.txt"},
        {L"a\\.\\b\\..\\c.txt", true, L"|a\\|c.txt"},
        {L"\\..\\x\\", true, L"|\\|x\\|"},
        {L"C:\\a\\..\\..\\b", true, L"C:|\\|b"},
        {L"..\\..\\x\\..", true, L"|..\\|..\\|x\\|..\\|"},  // nothing folds behind a leading ".."
        {L"C:\\dir\\\\sub\\", false, L"C:|\\|dir\\|sub\\|"},  // a doubled separator adds nothing
        {L"C:\\a/b\\c", false, L"C:|\\|a/b\\|c"},             // '/' is an ordinary character
        {L"ab:c\\z", false, L"|c\\|z"},                       // a misplaced colon drops its component
        {L"", false, L"|"},
        {nullptr, false, L"|"},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(c.shape, Shape(ZovYCStringPath(c.text, c.normalize))) << (c.text ? c.text : L"(null)");
}

TEST(ZovYCStringPathTest, ParseReportsAMisplacedColon) {
    ZovYCStringPath p;
    EXPECT_EQ(1, p.Parse(L"C:\\a", 1));
    EXPECT_EQ(0, p.Parse(L"bc:d", 1));
    EXPECT_EQ(0, p.Parse(L"D:\\e", -1));
}

TEST(ZovYCStringPathTest, SetJoinsOrFailsWithoutChange) {
    struct SetCase {
        const wchar_t* start;
        const wchar_t* text;
        int result;
        const wchar_t* whole;
    } cases[] = {
        {L"C:\\dir\\file.txt", L"sub\\", 1, L"C:\\dir\\sub\\file.txt"},  // the name survives
        {L"C:\\dir\\", L"\\other\\", 1, L"C:\\other\\"},
        {L"C:\\dir\\", L"..\\up.txt", 1, L"C:\\up.txt"},
        {L"C:\\dir\\file.txt", L"D:\\x", 0, L"C:\\dir\\file.txt"},
        {L"C:\\dir\\", nullptr, 1, L"C:\\dir\\"},
    };
    for (const SetCase& c : cases) {
        ZovYCStringPath p(c.start, false);
        EXPECT_EQ(c.result, p.Set(c.text, true)) << c.start;
        EXPECT_EQ(c.whole, Whole(p)) << c.start;
    }
}

TEST(ZovYCStringPathTest, CombineAppendsRelativeAndReplacesRooted) {
    const ZovYCStringPath base(L"C:\\base\\old.txt", true);
    EXPECT_EQ(L"C:\\base\\sub\\new.txt", Whole(ZovYCStringPath(base, ZovYCStringPath(L"sub\\new.txt", false))));
    EXPECT_EQ(L"C:\\base\\sub\\old.txt", Whole(ZovYCStringPath(base, ZovYCStringPath(L"sub\\", false))));
    EXPECT_EQ(L"C:\\root\\x", Whole(ZovYCStringPath(base, ZovYCStringPath(L"E:\\root\\x", false))));
    ZovYCStringPath copy(base);
    copy.joined = L"scratch";
    ZovYCStringPath assigned;
    assigned = copy;
    EXPECT_EQ(Whole(base), Whole(assigned));
    EXPECT_TRUE(assigned.joined.IsEmpty());
}

TEST(ZovYCStringPathTest, RelativePathsTakeTheBaseOnlyWhenItIsRooted) {
    EXPECT_EQ(L"|a\\|b", Shape(ZovYCStringPath(L"a\\b", true)));  // the program's base is empty
    const ZovYCStringPath saved(ZovYCStringPathBase);
    ZovYCStringPathBase = ZovYCStringPath(L"D:\\work\\", false);
    EXPECT_EQ(L"D:\\work\\a\\b", Whole(ZovYCStringPath(L"a\\b", true)));
    EXPECT_EQ(L"D:\\top", Whole(ZovYCStringPath(L"\\top", true)));  // rooted: the base's drive only
    ZovYCStringPathBase = saved;
}

// Names outside ASCII must come back as they were given, whatever the OEM and ANSI code pages.
TEST(ZovYCStringPathTest, NonAsciiNamesStayIntact) {
    const wchar_t* names[] = {L"C:\\Données\\Résumé\\café.txt", L"C:\\ユーザー\\デスクトップ\\報告書.txt",
                              L"C:\\Ελληνικά\\ß€\\x"};
    for (const wchar_t* name : names) {
        EXPECT_EQ(name, Whole(ZovYCStringPath(name, true)));
        ZovYCStringPath p(L"C:\\", false);
        EXPECT_EQ(1, p.Set(name + 3, true));
        EXPECT_EQ(name, Whole(p));
    }
}

TEST(ZovYCStringPathTest, NormalizeDirAndFileNameOf) {
    struct {
        const wchar_t* path;
        const wchar_t* dir;
    } dirs[] = {{L"C:\\", L"C:"}, {L"C:/", L"C:"}, {L"C:\\dir\\", L"C:\\dir"}, {L"C:\\dir", L"C:\\dir"}, {L"", L""}};
    for (const auto& c : dirs) {
        CStringW out;
        ZovYNormalizeDir(out, c.path);
        EXPECT_EQ(c.dir, out.str()) << c.path;
    }
    struct {
        const wchar_t* path;
        bool cut;
        const wchar_t* name;
    } names[] = {
        {L"C:\\dir\\report.txt", true, L"report"},   {L"C:\\dir\\archive.tar.gz", true, L"archive.tar"},
        {L"C:\\dir\\name.", true, L"name."},         {L"C:\\dir\\.profile", true, L""},
        {L"C:\\dir\\sub\\", false, L"sub"},          {L"C:\\dir\\report.txt", false, L"report.txt"},
        {L"C:\\日本\\報告.txt", true, L"報告"},
    };
    for (const auto& c : names) {
        CStringW out;
        ZovYFileNameOf(out, c.path, c.cut);
        EXPECT_EQ(c.name, out.str()) << c.path;
    }
}

TEST(ZovYCStringPathTest, CreateDirectoryTreeMakesEveryMissingParent) {
    ScratchFolder scratch(L"tree");
    const std::wstring deep = scratch / L"b\\c\\日本語";
    EXPECT_TRUE(ZovYCreateDirectoryTree(deep.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(deep.c_str()));
    EXPECT_TRUE(ZovYCreateDirectoryTree((deep + L"\\").c_str()));  // already there
    EXPECT_TRUE(ZovYCreateDirectoryTree(L"C:\\"));
    EXPECT_FALSE(ZovYCreateDirectoryTree(L""));
    EXPECT_FALSE(ZovYCreateDirectoryTree(nullptr));
    const std::wstring file = scratch / L"plain.txt";
    ASSERT_TRUE(WriteTestFile(file));
    EXPECT_FALSE(ZovYCreateDirectoryTree((file + L"\\below").c_str()));  // a file stands in the way
}
