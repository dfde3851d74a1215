#include "ZovZRectList.h"
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include "ZovZImagingGlobals.h"

namespace {
// The list with its cursor in view, to check how each operation moves it.
class ListWithCursor : public ZovZListMT {
public:
    using ZovZList::cursorIndex;
    using ZovZList::cursorElem;
    using ZovZList::GetAt;
};

struct Node : ZovZListElement {
    explicit Node(int v) : value(v) {}
    int value;
};

std::vector<int> Drain(ZovZListMT& list) {
    std::vector<int> values;
    while (ZovZListElement* e = list.PopHead()) {
        values.push_back(static_cast<Node*>(e)->value);
        delete e;
    }
    return values;
}

TEST(ListMTTest, WholeOperations) {
    ListWithCursor list;
    EXPECT_EQ(list.PopHead(), nullptr);
    Node* two = new Node(2);
    list.AddTail(two);
    list.AddTail(new Node(3));
    list.AddHead(new Node(1));
    list.AddTail(new Node(4));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.Remove(two), two);
    EXPECT_EQ(two->next, two);
    delete two;
    EXPECT_EQ(Drain(list), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ListMTTest, CursorFollowsTheOperations) {
    ListWithCursor list;
    for (int i = 0; i < 4; ++i)
        list.AddTail(new Node(i));
    ASSERT_NE(list.GetAt(2), nullptr);
    EXPECT_EQ(list.cursorIndex, 2);
    list.AddHead(new Node(-1));
    EXPECT_EQ(list.cursorIndex, 3);
    EXPECT_EQ(static_cast<Node*>(list.GetAt(3))->value, 2);
    ZovZListElement* head = list.PopHead();
    EXPECT_EQ(list.cursorIndex, 2);
    delete head;
    list.cursorElem = list.GetAt(0);  // the head, which the list's lookup does not make its cursor
    list.cursorIndex = 0;
    head = list.PopHead();
    EXPECT_EQ(list.cursorIndex, -1);
    delete head;
    ASSERT_NE(list.GetAt(1), nullptr);
    delete list.Remove(list.GetAt(0));
    EXPECT_EQ(list.cursorIndex, -1);
    EXPECT_EQ(Drain(list), (std::vector<int>{2, 3}));
}

TEST(ListMTTest, ThreadsAddingAndPopping) {
    ZovZListMT list;
    std::atomic<int> popped{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                list.AddTail(new Node(i));
                if (ZovZListElement* e = list.PopHead()) {
                    delete e;
                    ++popped;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(popped + static_cast<int>(Drain(list).size()), 8000);
}

// An element that counts its deletions.
std::atomic<int> g_deleted{0};
struct CountedRect : ZovZRectElement {
    ~CountedRect() override { ++g_deleted; }
};

// The pool is process-wide: each test leaves it empty.
class RectPoolTest : public ::testing::Test {
protected:
    void SetUp() override { EmptyPool(); }
    void TearDown() override { EmptyPool(); }
    static void EmptyPool() {
        INT32S discard[4];
        while (g_zovzRectPool.GetCount() > 0)
            g_zovzRectPool.PopRect(discard);  // from the pool itself: deleted
    }
};

TEST_F(RectPoolTest, PopRectGivesTheRectanglesInOrder) {
    ZovZRectList list;
    INT32S out[4] = {9, 9, 9, 9};
    EXPECT_EQ(list.PopRect(out), out);
    EXPECT_EQ(std::vector<INT32S>(out, out + 4), (std::vector<INT32S>{0, 0, 0, 0}));
    const INT32S a[4] = {1, 2, 3, 4};
    const INT32S b[4] = {5, 6, 7, 8};
    ASSERT_EQ(list.AddRect(a), 0);
    ASSERT_EQ(list.AddRect(b), 0);
    list.PopRect(out);
    EXPECT_EQ(std::vector<INT32S>(out, out + 4), (std::vector<INT32S>{1, 2, 3, 4}));
    EXPECT_EQ(g_zovzRectPool.GetCount(), 1);  // the popped element went to the pool
    ASSERT_EQ(list.AddRect(a), 0);           // and is taken from there again
    EXPECT_EQ(g_zovzRectPool.GetCount(), 0);
}

TEST_F(RectPoolTest, DestroyedListsFeedThePool) {
    {
        ZovZRectList list;
        const INT32S r[4] = {1, 1, 1, 1};
        for (int i = 0; i < 3; ++i)
            list.AddRect(r);
    }
    EXPECT_EQ(g_zovzRectPool.GetCount(), 3);
}

TEST_F(RectPoolTest, PoolTakesUpTo4096Elements) {
    {
        ZovZRectList filler;
        const INT32S r[4] = {0, 0, 0, 0};
        for (int i = 0; i < ZovZRectList::kPoolLimit - 1; ++i)
            ASSERT_EQ(filler.AddRect(r), 0);
    }
    ASSERT_EQ(g_zovzRectPool.GetCount(), 4095);
    ZovZRectList list;
    const int deletedBefore = g_deleted;
    list.FreeElem(new CountedRect);
    EXPECT_EQ(g_zovzRectPool.GetCount(), 4096);
    EXPECT_EQ(g_deleted, deletedBefore);
    list.FreeElem(new CountedRect);
    EXPECT_EQ(g_zovzRectPool.GetCount(), 4096);
    EXPECT_EQ(g_deleted, deletedBefore + 1);
    list.FreeElem(nullptr);
    EXPECT_EQ(g_zovzRectPool.GetCount(), 4096);
}

TEST_F(RectPoolTest, FreeingFromThePoolItselfDeletes) {
    const int deletedBefore = g_deleted;
    g_zovzRectPool.FreeElem(new CountedRect);
    EXPECT_EQ(g_deleted, deletedBefore + 1);
    EXPECT_EQ(g_zovzRectPool.GetCount(), 0);
}

TEST(ProfileCounterTest, StartsEmptyAndLeavesTheListWhenCounted) {
    const INT32S before = g_zovzProfileList.GetCount();
    {
        ZovZProfileCounter idle("idle");
        EXPECT_STREQ(idle.name, "idle");
        EXPECT_EQ(idle.calls, 0);
        EXPECT_EQ(idle.secondCount, 0);
        for (INT32U e : idle.events)
            EXPECT_EQ(e, 0u);
        EXPECT_EQ(idle.next, &idle);
    }
    {
        ZovZProfileCounter counted("counted");
        counted.calls = 1;
        g_zovzProfileList.AddTail(&counted);
        EXPECT_EQ(g_zovzProfileList.GetCount(), before + 1);
    }
    EXPECT_EQ(g_zovzProfileList.GetCount(), before);
    EXPECT_FALSE(g_zovzProfiling);
}
}  // namespace
