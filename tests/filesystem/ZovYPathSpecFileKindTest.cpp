#include <gtest/gtest.h>
#include <cctype>
#include <string>
#include "PathTestHelpers.h"
#include "ZovYPathSpecFileKind.h"

namespace {

class FileKind : public ::testing::Test {
protected:
    DefaultPathCodePage utf8{65001};
};

}  // namespace

// The built-in table, row by row, in each case of its letters.
TEST_F(FileKind, ClassifiesEveryExtensionOfTheTable) {
    const struct {
        const char* ext;
        INT32U kind;
    } table[] = {
        {".tif", 100}, {".tiff", 100}, {".jpg", 101}, {".jpeg", 101}, {".jpe", 101}, {".thm", 102},
        {".raw", 110}, {".quorivanraw", 111}, {".bay", 111}, {".by2", 111}, {".dng", 120}, {".psd", 150},
        {".orf", 222}, {".pef", 242}, {".nef", 212}, {".nrw", 213}, {".mrw", 232}, {".raf", 252},
        {".crw", 202}, {".dcr", 272}, {".kdc", 273}, {".mef", 282}, {".prv", 283}, {".erf", 302},
        {".cr2", 204}, {".qvd", 500}, {".qvt", 501}, {".qvj", 502}, {".qvo", 503}, {".qvi", 510},
        {".sr2", 322}, {".arw", 332}, {".x3f", 360}, {".mos", 370}, {".rw2", 313}, {".rwl", 314},
        {".srw", 384},
    };
    ASSERT_EQ(37u, sizeof(table) / sizeof(table[0]));
    for (const auto& row : table) {
        std::string upper = row.ext;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string mixed = row.ext;
        mixed[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[1])));
        for (const std::string& ext : {std::string(row.ext), upper, mixed}) {
            SCOPED_TRACE(ext);
            const ZovYPathSpecFileKind k(ext.c_str());
            EXPECT_EQ(row.kind, k.Classify());
            EXPECT_EQ(0xFFFFFFFFu, k.GetKind());  // classifying stores nothing
        }
    }
}

TEST_F(FileKind, ExtensionsOutsideTheTable) {
    const struct {
        const char* ext;
        INT32U kind;
    } cases[] = {
        {"", 0},
        {"jpg", 0xFFFFFFFF},  // no dot
        {".", 0xFFFFFFFF},
        {".jpgx", 0xFFFFFFFF},
        {".jp", 0xFFFFFFFF},
        {".txt", 0xFFFFFFFF},
        {" .jpg", 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(c.kind, ZovYPathSpecFileKind(c.ext).Classify());
    }
    ZovYPathSpecFileKind none;
    EXPECT_EQ(0u, none.Classify());
    none.SetExt(nullptr);
    EXPECT_EQ(0u, none.Classify());
}

TEST_F(FileKind, KindIsACacheThatOnlySetKindFills) {
    ZovYPathSpecFileKind k;
    EXPECT_EQ(0, k.SetExt(".nef"));
    EXPECT_EQ(0xFFFFFFFFu, k.GetKind());
    EXPECT_EQ(212u, k.Classify());
    EXPECT_EQ(0, k.SetKind(212));
    EXPECT_EQ(212u, k.GetKind());
    k.MakeUpper();
    EXPECT_EQ(".NEF", Text(k.GetExt()));
    EXPECT_EQ(212u, k.GetKind());
    k.MakeLower();
    EXPECT_EQ(".nef", Text(k.GetExt()));
    const ZovYPathSpecFileKind copy(k);
    EXPECT_EQ(212u, copy.GetKind());
    ZovYPathSpecFileKind assigned;
    assigned.Assign(k);
    EXPECT_EQ(212u, assigned.GetKind());
    k.SetExt(".nef");
    EXPECT_EQ(0xFFFFFFFFu, k.GetKind());
    k.SetKind(5);
    k.SetString(".x");
    EXPECT_EQ(0xFFFFFFFFu, k.GetKind());
    k.SetKind(5);
    EXPECT_EQ(0, k.Clear());
    EXPECT_EQ(0xFFFFFFFFu, k.GetKind());
    EXPECT_EQ("", Text(k.GetExt()));
}

TEST_F(FileKind, ComparisonAndRendering) {
    EXPECT_TRUE(ZovYPathSpecFileKind(".JPG").IsEqual(ZovYPathSpecFileKind(".jpg")));
    EXPECT_FALSE(ZovYPathSpecFileKind(".jpg").IsEqual(ZovYPathSpecFileKind(".jpeg")));
    EXPECT_TRUE(ZovYPathSpecFileKind(".jpg").IsNotEqual(ZovYPathSpecFileKind(".jpeg")));
    EXPECT_TRUE(ZovYPathSpecFileKind("").IsEqual(ZovYPathSpecFileKind()));

    const ZovYPathSpecFileKind jpeg(".jpeg");
    EXPECT_EQ(".j", Text(jpeg.GetPath(2)));
    EXPECT_EQ(".jpeg", Text(jpeg.GetPath(-1)));
    EXPECT_EQ("", Text(jpeg.GetPath(0)));
    EXPECT_EQ(".jpeg", Text(jpeg.GetPath(50)));
    ZovZString out;
    EXPECT_EQ(0, jpeg.GetString(out));
    EXPECT_EQ(".jpeg", Text(out));
    EXPECT_EQ(".a\\b", Text(ZovYPathSpecFileKind(".a/b/").GetPath(-1)));  // stored unchanged, rendered for Windows
}

TEST_F(FileKind, CodePages) {
    ZovYPathSpecFileKind k(".jpg");
    EXPECT_EQ(65001u, k.codePage);
    EXPECT_EQ(65001u, k.GetExt().codePage);
    ZovYPathSpecUnicode tagged(1252);
    EXPECT_EQ(1252u, k.CopyCodePage(tagged));
    k.SetExt(".tif");
    EXPECT_EQ(1252u, k.GetExt().codePage);
    const ZovYPathSpecFileKind copy(k);  // the default code page, the source's tag
    EXPECT_EQ(65001u, copy.codePage);
    EXPECT_EQ(1252u, copy.GetExt().codePage);
    ZovYPathSpecFileKind assigned;
    assigned.Assign(k);  // its own code page stays
    EXPECT_EQ(65001u, assigned.codePage);
    EXPECT_EQ(1252u, assigned.GetExt().codePage);
    EXPECT_EQ(65001u, assigned.GetPath(-1).codePage);
}
