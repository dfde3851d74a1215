#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "ZovZDebug.h"
#include "ZovZInterlockedCounter.h"
#include "ZovZStringEx2.h"

namespace {
ZovZStringEx2Element* ElementOf(ZovZStringEx2& s) { return static_cast<ZovZStringEx2Element*>(s.current.contents); }
}  // namespace

TEST(ZovZStringEx2, NewTextIsEmptyWithOneGrowthUnit) {
    ZovZStringEx2 s;
    ZovZStringEx2Element* e = ElementOf(s);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(0u, e->length);
    EXPECT_EQ(64u, e->text.count);
    EXPECT_TRUE(e->text.IsInline());
    EXPECT_EQ(1, e->refCount);
    EXPECT_EQ(nullptr, s.second.contents);
    EXPECT_STREQ("", s.GetText());
}

// The buffer grows in whole units of 64 bytes and always keeps room for the terminator.
TEST(ZovZStringEx2, GrowsInUnitsOf64) {
    struct Step {
        bool set;  // SetText, else Append
        size_t chars;
        INT32U expectedBytes;
        INT32U expectedLength;
    };
    const Step steps[] = {
        {false, 63, 64, 63}, {false, 1, 128, 64}, {false, 64, 192, 128}, {true, 200, 256, 200},
        {true, 10, 256, 10},  // shrinking keeps the storage
        {false, 246, 320, 256},
    };
    ZovZStringEx2 s;
    std::string expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.chars);
        const std::string piece(step.chars, static_cast<char>('a' + (step.chars % 26)));
        if (step.set) {
            EXPECT_EQ(0, s.SetText(piece.c_str()));
            expected = piece;
        } else {
            EXPECT_EQ(0, s.Append(piece.c_str()));
            expected += piece;
        }
        ZovZStringEx2Element* e = ElementOf(s);
        EXPECT_EQ(step.expectedBytes, e->text.count);
        EXPECT_EQ(step.expectedLength, e->length);
        EXPECT_EQ(expected, e->text.data);
    }
}

TEST(ZovZStringEx2, SnapshotsKeepHandedOutTextAlive) {
    ZovZStringEx2 s;
    s.SetText("first");
    const char* p1 = s.GetText();
    ZovZObjContents* shown = s.lastSnapshot.contents;
    // A second read without a change returns the same pointer and moves no snapshot.
    EXPECT_EQ(p1, s.GetText());
    EXPECT_EQ(shown, s.lastSnapshot.contents);
    EXPECT_EQ(nullptr, s.earlierSnapshot.contents);

    s.Append(" second");  // the element is shared with the snapshot: written into a copy
    EXPECT_STREQ("first", p1);
    const char* p2 = s.GetText();
    EXPECT_NE(p1, p2);
    EXPECT_STREQ("first second", p2);
    EXPECT_EQ(shown, s.earlierSnapshot.contents);

    s.SetText("third");
    const char* p3 = s.GetText();
    EXPECT_STREQ("third", p3);
    EXPECT_STREQ("first second", p2);  // still held by the earlier snapshot
}

TEST(ZovZStringEx2, CopiesShareTheTextUntilOneWrites) {
    ZovZStringEx2 a;
    a.SetText("shared");
    ZovZStringEx2 b(a);
    EXPECT_EQ(a.current.contents, b.current.contents);
    EXPECT_EQ(2, ElementOf(a)->refCount);
    b.Append("!");
    EXPECT_NE(a.current.contents, b.current.contents);
    EXPECT_STREQ("shared", a.GetText());
    EXPECT_STREQ("shared!", b.GetText());
    // The copy made on write keeps the growth unit and the buffer size.
    EXPECT_EQ(64u, ElementOf(b)->text.count);

    ZovZStringEx2 c;
    c = a;
    c.SetText("other");
    EXPECT_STREQ("shared", a.GetText());
    EXPECT_STREQ("other", c.GetText());
}

// Elements are accounted in the object-memory counter while a container holds them, and their
// heap storage in the buffer-memory counter; both come back when the strings go.
TEST(ZovZStringEx2, MemoryIsGivenBackWithTheStrings) {
    const INT64S objects = g_zovzObjectMemCounter.value;
    const INT64S buffers = g_zovzBufferMemCounter.value;
    {
        ZovZStringEx2 s;
        EXPECT_EQ(objects + static_cast<INT64S>(sizeof(ZovZStringEx2Element)), g_zovzObjectMemCounter.value);
        s.SetText(std::string(300, 'x').c_str());
        EXPECT_EQ(buffers + 320, g_zovzBufferMemCounter.value);
        s.GetText();
        s.Append("y");
        s.GetText();
        ZovZStringEx2 copy(s);
        copy.Append("z");
    }
    EXPECT_EQ(objects, g_zovzObjectMemCounter.value);
    EXPECT_EQ(buffers, g_zovzBufferMemCounter.value);
}

TEST(ZovZStringEx2, TraceRingIsAllocatedOnFirstUseAndWraps) {
    const INT64S buffersBefore = g_zovzBufferMemCounter.value;
    const bool allocatedBefore = g_zovzTraceRing.data != nullptr;
    ZovZDebug::Trace("value %d of %s", 42, "test");
    ASSERT_NE(nullptr, g_zovzTraceRing.data);
    ASSERT_EQ(static_cast<INT32U>(kZovZTraceRingSize), g_zovzTraceRing.count);
    if (!allocatedBefore) {
        EXPECT_EQ(buffersBefore + static_cast<INT64S>(kZovZTraceRingSize * sizeof(ZovZStringEx2)),
                  g_zovzBufferMemCounter.value);
    }
    const INT32S written = g_zovzTraceIndex - 1;
    EXPECT_STREQ("value 42 of test", g_zovzTraceRing.data[written].GetText());

    // A full round of traces comes back to the entry after the first one; the next overwrites it.
    const INT32S start = g_zovzTraceIndex % kZovZTraceRingSize;
    for (int i = 0; i < kZovZTraceRingSize; ++i)
        ZovZDebug::Trace("%d", i);
    EXPECT_EQ(start, g_zovzTraceIndex % kZovZTraceRingSize);
    EXPECT_STREQ("0", g_zovzTraceRing.data[start].GetText());
    EXPECT_STREQ("65535", g_zovzTraceRing.data[(start + kZovZTraceRingSize - 1) % kZovZTraceRingSize].GetText());
    ZovZDebug::Trace("wrapped");
    EXPECT_STREQ("wrapped", g_zovzTraceRing.data[start].GetText());

    // A message longer than the formatting buffer is cut, never written past it.
    const std::string longText(40000, 'L');
    ZovZDebug::Trace("%s", longText.c_str());
    EXPECT_EQ(32767u, std::strlen(g_zovzTraceRing.data[g_zovzTraceIndex - 1].GetText()));
}
