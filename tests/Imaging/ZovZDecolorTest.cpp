#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include "DecolorTestImage.h"
#include "ZovZDecolor.h"

namespace {

const INT32S kTransparent = ZOVZ_DECOLOR_WEIGHT_TRANSPARENT;

// An engine with identity tables (gamma 1, 256 levels), so levels-space values read as 8-bit values.
std::unique_ptr<ZovZDecolor> LinearEngine() {
    std::unique_ptr<ZovZDecolor> d(new ZovZDecolor);
    d->SetGamma(1.0, 1.0, 1.0, 256, 256, 256);
    return d;
}

// Sets an entry and links it at the head of its cell, as a finished Scan would leave it.
void Link(ZovZDecolor& d, INT32S index, INT32S r, INT32S g, INT32S b, INT8U status = ZOVZ_DECOLOR_ADAPTIVE) {
    ZovZDecolorEntry& e = d.palette[index];
    e.status = status;
    e.red = r;
    e.green = g;
    e.blue = b;
    ZovZDecolorCell& c = d.cells[((r * 8 / d.levelsRed) * 8 + g * 8 / d.levelsGreen) * 8 + b * 8 / d.levelsBlue];
    e.next = c.head;
    c.head = index;
    ++c.used;
}

// Histogram, palette and mapping over one image, as a caller runs them.
void BuildPalette(ZovZDecolor& d, TestImage& img) {
    g_image = &img;
    d.SetFunc(TestRead, TestWrite, nullptr);
    ASSERT_EQ(0, d.PreScan());
    ASSERT_EQ(0, d.ScanHist(img.width, img.height));
    ASSERT_EQ(0, d.Scan(img.width, img.height));
}

class DecolorTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_progress.clear();
        g_abortValue = 0;
    }
};

// --- Transfer tables -------------------------------------------------------------------------

TEST_F(DecolorTest, DefaultTablesHitTheirCheckpoints) {
    ZovZDecolor d;
    struct { const INT32S* table; int index; INT32S expected; } cases[] = {
        {d.forwardRed, 0, 0},      {d.forwardRed, 1, 1},      {d.forwardRed, 2, 3},
        {d.forwardRed, 128, 1456}, {d.forwardRed, 255, 4095}, {d.inverseRed, 1456, 128},
        {d.inverseRed, 4095, 255}, {d.forwardGreen, 128, 1456}, {d.forwardBlue, 128, 1456},
        {d.inverseGreen, 4095, 255}, {d.inverseBlue, 4095, 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.table[c.index]) << "index " << c.index;
    EXPECT_EQ(4096, d.levelsRed);
    EXPECT_EQ(4096, d.levelsGreen);
    EXPECT_EQ(4096, d.levelsBlue);
}

TEST_F(DecolorTest, EveryByteSurvivesTheRoundTrip) {
    struct { double gr, gg, gb; INT32S lr, lg, lb; } cases[] = {
        {1.5, 1.5, 1.5, 4096, 4096, 4096}, {1.0, 2.2, 3.0, 256, 256, 256},
        {2.2, 1.0, 0.45, 1024, 300, 4096}, {1.5, 0.8, 1.0, 2048, 1024, 512},
    };
    for (const auto& c : cases) {
        ZovZDecolor d;
        d.SetGamma(c.gr, c.gg, c.gb, c.lr, c.lg, c.lb);
        for (int v = 0; v < 256; ++v) {
            ASSERT_EQ(v, d.inverseRed[d.forwardRed[v]]) << "red gamma " << c.gr << " levels " << c.lr;
            ASSERT_EQ(v, d.inverseGreen[d.forwardGreen[v]]) << "green gamma " << c.gg << " levels " << c.lg;
            ASSERT_EQ(v, d.inverseBlue[d.forwardBlue[v]]) << "blue gamma " << c.gb << " levels " << c.lb;
        }
    }
}

TEST_F(DecolorTest, TablesAreIdentityAt256LevelsForGammaOneOrMore) {
    for (double gamma : {1.0, 1.5, 3.0}) {
        ZovZDecolor d;
        d.SetGamma(gamma, gamma, gamma, 256, 256, 256);
        for (int v = 0; v < 256; ++v) {
            ASSERT_EQ(v, d.forwardGreen[v]) << gamma;
            ASSERT_EQ(v, d.inverseGreen[v]) << gamma;
        }
    }
}

TEST_F(DecolorTest, LevelCountsAreClamped) {
    ZovZDecolor d;
    EXPECT_EQ(0, d.SetGamma(1.5, 1.5, 1.5, 100, 5000, 256));
    EXPECT_EQ(256, d.levelsRed);
    EXPECT_EQ(4096, d.levelsGreen);
    EXPECT_EQ(256, d.levelsBlue);
    EXPECT_EQ(255, d.forwardGreen[255] / 16) << "green was built for 4096 levels";
}

TEST_F(DecolorTest, GammaWithoutACurveActsAsLinear) {
    ZovZDecolor linear, zero;
    linear.SetGamma(1.0, 1.0, 1.0, 4096, 4096, 4096);
    zero.SetGamma(0.0, -2.0, std::nan(""), 4096, 4096, 4096);
    EXPECT_EQ(0, std::memcmp(linear.forwardRed, zero.forwardRed, sizeof linear.forwardRed));
    EXPECT_EQ(0, std::memcmp(linear.inverseGreen, zero.inverseGreen, sizeof linear.inverseGreen));
    EXPECT_EQ(0, std::memcmp(linear.forwardBlue, zero.forwardBlue, sizeof linear.forwardBlue));
}

// --- Parameters and palette set-up -----------------------------------------------------------

TEST_F(DecolorTest, ConstructorDefaults) {
    ZovZDecolor d;
    EXPECT_EQ(90, d.strength);
    EXPECT_EQ(0, d.threshold);
    EXPECT_EQ(0, d.quantisation);
    EXPECT_EQ(2, d.kernel);
    EXPECT_EQ(-1, d.transparentIndex);
    EXPECT_EQ(0, d.quotasDistributed);
    EXPECT_EQ(nullptr, d.reader);
    EXPECT_EQ(nullptr, d.progress2);
}

TEST_F(DecolorTest, ParametersAreClamped) {
    struct { INT32S s, t, q, k, es, et, eq, ek; } cases[] = {
        {-5, 80, 7, 3, 0, 50, 0, 2},   {150, -1, 2, 1, 100, 0, 2, 1}, {0, 0, 0, 0, 0, 0, 0, 0},
        {100, 50, 3, 2, 100, 50, 3, 2}, {50, 10, -1, -1, 50, 10, 0, 2}, {90, 0, 1, 0, 90, 0, 1, 0},
    };
    for (const auto& c : cases) {
        ZovZDecolor d;
        EXPECT_EQ(0, d.SetParam(c.s, c.t, c.q, c.k));
        EXPECT_EQ(c.es, d.strength) << c.s;
        EXPECT_EQ(c.et, d.threshold) << c.t;
        EXPECT_EQ(c.eq, d.quantisation) << c.q;
        EXPECT_EQ(c.ek, d.kernel) << c.k;
    }
}

TEST_F(DecolorTest, SetFuncAndSetFunc2KeepTheOtherProgress) {
    ZovZDecolor d;
    d.SetFunc2(TestRead, TestWrite, TestProgress2);
    d.SetFunc(TestRead, TestWrite, TestProgress);
    EXPECT_EQ(&TestProgress2, d.progress2);
    d.SetFunc2(nullptr, nullptr, nullptr);
    EXPECT_EQ(&TestProgress, d.progress);
    EXPECT_EQ(nullptr, d.reader);
}

TEST_F(DecolorTest, SetPaletteStatuses) {
    struct { INT32S index; INT8U status; INT16S expected; } cases[] = {
        {0, 0, 0},         {10, 1, 0},        {255, 2, 0},       {7, 5, 0},
        {256, 1, -10803},  {-1, 1, -10803},   {3, 3, -10804},    {3, 4, -10804},
        {3, 6, -10804},    {-1, 3, -10803},
    };
    for (const auto& c : cases) {
        ZovZDecolor d;
        ZovZPixel32 colour = {10, 20, 30, 0};
        EXPECT_EQ(c.expected, d.SetPalette(c.index, &colour, c.status)) << c.index << "/" << int(c.status);
        if (c.expected == 0) {
            EXPECT_EQ(c.status, d.palette[c.index].status);
        } else if (c.index >= 0 && c.index < 256) {
            EXPECT_EQ(ZOVZ_DECOLOR_FREE, d.palette[c.index].status);
            EXPECT_EQ(0, d.palette[c.index].red);
        }
    }
}

TEST_F(DecolorTest, PresetColourIsStoredInLevelsSpace) {
    ZovZDecolor d;
    ZovZPixel32 colour = {255, 2, 128, 0};
    d.SetPalette(4, &colour, ZOVZ_DECOLOR_PRESET);
    EXPECT_EQ(1456, d.palette[4].red);
    EXPECT_EQ(3, d.palette[4].green);
    EXPECT_EQ(4095, d.palette[4].blue);
}

TEST_F(DecolorTest, PreScanTakesTheLowestTransparentEntry) {
    ZovZPixel32 colour = {0, 0, 0, 0};
    ZovZDecolor d;
    d.PreScan();
    EXPECT_EQ(-1, d.transparentIndex);
    d.SetPalette(7, &colour, ZOVZ_DECOLOR_TRANSPARENT);
    d.SetPalette(3, &colour, ZOVZ_DECOLOR_TRANSPARENT);
    d.SetPalette(1, &colour, ZOVZ_DECOLOR_RESERVED);
    d.SetParam(90, 12, 0, 2);
    d.PreScan();
    EXPECT_EQ(3, d.transparentIndex);
    EXPECT_EQ(12, d.cells[300].threshold);
    EXPECT_EQ(-1, d.cells[300].head);
}

// Reserved and transparent entries come back exactly as given, even where the tables would
// have turned them into another colour.
TEST_F(DecolorTest, GetPaletteGivesEntriesBackAsGiven) {
    struct { INT8U status; ZovZPixel32 expected; } cases[] = {
        {ZOVZ_DECOLOR_PRESET, {200, 64, 128, 0}},
        {ZOVZ_DECOLOR_RESERVED, {200, 64, 128, 0}},
        {ZOVZ_DECOLOR_TRANSPARENT, {200, 64, 128, 0}},
        {ZOVZ_DECOLOR_FREE, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ZovZDecolor d;
        ZovZPixel32 colour = {200, 64, 128, 77};
        d.SetPalette(9, &colour, c.status);
        ZovZPixel32 out[256];
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(256, d.GetPalette(out));
        EXPECT_EQ(c.expected.red, out[9].red) << int(c.status);
        EXPECT_EQ(c.expected.green, out[9].green) << int(c.status);
        EXPECT_EQ(c.expected.blue, out[9].blue) << int(c.status);
        EXPECT_EQ(0, out[9].reserved);
        EXPECT_EQ(0, out[200].red);
        EXPECT_EQ(0, out[200].reserved);
    }
}

// --- Palette building ------------------------------------------------------------------------

TEST_F(DecolorTest, OneColourFillsOneEntry) {
    ZovZDecolor d;
    TestImage img(4, 4, {40, 150, 220, 1});
    BuildPalette(d, img);
    EXPECT_EQ(256, d.freeCount);
    EXPECT_EQ(ZOVZ_DECOLOR_ADAPTIVE, d.palette[0].status);
    for (int i = 1; i < 256; ++i)
        ASSERT_EQ(ZOVZ_DECOLOR_FREE, d.palette[i].status) << i;
    EXPECT_EQ(16, d.palette[0].weight);
    ZovZPixel32 out[256];
    d.GetPalette(out);
    EXPECT_EQ(40, out[0].red);
    EXPECT_EQ(150, out[0].green);
    EXPECT_EQ(220, out[0].blue);
}

// Built over memory that is not zero, as a heap object would be: with no weighted pixel, or with
// Scan and GetNearest run before PreScan, nothing may come from that memory.
TEST_F(DecolorTest, NoWeightedPixelLeavesThePaletteFree) {
    alignas(ZovZDecolor) static unsigned char storage[sizeof(ZovZDecolor)];
    std::memset(storage, 0xCD, sizeof storage);
    ZovZDecolor* d = new (storage) ZovZDecolor;
    EXPECT_EQ(0, d->GetNearest(100, 200, 300));
    TestImage img(3, 2, {90, 90, 90, 0});
    g_image = &img;
    d->SetFunc(TestRead, TestWrite, nullptr);
    EXPECT_EQ(0, d->Scan(3, 2));
    EXPECT_EQ(0u, d->totalWeight);
    for (int c = 0; c < 512; ++c)
        ASSERT_EQ(0, d->cells[c].quota) << c;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(ZOVZ_DECOLOR_FREE, d->palette[i].status) << i;
    EXPECT_EQ(0, d->Decolor(3, 2));
    for (INT32S index : img.indices)
        EXPECT_EQ(0, index);
    d->~ZovZDecolor();
}

TEST_F(DecolorTest, TransparentPixelsEnterNeitherHistogramNorPalette) {
    ZovZDecolor d;
    TestImage img(2, 1, {10, 10, 10, kTransparent});
    img.At(1, 0) = {200, 30, 30, 5};
    BuildPalette(d, img);
    EXPECT_EQ(ZOVZ_DECOLOR_ADAPTIVE, d.palette[0].status);
    EXPECT_EQ(ZOVZ_DECOLOR_FREE, d.palette[1].status);
    EXPECT_EQ(0u, d.cells[0].weight);
}

// The shortfall passes: a light cell left without entries gets one first; when every cell has
// one, the heaviest gets the remaining unit.
TEST_F(DecolorTest, ShortfallGoesToEmptyCellsThenTheHeaviest) {
    struct { INT32S heavyWeight, lightWeight, heavyQuota, lightQuota; } cases[] = {
        {30000, 1, 255, 1},
        {3, 1, 171, 85},
    };
    for (const auto& c : cases) {
        auto d = LinearEngine();
        TestImage img(2, 1);
        img.At(0, 0) = {0, 0, 0, c.lightWeight};
        img.At(1, 0) = {255, 255, 255, c.heavyWeight};
        BuildPalette(*d, img);
        EXPECT_EQ(c.lightQuota, d->cells[0].quota) << c.heavyWeight;
        EXPECT_EQ(c.heavyQuota, d->cells[511].quota) << c.heavyWeight;
    }
}

// A colour moves while its accumulated weight stays at or below 57344 and freezes above it.
TEST_F(DecolorTest, MergeFreezesAbove57344) {
    struct { INT32S secondWeight, red, weight; } cases[] = {
        {28672, 105, 57344},
        {28673, 100, 57345},
    };
    for (const auto& c : cases) {
        auto d = LinearEngine();
        d->SetParam(90, 50, 0, 2);
        TestImage img(2, 1);
        img.At(0, 0) = {100, 100, 100, 28672};
        img.At(1, 0) = {110, 100, 100, c.secondWeight};
        BuildPalette(*d, img);
        EXPECT_EQ(ZOVZ_DECOLOR_FREE, d->palette[1].status);
        EXPECT_EQ(c.red, d->palette[0].red) << c.secondWeight;
        EXPECT_EQ(100, d->palette[0].green) << c.secondWeight;
        EXPECT_EQ(c.weight, d->palette[0].weight) << c.secondWeight;
    }
}

// A full cell meeting a new colour: its threshold becomes the least pair distance, near pairs
// merge in chain order (an entry merged away still takes in later ones), and the last entry
// merged away takes the new colour. All four colours lie in cell 0, which has room for three.
TEST_F(DecolorTest, FullCellMergesItsNearPairs) {
    struct Want { INT32S index; INT8U status; INT32S red, weight; };
    struct Case {
        const char* name;
        INT32S reds[4];
        Want want[3];
    } cases[] = {
        // Chain C, B, A: only B-A is within 4; A is merged into B and takes D.
        {"one pair", {2, 6, 14, 28}, {{0, 3, 28, 1}, {1, 3, 4, 2}, {2, 3, 14, 1}}},
        // Chain X, Y, Z: X takes Y and moves out of Z's reach; Y, merged away, then takes Z.
        {"merged entry takes the next", {2, 6, 10, 28}, {{0, 3, 28, 1}, {1, 4, 4, 2}, {2, 3, 8, 2}}},
    };
    for (const Case& c : cases) {
        auto d = LinearEngine();
        ZovZPixel32 black = {0, 0, 0, 0};
        for (int i = 3; i < 256; ++i)
            d->SetPalette(i, &black, ZOVZ_DECOLOR_RESERVED);
        TestImage img(4, 1);
        for (INT32S x = 0; x < 4; ++x)
            img.At(x, 0) = {c.reds[x], 10, 10, 1};
        BuildPalette(*d, img);
        EXPECT_EQ(3, d->cells[0].quota) << c.name;
        EXPECT_EQ(4, d->cells[0].threshold) << c.name;
        for (const Want& w : c.want) {
            const ZovZDecolorEntry& e = d->palette[w.index];
            EXPECT_EQ(w.status, e.status) << c.name << " entry " << w.index;
            EXPECT_EQ(w.red, e.red) << c.name << " entry " << w.index;
            EXPECT_EQ(10, e.green) << c.name << " entry " << w.index;
            EXPECT_EQ(w.weight, e.weight) << c.name << " entry " << w.index;
        }
    }
}

// A preset alone in a cell with room for one entry takes a far pixel, and since the first Scan
// reset its weight, it takes that pixel's colour.
TEST_F(DecolorTest, PresetInAOneEntryCellTakesAFarPixel) {
    auto d = LinearEngine();
    ZovZPixel32 colour = {10, 10, 10, 0};
    for (int i = 1; i < 256; ++i)
        d->SetPalette(i, &colour, ZOVZ_DECOLOR_RESERVED);
    d->SetPalette(0, &colour, ZOVZ_DECOLOR_PRESET);
    TestImage img(1, 1, {20, 20, 20, 3});
    BuildPalette(*d, img);
    EXPECT_EQ(1, d->cells[0].quota);
    EXPECT_EQ(0, d->cells[0].head);
    EXPECT_EQ(20, d->palette[0].red);
    EXPECT_EQ(3, d->palette[0].weight);
    EXPECT_EQ(ZOVZ_DECOLOR_PRESET, d->palette[0].status);
}

// Sums that wrapped used to empty the palette (a 4096x4096 image of weight 256 adds up to 2^32)
// or divide a merge by a weight of zero or less.
TEST_F(DecolorTest, WeightSumsSaturate) {
    struct Big {
        static INT32S Read(INT32S, INT32S, INT32S* r, INT32S* g, INT32S* b) {
            *r = 30;
            *g = 60;
            *b = 90;
            return 256;
        }
    };
    ZovZDecolor big;
    big.SetFunc(Big::Read, TestWrite, nullptr);
    big.PreScan();
    ASSERT_EQ(0, big.ScanHist(4096, 4096));
    ASSERT_EQ(0, big.Scan(4096, 4096));
    EXPECT_EQ(ZOVZ_DECOLOR_ADAPTIVE, big.palette[0].status);
    EXPECT_EQ(INT_MAX, big.palette[0].weight);
    ZovZPixel32 out[256];
    big.GetPalette(out);
    EXPECT_EQ(30, out[0].red);
    EXPECT_EQ(90, out[0].blue);

    auto d = LinearEngine();
    d->SetParam(90, 50, 0, 2);
    TestImage img(3, 1, {100, 100, 100, 2000000000});
    img.At(1, 0).red = 104;
    img.At(2, 0).red = 96;
    BuildPalette(*d, img);
    EXPECT_EQ(INT_MAX, d->palette[0].weight);
    EXPECT_EQ(100, d->palette[0].red);
    EXPECT_EQ(ZOVZ_DECOLOR_FREE, d->palette[1].status);
}

// Channel values outside 0..255 from a reader are taken as the nearest end of the range, and a
// preset that lies beyond the current levels still lands in the last cell.
TEST_F(DecolorTest, OutOfRangeValuesAreClamped) {
    ZovZDecolor d;
    TestImage img(1, 1, {300, -5, 1000, 1});
    BuildPalette(d, img);
    ZovZPixel32 out[256];
    d.GetPalette(out);
    EXPECT_EQ(255, out[0].red);
    EXPECT_EQ(0, out[0].green);
    EXPECT_EQ(255, out[0].blue);
    EXPECT_EQ(0, d.Decolor(1, 1));
    EXPECT_EQ(0, img.Index(0, 0));

    ZovZDecolor p;
    ZovZPixel32 white = {255, 255, 255, 0};
    p.SetPalette(6, &white, ZOVZ_DECOLOR_PRESET);  // 4095 at 4096 levels
    p.SetGamma(1.0, 1.0, 1.0, 256, 256, 256);
    TestImage none(1, 1, {0, 0, 0, 0});
    BuildPalette(p, none);
    EXPECT_EQ(6, p.cells[511].head);
    EXPECT_EQ(6, p.GetNearest(255, 255, 255));

    // Mapped plainly or with diffusion, (-1, -1, -1) is black and (256, 300, 999) white, even as
    // the first pixel of the image.
    for (INT32S strength : {0, 90}) {
        ZovZDecolor q;
        q.SetParam(strength, 0, 0, 2);
        ZovZPixel32 black = {0, 0, 0, 0};
        q.SetPalette(0, &white, ZOVZ_DECOLOR_PRESET);
        q.SetPalette(1, &black, ZOVZ_DECOLOR_PRESET);
        TestImage edges(2, 1, {-1, -1, -1, 0});
        edges.At(1, 0) = {256, 300, 999, 0};
        BuildPalette(q, edges);
        ASSERT_EQ(0, q.Decolor(2, 1));
        EXPECT_EQ(1, edges.Index(0, 0)) << strength;
        EXPECT_EQ(0, edges.Index(1, 0)) << strength;
    }
}

// --- Nearest colour ----------------------------------------------------------------------------

TEST_F(DecolorTest, NearestSearchesOwnCellThenWindowThenAll) {
    struct Entry { INT32S index, r, g, b; INT8U status; };
    struct Case {
        const char* name;
        INT32S threshold;
        INT32S r, g, b;
        Entry entries[2];
        INT32S expected;
    } cases[] = {
        // (0,3,7): red reaches cells 0..2 only, so the farther entry in cell 2 wins.
        {"lower edge reaches two cells", 0, 500, 1792, 3840,
         {{1, 1500, 1536, 3584, 3}, {2, 1536, 1792, 3840, 3}}, 1},
        {"green window 2..4", 0, 500, 1792, 3840,
         {{1, 500, 2559, 3584, 3}, {2, 500, 2560, 3840, 3}}, 1},
        // (7,3,7): red covers cells 6 and 7 only.
        {"upper edge holds two cells", 0, 3700, 1792, 3840,
         {{1, 3072, 1536, 3584, 3}, {2, 3071, 1792, 3840, 3}}, 1},
        {"window beats own cell", 0, 500, 1792, 3840,
         {{1, 500, 1792, 3800, 3}, {2, 512, 1792, 3840, 3}}, 2},
        {"own cell wins a tie", 0, 500, 1792, 3840,
         {{1, 500, 1792, 3800, 3}, {2, 540, 1792, 3840, 3}}, 1},
        {"own cell within threshold ends the search", 50, 500, 1792, 3840,
         {{1, 500, 1792, 3800, 3}, {2, 512, 1792, 3840, 3}}, 1},
        {"own cell at the threshold ends the search", 40, 500, 1792, 3840,
         {{1, 500, 1792, 3800, 3}, {2, 512, 1792, 3840, 3}}, 1},
        // (0,2,7) comes before (1,3,7) in the window; its entry at the threshold ends the search.
        {"window entry within threshold ends the search", 50, 500, 1540, 3840,
         {{1, 500, 1490, 3840, 3}, {2, 520, 1540, 3840, 3}}, 1},
        {"merged entry found in a chain", 0, 500, 1792, 3840,
         {{1, 500, 1792, 3800, 4}, {2, 3000, 200, 100, 3}}, 1},
        {"full scan outside the window", 0, 500, 1792, 3840,
         {{5, 3000, 200, 100, 3}, {6, 3000, 190, 100, 3}}, 5},
        {"full scan skips merged entries", 0, 500, 1792, 3840,
         {{5, 3000, 200, 100, 4}, {6, 3000, 220, 100, 4}}, 0},
        {"channels are clamped", 0, -5, 99999, 10,
         {{3, 0, 4000, 10, 3}, {7, 0, 4095, 10, 3}}, 7},
    };
    for (const Case& c : cases) {
        ZovZDecolor d;
        d.SetParam(90, c.threshold, 0, 2);
        d.PreScan();
        for (const Entry& e : c.entries)
            Link(d, e.index, e.r, e.g, e.b, e.status);
        EXPECT_EQ(c.expected, d.GetNearest(c.r, c.g, c.b)) << c.name;
    }
}

TEST_F(DecolorTest, EmptyPaletteGivesIndexZero) {
    ZovZDecolor d;
    d.PreScan();
    EXPECT_EQ(0, d.GetNearest(0, 0, 0));
    EXPECT_EQ(0, d.GetNearest(4095, 100, 2000));
}

// --- Mapping and diffusion ---------------------------------------------------------------------

// Identity tables; entry i (0..63) is (i, 0, 0), so a plain pixel (20, 0, 0) reads back the error
// that reached it as its index. Sources map to entries far from them, leaving a known error.
class DiffusionTest : public DecolorTest {
protected:
    void SetUp() override {
        DecolorTest::SetUp();
        d = LinearEngine();
        d->SetFunc(TestRead, TestWrite, nullptr);
        d->PreScan();
        for (INT32S i = 0; i < 64; ++i)
            Link(*d, i, i, 0, 0);
        Link(*d, 100, 0, 0, 200);    // source (34, 0, 200): error (34, 0, 0)
        Link(*d, 102, 134, 0, 200);  // source (100, 0, 200): error (-34, 0, 0)
        Link(*d, 101, 60, 60, 200);  // source (62, 58, 203): error (2, -2, 3)
        Link(*d, 110, 20, 0, 2);
        Link(*d, 111, 21, 0, 2);
        d->palette[200].status = ZOVZ_DECOLOR_TRANSPARENT;
    }
    std::unique_ptr<ZovZDecolor> d;
};

TEST_F(DiffusionTest, KernelsSpreadTheirShares) {
    const TestPixel N = {20, 0, 0, 1}, Sp = {34, 0, 200, 1}, S33 = {33, 0, 200, 1}, Sm = {100, 0, 200, 1}, SD = {62, 58, 203, 1},
                    T = {20, 0, 0, kTransparent};
    struct Case {
        const char* name;
        INT32S kernel, strength, threshold, transparentIndex, width;
        TestPixel row0[3];
        INT32S expected0[3], expected1[3];
    } cases[] = {
        // e = 34: right 10, down 10, down-left 7, carried down-right 7.
        {"kernel 2", 2, 100, 0, -1, 3, {N, Sp, N}, {20, 100, 30}, {27, 30, 27}},
        {"kernel 2 negative", 2, 100, 0, -1, 3, {N, Sm, N}, {20, 102, 10}, {13, 10, 13}},
        // e = 33: right 9, down-left 6, and carried 33 - 26 = 7, not what the three shares leave.
        {"kernel 2 truncation", 2, 100, 0, -1, 3, {N, S33, N}, {20, 100, 29}, {26, 29, 27}},
        // 90 % of 34 is 30: right 8, down 8, down-left 6, carried 7.
        {"kernel 2 strength 90", 2, 90, 0, -1, 3, {N, Sp, N}, {20, 100, 28}, {26, 28, 27}},
        {"kernel 1", 1, 100, 0, -1, 3, {N, Sp, N}, {20, 100, 32}, {20, 32, 30}},
        {"kernel 0", 0, 100, 0, -1, 3, {N, Sp, N}, {20, 100, 37}, {20, 37, 20}},
        {"one pixel wide, kernel 2", 2, 100, 0, -1, 1, {Sp}, {100}, {30}},
        {"one pixel wide, kernel 1", 1, 100, 0, -1, 1, {Sp}, {100}, {32}},
        {"one pixel wide, kernel 0", 0, 100, 0, -1, 1, {Sp}, {100}, {37}},
        // (2, -2, 3) within 2 leaves (0, 0, 3); kernel 0 passes 3 - 1 = 2 down.
        {"dead zone", 0, 100, 2, -1, 1, {SD}, {101}, {110}},
        {"transparent pixel blocks the error", 2, 100, 0, 200, 3, {Sp, T, N}, {100, 200, 20}, {30, 20, 20}},
        {"transparent without index is mapped", 2, 100, 0, -1, 3, {Sp, T, N}, {100, 30, 20}, {30, 20, 20}},
    };
    for (const Case& c : cases) {
        d->SetParam(c.strength, c.threshold, 0, c.kernel);
        d->transparentIndex = c.transparentIndex;
        TestImage img(c.width, 2, N);
        for (INT32S x = 0; x < c.width; ++x)
            img.At(x, 0) = c.row0[x];
        g_image = &img;
        ASSERT_EQ(0, d->Decolor(c.width, 2)) << c.name;
        for (INT32S x = 0; x < c.width; ++x) {
            EXPECT_EQ(c.expected0[x], img.Index(x, 0)) << c.name << " row 0 x " << x;
            EXPECT_EQ(c.expected1[x], img.Index(x, 1)) << c.name << " row 1 x " << x;
        }
        EXPECT_EQ(c.width * 2, img.reads) << c.name;
    }
}

// The chosen entry's colour is taken at reduced precision: entry 28 is 24 under the 5-bit masks
// and 16 under the 4-bit one, leaving an error of 4 or 12 that kernel 0 passes on halved.
TEST_F(DiffusionTest, QuantisationMasksTheErrorColour) {
    struct { INT32S quantisation, below; } cases[] = {{0, 28}, {1, 30}, {2, 30}, {3, 34}};
    for (const auto& c : cases) {
        d->SetParam(100, 0, c.quantisation, 0);
        TestImage img(1, 2, {28, 0, 0, 1});
        g_image = &img;
        ASSERT_EQ(0, d->Decolor(1, 2));
        EXPECT_EQ(28, img.Index(0, 0)) << c.quantisation;
        EXPECT_EQ(c.below, img.Index(0, 1)) << c.quantisation;
    }
}

TEST_F(DiffusionTest, StrengthZeroMapsPlainly) {
    for (INT32S kernel : {0, 1, 2}) {
        d->SetParam(0, 0, 0, kernel);
        TestImage img(3, 2, {20, 0, 0, 1});
        img.At(1, 0) = {34, 0, 200, 1};
        g_image = &img;
        ASSERT_EQ(0, d->Decolor(3, 2));
        EXPECT_EQ(std::vector<INT32S>({20, 100, 20, 20, 20, 20}), img.indices) << kernel;
    }
}

// Mapping reads a flattened copy of the search order; it must choose exactly as GetNearest does,
// with chains and merged entries in play, at several thresholds, and with the chains emptied.
TEST_F(DecolorTest, MappingChoosesAsGetNearest) {
    TestImage img(48, 32);
    INT32U seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    // Two clusters in a few cells, so that cells fill up and merge their near pairs.
    for (TestPixel& p : img.pixels) {
        auto v = [&next](INT32S base, INT32S spread) { return base + static_cast<INT32S>(next() % spread); };
        if (next() % 2)
            p = {v(0, 70), v(0, 70), v(0, 70), v(1, 4)};
        else
            p = {v(190, 20), v(100, 20), v(30, 20), v(1, 4)};
    }
    for (INT32S threshold : {0, 6, 50}) {
        for (bool emptied : {false, true}) {
            ZovZDecolor d;
            d.SetParam(0, threshold, 0, 2);
            ZovZPixel32 black = {0, 0, 0, 0};
            for (int i = 40; i < 256; ++i)
                d.SetPalette(i, &black, ZOVZ_DECOLOR_RESERVED);
            BuildPalette(d, img);
            // Merged entries stay in their chains: chains find them, the full scan does not.
            for (int i = 0; i < 40; i += 5)
                if (d.palette[i].status == ZOVZ_DECOLOR_ADAPTIVE)
                    d.palette[i].status = ZOVZ_DECOLOR_MERGED;
            if (emptied)
                d.PreScan();
            ASSERT_EQ(0, d.Decolor(img.width, img.height));
            for (size_t i = 0; i < img.pixels.size(); ++i) {
                const TestPixel& p = img.pixels[i];
                ASSERT_EQ(d.GetNearest(d.forwardRed[p.red], d.forwardGreen[p.green], d.forwardBlue[p.blue]),
                          img.indices[i])
                    << "threshold " << threshold << (emptied ? " emptied" : "") << " pixel " << i;
            }
        }
    }
}

// Many colours crowded into one cell make long chains, which palette building and mapping search
// in their faster orders; a progress callback between rows makes them rebuild those orders. Neither
// may change a single result.
TEST_F(DecolorTest, CrowdedCellGivesTheSameResultWithOrWithoutProgress) {
    TestImage img(64, 48);
    INT32U seed = 777;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (TestPixel& p : img.pixels)  // every channel below 32: all in the first cell
        p = {static_cast<INT32S>(next() % 32), static_cast<INT32S>(next() % 32), static_cast<INT32S>(next() % 32),
             static_cast<INT32S>(1 + next() % 3)};
    std::vector<INT32S> firstIndices;
    std::vector<ZovZPixel32> firstPalette;
    for (bool progress : {false, true}) {
        SCOPED_TRACE(progress);
        ZovZDecolor d;
        d.SetGamma(1.0, 1.0, 1.0, 256, 256, 256);
        d.SetParam(0, 0, 0, 2);  // plain mapping, so that every pixel takes its nearest entry
        g_image = &img;
        d.SetFunc(TestRead, TestWrite, progress ? TestProgress : nullptr);
        ASSERT_EQ(0, d.PreScan());
        ASSERT_EQ(0, d.ScanHist(img.width, img.height));
        ASSERT_EQ(0, d.Scan(img.width, img.height));
        ASSERT_EQ(0, d.Decolor(img.width, img.height));
        std::vector<ZovZPixel32> palette(256);
        d.GetPalette(palette.data());
        INT32S adaptive = 0;
        for (const ZovZDecolorEntry& e : d.palette) adaptive += (e.status == ZOVZ_DECOLOR_ADAPTIVE);
        EXPECT_GT(adaptive, 100);  // the cell really is crowded
        for (size_t i = 0; i < img.pixels.size(); ++i) {
            const TestPixel& p = img.pixels[i];
            ASSERT_EQ(d.GetNearest(d.forwardRed[p.red], d.forwardGreen[p.green], d.forwardBlue[p.blue]),
                      img.indices[i]) << "pixel " << i;
        }
        if (!progress) {
            firstIndices = img.indices;
            firstPalette = palette;
            EXPECT_TRUE(g_progress.empty());
        } else {
            EXPECT_FALSE(g_progress.empty());
            EXPECT_EQ(firstIndices, img.indices);
            ASSERT_EQ(firstPalette.size(), palette.size());
            EXPECT_EQ(0, memcmp(firstPalette.data(), palette.data(), palette.size() * sizeof(ZovZPixel32)));
        }
    }
}

// --- Whole runs -------------------------------------------------------------------------------

// 128 colours, two to a cell in 64 cells, two pixels each: every cell gets room for its colours,
// so the image comes back exactly, with or without diffusion.
TEST_F(DecolorTest, SmallImageComesBackExact) {
    for (INT32S strength : {0, 90}) {
        ZovZDecolor d;
        d.SetParam(strength, 0, 0, 2);
        INT32S values[8][2];
        for (int axis = 0; axis < 8; ++axis) {
            int found = 0;
            for (int v = 0; v < 256 && found < 2; ++v)
                if (d.forwardRed[v] * 8 / 4096 == axis)
                    values[axis][found++] = v;
            ASSERT_EQ(2, found);
        }
        const int axes[4] = {0, 2, 5, 7};
        TestImage img(16, 16);
        int n = 0;
        for (int i : axes)
            for (int j : axes)
                for (int k : axes)
                    for (int which = 0; which < 2; ++which)
                        for (int copy = 0; copy < 2; ++copy, ++n)
                            img.pixels[n] = {values[i][which], values[j][1 - which], values[k][which], 1};
        BuildPalette(d, img);
        ASSERT_EQ(0, d.Decolor(16, 16));
        ZovZPixel32 out[256];
        d.GetPalette(out);
        int adaptive = 0;
        for (const ZovZDecolorEntry& e : d.palette)
            adaptive += e.status == ZOVZ_DECOLOR_ADAPTIVE;
        EXPECT_EQ(128, adaptive) << strength;
        for (size_t p = 0; p < img.pixels.size(); ++p) {
            const ZovZPixel32& c = out[img.indices[p]];
            ASSERT_EQ(img.pixels[p].red, c.red) << "strength " << strength << " pixel " << p;
            ASSERT_EQ(img.pixels[p].green, c.green) << "strength " << strength << " pixel " << p;
            ASSERT_EQ(img.pixels[p].blue, c.blue) << "strength " << strength << " pixel " << p;
        }
    }
}

// --- Failures, progress and aborts ------------------------------------------------------------

enum Op { kScanHist, kScan, kPlain, kDiffuse };
const char* const kOpNames[] = {"ScanHist", "Scan", "Decolor plain", "Decolor diffusion"};

INT16S RunOp(ZovZDecolor& d, Op op, INT32S width, INT32S height) {
    switch (op) {
    case kScanHist:
        return d.ScanHist(width, height);
    case kScan:
        return d.Scan(width, height);
    case kPlain:
        d.SetParam(0, 0, 0, 2);
        return d.Decolor(width, height);
    default:
        d.SetParam(90, 0, 0, 2);
        return d.Decolor(width, height);
    }
}

TEST_F(DecolorTest, FailuresStopAtOnce) {
    struct Case {
        Op op;
        bool reader, writer;
        INT32S badReadAt, failWriteAt;
        INT16S status;
        int reads, writes;
    } cases[] = {
        {kScanHist, false, true, -1, -1, -10801, 0, 0},
        {kScan, false, true, -1, -1, -10801, 0, 0},
        {kPlain, true, false, -1, -1, -10801, 0, 0},
        {kDiffuse, false, true, -1, -1, -10801, 0, 0},
        {kScanHist, true, true, 4, -1, -10802, 5, 0},
        {kScan, true, true, 4, -1, -10802, 5, 0},
        {kPlain, true, true, 4, -1, -10802, 5, 4},
        {kDiffuse, true, true, 4, -1, -10802, 5, 3},
        {kPlain, true, true, -1, 0, -10805, 1, 1},
        // With diffusion a row is read whole before its first write.
        {kDiffuse, true, true, -1, 0, -10805, 3, 1},
    };
    for (const Case& c : cases) {
        ZovZDecolor d;
        TestImage img(3, 3, {50, 50, 50, 1});
        if (c.badReadAt >= 0)
            img.pixels[c.badReadAt].weight = -1;
        img.failWriteAt = c.failWriteAt;
        g_image = &img;
        d.SetFunc(c.reader ? TestRead : nullptr, c.writer ? TestWrite : nullptr, nullptr);
        d.PreScan();
        EXPECT_EQ(c.status, RunOp(d, c.op, 3, 3)) << kOpNames[c.op];
        EXPECT_EQ(c.reads, img.reads) << kOpNames[c.op];
        EXPECT_EQ(c.writes, img.writes) << kOpNames[c.op];
    }
}

TEST_F(DecolorTest, AbortBeforeAnyPixelIsRead) {
    for (Op op : {kScanHist, kScan, kPlain, kDiffuse}) {
        ZovZDecolor d;
        TestImage img(4, 4);
        g_image = &img;
        g_abortValue = -1;
        d.SetFunc2(TestRead, TestWrite, TestProgress2);
        d.PreScan();
        EXPECT_EQ(-1, RunOp(d, op, 4, 4)) << kOpNames[op];
        EXPECT_EQ(0, img.reads) << kOpNames[op];
        EXPECT_EQ(0, img.writes) << kOpNames[op];
    }
}

// A stop value below the 16-bit range must still be a failure, not wrap to success.
TEST_F(DecolorTest, AbortValueStaysNegative) {
    struct { INT32S value; INT16S status; } cases[] = {
        {-1, -1}, {-10802, -10802}, {-32768, -32768}, {-32769, -32768}, {-65536, -32768}, {INT_MIN, -32768},
    };
    for (const auto& c : cases) {
        ZovZDecolor d;
        TestImage img(2, 2);
        g_image = &img;
        g_abortValue = c.value;
        d.SetFunc2(TestRead, TestWrite, TestProgress2);
        EXPECT_EQ(c.status, d.ScanHist(2, 2)) << c.value;
    }
}

TEST_F(DecolorTest, AbortAfterARowKeepsWhatWasDone) {
    struct Stop {
        static INT32S AfterFirstRow(INT32S phase, INT32S percent) {
            g_progress.emplace_back(phase, percent);
            return g_progress.size() >= 2 ? -7 : 0;
        }
    };
    ZovZDecolor d;
    TestImage img(3, 3, {50, 50, 50, 2});
    g_image = &img;
    d.SetFunc2(TestRead, TestWrite, Stop::AfterFirstRow);
    d.PreScan();
    EXPECT_EQ(-7, d.ScanHist(3, 3));
    EXPECT_EQ(3, img.reads);
    INT32U sum = 0;
    for (const ZovZDecolorCell& c : d.cells)
        sum += c.weight;
    EXPECT_EQ(6u, sum);
}

TEST_F(DecolorTest, ProgressReportsRowsAndOnlyThePlainCallback) {
    ZovZDecolor d;
    TestImage img(2, 3);
    g_image = &img;
    g_abortValue = -1;  // would stop everything if it were called
    d.SetFunc2(TestRead, TestWrite, TestProgress2);
    d.SetFunc(TestRead, TestWrite, TestProgress);
    ASSERT_EQ(0, d.ScanHist(2, 3));
    std::vector<std::pair<INT32S, INT32S>> expected = {{0, 0}, {0, 0}, {0, 33}, {0, 66}, {0, 100}};
    EXPECT_EQ(expected, g_progress);

    g_progress.clear();
    ASSERT_EQ(0, d.Decolor(2, 0));
    expected = {{2, 0}, {2, 100}};
    EXPECT_EQ(expected, g_progress);
}

// A width of 0 or below visits no pixel; with diffusion it must not try to size a row buffer.
TEST_F(DecolorTest, NegativeWidthVisitsNoPixel) {
    for (Op op : {kScanHist, kScan, kPlain, kDiffuse}) {
        ZovZDecolor d;
        TestImage img(1, 1);
        g_image = &img;
        d.SetFunc(TestRead, TestWrite, TestProgress);
        g_progress.clear();
        EXPECT_EQ(0, RunOp(d, op, -5, 2)) << kOpNames[op];
        EXPECT_EQ(0, img.reads) << kOpNames[op];
        EXPECT_EQ(4u, g_progress.size()) << kOpNames[op];
    }
}

}  // namespace
