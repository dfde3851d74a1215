#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include "ZovZBuffer.h"
#include "ZovZDebug.h"
#include "ZovZInterlockedCounter.h"

namespace {

INT64S BufferBytes() { return g_zovzBufferMemCounter.value; }
INT64S BufferItems() { return g_zovzBufferMemCounter.count; }

bool AlignedTo(const void* p, uintptr_t a) { return reinterpret_cast<uintptr_t>(p) % a == 0; }

// Records how many instances are alive, to see that arrays of objects are built and destroyed.
struct Tracked {
    static int live;
    Tracked() { ++live; }
    ~Tracked() { --live; }
    Tracked& operator=(const Tracked&) = default;
    int value = 7;
};
int Tracked::live = 0;

// An element so large that a 32-bit byte count of 0x7FFF0001 of them would wrap to 64 KB.
struct Huge {
    unsigned char bytes[65536];
};

}  // namespace

// Where each named size lands: inline storage (nothing accounted) or one counted heap block.
TEST(ZovZBuffer, InlineOrHeapAtEachNamedBoundary) {
    struct Case {
        const char* name;
        INT32U count;
        bool inlineExpected;
        INT64S heapBytes;
    };
    const Case cases[] = {
        {"INT8U 100", 100, true, 0},  {"INT8U 128", 128, true, 0},   {"INT8U 129", 129, false, 129},
        {"INT8U 200", 200, false, 200}, {"INT16U 64", 64, true, 0}, {"INT16U 65", 65, false, 130},
        {"W520 260", 260, true, 0},   {"W520 261", 261, false, 522}, {"VEC2 16", 16, true, 0},
        {"VEC2 17", 17, false, 136},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const INT64S before = BufferBytes();
        const INT64S itemsBefore = BufferItems();
        auto check = [&](auto& buf, const void* inlineStore) {
            ASSERT_NE(nullptr, buf.data);
            EXPECT_EQ(c.count, buf.count);
            EXPECT_EQ(c.inlineExpected, buf.data == inlineStore);
            EXPECT_EQ(c.inlineExpected ? nullptr : buf.data, buf.heapBlock);
            EXPECT_EQ(c.inlineExpected ? 0u : 16u, buf.alignment);
            EXPECT_EQ(before + c.heapBytes, BufferBytes());
            EXPECT_EQ(itemsBefore + (c.inlineExpected ? 0 : 1), BufferItems());
            if (!c.inlineExpected) {
                EXPECT_TRUE(AlignedTo(buf.data, 16));
            }
        };
        if (std::strncmp(c.name, "INT8U", 5) == 0) {
            ZovZBufferINT8U buf(c.count, true);
            check(buf, buf.inlineStorage);
        } else if (std::strncmp(c.name, "INT16U", 6) == 0) {
            ZovZBufferINT16U buf(c.count, true);
            check(buf, buf.inlineStorage);
        } else if (std::strncmp(c.name, "W520", 4) == 0) {
            ZovZBufferAligned<unsigned short, 520> buf;
            buf.New(c.count, true);
            check(buf, buf.inlineStorage);
        } else {
            ZovZBufferZOVZVECTOR2 buf(c.count, true);
            check(buf, buf.inlineStorage);
        }
        // Destruction gives back exactly what was accounted: a block freed with the wrong
        // allocator, or freed twice, would not leave the counter where it started.
        EXPECT_EQ(before, BufferBytes());
        EXPECT_EQ(itemsBefore, BufferItems());
    }
}

TEST(ZovZBuffer, AlignmentIsChosenOnceAndSticks) {
    const INT64S before = BufferBytes();
    {
        ZovZBufferINT8U buf(200, true);
        EXPECT_EQ(16u, buf.alignment);
        // Small arrays no longer go inline once an alignment above 1 was chosen.
        ASSERT_NE(nullptr, buf.New(10, true));
        EXPECT_EQ(buf.heapBlock, buf.data);
        EXPECT_FALSE(buf.IsInline());
        EXPECT_EQ(before + 10, BufferBytes());
        // Nor does a large array switch to 256.
        ASSERT_NE(nullptr, buf.New(8192, true));
        EXPECT_EQ(16u, buf.alignment);
        EXPECT_EQ(before + 8192, BufferBytes());
    }
    {
        ZovZBufferINT8U big(4096, true);
        EXPECT_EQ(256u, big.alignment);
        EXPECT_TRUE(AlignedTo(big.data, 256));
        ZovZBufferINT16U wide(2048, true);
        EXPECT_EQ(256u, wide.alignment);
        EXPECT_TRUE(AlignedTo(wide.data, 256));
        ZovZBufferINT8U under(4095, true);
        EXPECT_EQ(16u, under.alignment);
    }
    EXPECT_EQ(before, BufferBytes());
}

TEST(ZovZBuffer, EmptyRequestsLeaveTheBufferEmpty) {
    const INT64S before = BufferBytes();
    ZovZBuffer<char> plain;
    ZovZBufferINT8U aligned;
    for (INT32U n : {0u, static_cast<INT32U>(-5), 0x80000000u}) {
        SCOPED_TRACE(n);
        plain.New(16, true);
        EXPECT_EQ(nullptr, plain.New(n, false));
        EXPECT_EQ(nullptr, plain.data);
        EXPECT_EQ(0u, plain.count);
        EXPECT_FALSE(plain.owns);
        aligned.New(300, true);
        EXPECT_EQ(nullptr, aligned.New(n, false));
        EXPECT_EQ(nullptr, aligned.data);
        EXPECT_EQ(nullptr, aligned.heapBlock);
        EXPECT_FALSE(aligned.owns);
        EXPECT_EQ(before, BufferBytes());
        plain.owns = aligned.owns = true;
    }
    EXPECT_EQ(-1, plain.DeleteFunc());
    EXPECT_EQ(-1, aligned.DeleteFunc());
}

// A count times an element size that does not fit in 32 bits must fail as the huge request that it
// is, not succeed as the small block that a wrapped byte count would ask for.
TEST(ZovZBuffer, ByteCountsDoNotWrap) {
    const INT32U count = 0x7FFF0001u;  // x 65536 = 0x7FFF00010000: wraps to 0x10000 in 32 bits
    EXPECT_EQ(0x7FFF00010000ull, ZovZBuffer<Huge>::ElementBytes(count));
    const INT64S before = BufferBytes();
    const INT64S maxBefore = g_zovzBufferMemCounter.maxValue;
    ZovZBuffer<Huge> plain;
    EXPECT_EQ(nullptr, plain.New(count, true));
    EXPECT_EQ(0u, plain.count);
    ZovZBufferAligned<Huge, 128> aligned;
    EXPECT_EQ(nullptr, aligned.New(count, true));
    EXPECT_EQ(nullptr, aligned.heapBlock);
    EXPECT_EQ(0u, aligned.count);
    EXPECT_EQ(256u, aligned.alignment);
    // The attempt was accounted with its full size and taken back.
    EXPECT_EQ(before, BufferBytes());
    EXPECT_GE(g_zovzBufferMemCounter.maxValue, std::max<INT64S>(maxBefore, 0x7FFF00010000ll));
}

TEST(ZovZBuffer, DetachHandsAwayPlainArraysButNotAlignedBlocks) {
    const INT64S before = BufferBytes();
    char* taken = nullptr;
    {
        ZovZBuffer<char> buf;
        ASSERT_NE(nullptr, buf.New(10, true));
        EXPECT_EQ(before + 10, BufferBytes());
        taken = buf.Detach();
        EXPECT_EQ(buf.data, taken);
        EXPECT_EQ(10u, buf.count);
        EXPECT_FALSE(buf.owns);
        EXPECT_EQ(before, BufferBytes());
        EXPECT_EQ(nullptr, buf.Detach());
        EXPECT_EQ(before, BufferBytes());
    }
    delete[] taken;  // the caller frees a detached array with the allocator New used

    {
        ZovZBufferINT8U small(100, true);
        EXPECT_EQ(small.InlineData(), small.Detach());
        EXPECT_FALSE(small.owns);

        ZovZBufferINT8U large(200, true);
        EXPECT_EQ(before + 200, BufferBytes());
        EXPECT_EQ(nullptr, large.Detach());
        EXPECT_TRUE(large.owns);
    }
    EXPECT_EQ(before, BufferBytes());
}

TEST(ZovZBuffer, ArraysOfObjectsAreBuiltAndDestroyed) {
    const INT64S before = BufferBytes();
    {
        ZovZBuffer<Tracked> buf;
        ASSERT_NE(nullptr, buf.New(5, true));
        EXPECT_EQ(5, Tracked::live);
        EXPECT_EQ(7, buf.data[4].value);
        EXPECT_EQ(before + static_cast<INT64S>(5 * sizeof(Tracked)), BufferBytes());
        EXPECT_EQ(0, buf.DeleteFunc());
        EXPECT_EQ(0, Tracked::live);
        buf.New(3, true);
        EXPECT_EQ(3, Tracked::live);
    }
    EXPECT_EQ(0, Tracked::live);
    EXPECT_EQ(before, BufferBytes());
}

TEST(ZovZBuffer, LinkedVariableFollowsTheStorage) {
    ZovZBuffer<char> source;
    source.New(4, true);
    std::memcpy(source.data, "abc", 4);
    char* linked = reinterpret_cast<char*>(1);
    ZovZBuffer<char> target;
    target.link = &linked;
    target = source;
    EXPECT_EQ(target.data, linked);
    target.DeleteFunc();
    EXPECT_EQ(nullptr, linked);
}

TEST(ZovZBuffer, CopyAssignmentCopiesTheElementsInUse) {
    const INT64S before = BufferBytes();
    {
        ZovZBuffer<char> source;
        source.New(10, true);
        std::memcpy(source.data, "0123456789", 10);
        ZovZBuffer<char> target;
        target = source;
        ASSERT_EQ(10u, target.count);
        EXPECT_NE(source.data, target.data);
        EXPECT_EQ(0, std::memcmp(target.data, "0123456789", 10));
        EXPECT_TRUE(target.owns);

        source.used = 4;  // only the first elements hold data
        target = source;
        EXPECT_EQ(4u, target.count);
        EXPECT_EQ(-1, target.used);
        source.used = 11;  // beyond the count: the whole array
        target = source;
        EXPECT_EQ(10u, target.count);

        target = target;
        EXPECT_EQ(10u, target.count);
        EXPECT_EQ(before + 20, BufferBytes());

        // Aligned buffers also take the source's alignment for later allocations.
        ZovZBufferINT8U alignedSource(300, true);
        std::memset(alignedSource.data, 0x5A, 300);
        ZovZBufferINT8U alignedTarget;
        alignedTarget.alignment = 1;
        alignedTarget = alignedSource;
        EXPECT_NE(alignedSource.data, alignedTarget.data);
        EXPECT_EQ(alignedTarget.heapBlock, alignedTarget.data);
        EXPECT_EQ(0x5A, alignedTarget.data[299]);
        EXPECT_EQ(16u, alignedTarget.alignment);
    }
    EXPECT_EQ(before, BufferBytes());
}

// Copying into a buffer whose array was detached makes a new array that this buffer allocated;
// it must own and free it, or the block leaks (and stays in the counter) for ever.
TEST(ZovZBuffer, CopyIntoDetachedBufferOwnsTheNewArray) {
    const INT64S before = BufferBytes();
    char* detached = nullptr;
    {
        ZovZBuffer<char> source;
        source.New(8, true);
        std::memcpy(source.data, "copy me", 8);

        ZovZBuffer<char> target;
        target.New(3, true);
        detached = target.Detach();
        ASSERT_NE(nullptr, detached);

        target = source;
        EXPECT_TRUE(target.owns);
        EXPECT_NE(detached, target.data);
        EXPECT_STREQ("copy me", target.data);
        EXPECT_EQ(before + 16, BufferBytes());

        ZovZBufferINT8U alignedSource(300, true);
        ZovZBufferINT8U alignedTarget(50, true);
        alignedTarget.Detach();  // inline storage handed out: not owned any more
        alignedTarget = alignedSource;
        EXPECT_TRUE(alignedTarget.owns);
        EXPECT_EQ(alignedTarget.heapBlock, alignedTarget.data);
    }
    EXPECT_EQ(before, BufferBytes());
    delete[] detached;
}

// The aligned form frees only what it allocated: storage it did not allocate is reported (a silent
// assertion) and left alone instead of being given to the wrong allocator.
TEST(ZovZBuffer, ForeignStorageIsReportedNotFreed) {
    const INT64S before = BufferBytes();
    const INT32U asserts = ZovZDebug::GetAssertSequence();
    unsigned char foreign[16] = {};
    {
        ZovZBufferINT8U buf;
        buf.data = foreign;
        buf.count = 16;
        EXPECT_EQ(0, buf.DeleteFunc());
        EXPECT_EQ(nullptr, buf.data);
        EXPECT_EQ(asserts + 1, ZovZDebug::GetAssertSequence());
        buf.data = foreign;
        buf.count = 16;
    }  // destruction reports once more and frees nothing
    EXPECT_EQ(asserts + 2, ZovZDebug::GetAssertSequence());
    EXPECT_EQ(before, BufferBytes());
}

// A buffer that does not own its storage never frees it: after Detach the array is the caller's
// (DeleteFunc lets it go without destroying its elements or taking its bytes back a second time),
// and an aligned block that the buffer was told not to own outlives the buffer. Storage that is
// owned but foreign is still reported (above), so a buffer frees only what it allocated and owns.
TEST(ZovZBuffer, StorageThatIsNotOwnedIsNeverFreed) {
    const INT64S before = BufferBytes();
    const INT64S itemsBefore = BufferItems();
    const INT32U asserts = ZovZDebug::GetAssertSequence();

    Tracked* taken = nullptr;
    {
        ZovZBuffer<Tracked> buf;
        ASSERT_NE(nullptr, buf.New(5, true));
        taken = buf.Detach();
        ASSERT_NE(nullptr, taken);
        EXPECT_EQ(before, BufferBytes());
        EXPECT_EQ(0, buf.DeleteFunc());
        EXPECT_EQ(nullptr, buf.data);
        EXPECT_EQ(0u, buf.count);
        EXPECT_EQ(5, Tracked::live);  // the caller's elements are still alive
        EXPECT_EQ(before, BufferBytes());
        EXPECT_EQ(itemsBefore, BufferItems());
        EXPECT_EQ(-1, buf.DeleteFunc());
    }
    EXPECT_EQ(5, Tracked::live);
    if (Tracked::live == 5)  // never a second delete when the buffer did free it
        delete[] taken;
    EXPECT_EQ(0, Tracked::live);

    {
        ZovZBufferINT8U small(100, true);
        ASSERT_EQ(small.InlineData(), small.Detach());
        EXPECT_EQ(0, small.DeleteFunc());
        EXPECT_EQ(nullptr, small.data);
    }

    // Frees, as its owner would, an aligned block that a buffer left alone -- only when the counter
    // shows that it was left alone, so that a failure here never frees a block twice.
    auto freeByHand = [&](unsigned char* block, INT64S bytes) {
        if (block != nullptr && BufferBytes() == before + bytes) {
            ZovZAlignedFree(block);
            g_zovzBufferMemCounter.Sub(bytes);
        }
    };
    unsigned char* block = nullptr;
    {
        ZovZBufferINT8U buf;
        ASSERT_NE(nullptr, buf.New(200, false));
        block = buf.heapBlock;
        EXPECT_EQ(before + 200, BufferBytes());
        EXPECT_EQ(0, buf.DeleteFunc());  // let go, not freed
        EXPECT_EQ(nullptr, buf.data);
        EXPECT_EQ(nullptr, buf.heapBlock);
        EXPECT_EQ(before + 200, BufferBytes());
    }
    freeByHand(block, 200);
    {
        ZovZBufferINT8U buf;
        ASSERT_NE(nullptr, buf.New(200, false));
        block = buf.heapBlock;
        unsigned char* renewed = buf.New(300, false);  // renewing does not free it either
        EXPECT_EQ(before + 500, BufferBytes());
        if (BufferBytes() == before + 500) {
            ZovZAlignedFree(renewed);
            g_zovzBufferMemCounter.Sub(300);
        }
        buf.data = nullptr;
        buf.heapBlock = nullptr;
    }
    freeByHand(block, 200);
    {
        ZovZBufferINT8U buf;
        ASSERT_NE(nullptr, buf.New(200, false));
        block = buf.heapBlock;
    }
    EXPECT_EQ(before + 200, BufferBytes());  // the buffer's destruction freed nothing
    freeByHand(block, 200);

    EXPECT_EQ(before, BufferBytes());
    EXPECT_EQ(itemsBefore, BufferItems());
    EXPECT_EQ(asserts, ZovZDebug::GetAssertSequence());  // nothing was taken for foreign storage
}
