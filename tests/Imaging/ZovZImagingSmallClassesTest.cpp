#include <gtest/gtest.h>
#include "ZovZImagingGlobals.h"
#include "../ZovZ/ChildProbe.h"

namespace {
TEST(SmallClassesTest, SplineClearFreesTheArraysOnly) {
    ZovZSpline s;
    EXPECT_EQ(s.count, 0);
    for (double* a : s.arrays)
        EXPECT_EQ(a, nullptr);
    EXPECT_EQ(s.firstPair[0], 0);
    EXPECT_EQ(s.thirdPair[1], 0);
    s.arrays[0] = new double[4];
    s.arrays[8] = new double[2];
    s.count = 4;
    s.firstPair[1] = 7;
    s.Clear();
    EXPECT_EQ(s.arrays[0], nullptr);
    EXPECT_EQ(s.arrays[8], nullptr);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.firstPair[1], 7);
    s.arrays[3] = new double[1];  // freed by the destructor
}

TEST(SmallClassesTest, PolyLineDefaultsAndItemStorage) {
    ZovZCnvPolyLine p;
    EXPECT_EQ(p.itemCount, 0u);
    EXPECT_EQ(p.items, nullptr);
    EXPECT_EQ(p.firstValue, -1);
    EXPECT_EQ(p.secondValue, 0);
    EXPECT_EQ(p.firstKey.GetValue(), 0u);
    EXPECT_EQ(p.secondKey.GetValue(), 0u);
    EXPECT_TRUE(p.IsAutoDelete());
    p.items = p.inlineItems;  // inline storage is not freed
    ZovZCnvPolyLine* heap = new ZovZCnvPolyLine;
    heap->items = new INT8U[1000];
    heap->itemCount = 1000;
    delete heap;
}

TEST(SmallClassesTest, SpectreSamples) {
    ZovZColorSpectreLight light;
    EXPECT_EQ(light.start, 375.0);
    EXPECT_EQ(light.end, 385.0);
    EXPECT_EQ(light.step, 5.0);
    ASSERT_EQ(light.sampleCount, 3);
    ASSERT_NE(light.samples, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(light.samples[i], 0.0);
    EXPECT_TRUE(light.name.IsEmpty());
    EXPECT_EQ(light.name.codePage, ZovZStringDefaultCodePage);

    EXPECT_EQ(light.SetSampleCount(-4), 0);
    EXPECT_EQ(light.sampleCount, 0);
    EXPECT_EQ(light.samples, nullptr);
    EXPECT_EQ(light.SetSampleCount(5), 0);
    EXPECT_EQ(light.sampleCount, 5);
    EXPECT_EQ(light.samples[4], 0.0);
    light.FreeSamples();
    EXPECT_EQ(light.sampleCount, 0);
    EXPECT_EQ(light.samples, nullptr);
}

TEST(SmallClassesTest, LookUpTablesAndTheirHolder) {
    ZovZLookUpTable t;
    t.data = new INT8U[16];
    t.size = 16;
    t.entries = 4;
    t.Free();
    EXPECT_EQ(t.data, nullptr);
    EXPECT_EQ(t.size, 0);
    EXPECT_EQ(t.entries, 0);

    ZovZLookUpTableHolder holder;
    holder.Free();  // nothing held
    holder.block = new ZovZLookUpTableBlock;
    holder.block->single.data = new INT8U[4];
    holder.block->groupOfFour[3].data = new INT8U[4];
    holder.Free();
    EXPECT_EQ(holder.block, nullptr);
}

TEST(SmallClassesTest, AreaStartsWithoutBuffers) {
    ZovZAreaBase area;
    EXPECT_EQ(area.zoom.firstBuffer, nullptr);
    EXPECT_EQ(area.zoom.secondBuffer, nullptr);
    EXPECT_EQ(area.zoom.value, 0);
    EXPECT_FALSE(area.zoom.ready);
    area.zoom.firstBuffer = new INT8U[8];  // freed with the area
}

TEST(ImagingGlobalsTest, BuiltWithTheirDefaults) {
    EXPECT_EQ(g_zovzCnvPolyLineCache.maxCount, 0x7FFFFFFF);
    EXPECT_EQ(g_zovzCnvPolyLineCache.GetCount(), 0);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(g_zovzZeroMatrix[r][c], 0.0);
            EXPECT_EQ(g_zovzIdentityMatrix[r][c], r == c ? 1.0 : 0.0);
        }
    }
    EXPECT_EQ(g_zovzCnvPolyLine1.firstValue, -1);
    EXPECT_EQ(g_zovzCnvPolyLine2.items, nullptr);
    EXPECT_EQ(g_zovzVectorBuffer.data, nullptr);
    EXPECT_EQ(g_zovzVectorBuffer.count, 0u);
    EXPECT_EQ(g_zovzColorSpectreLight.sampleCount, 3);
    EXPECT_EQ(g_zovzLookUpTables.block, nullptr);
    EXPECT_EQ(g_zovzAreaBase.zoom.firstBuffer, nullptr);
    EXPECT_EQ(g_zovzProfileList.GetCount(), 0);
}

// Seen from a child program: the objects are built one after another in the library's order and
// destroyed in the reverse order. The lookup-table holder is built as zeros, which its static
// storage already held, so it shows as "-": still in its own place between the others.
TEST(ImagingGlobalsTest, BuiltInOrderAndDestroyedInReverse) {
    ZovZDebugTestFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const ChildRun run = RunProbe(IMAGING_PROBE_DIR, L"ZovZImagingGlobalsProbe", L"", folder.path);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(0u, run.exitCode) << run.out;
    std::map<std::string, std::string> f = Fields(run.out);
    EXPECT_EQ("0", f["order.overflow"]);
    EXPECT_EQ("cache polyLine1 polyLine2 vectorBuffer openFileCounter colorSpectre - areaBase profileList rectPool",
              f["order.built"]);
    EXPECT_EQ("rectPool profileList areaBase - colorSpectre openFileCounter vectorBuffer polyLine2 polyLine1 cache",
              f["order.destroyed"]);
    // Each destruction changes its own object; the area's buffers and values are already empty.
    EXPECT_EQ("rectPool profileList - - colorSpectre openFileCounter vectorBuffer polyLine2 polyLine1 cache",
              f["order.touched"]);
}
}  // namespace
