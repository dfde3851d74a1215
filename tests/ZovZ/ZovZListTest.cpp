#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>
#include "ZovZList.h"

namespace {

// An element that records its destruction.
struct TracedElement : ZovZListElement {
    TracedElement(int v, std::vector<int>* log) : value(v), destroyed(log) {}
    ~TracedElement() override { destroyed->push_back(value); }
    int value;
    std::vector<int>* destroyed;
};

struct Traced {
    Traced(int v, std::vector<int>* log) : value(v), destroyed(log) {}
    Traced(const Traced&) = default;
    ~Traced() { if (destroyed) destroyed->push_back(value); }
    int value;
    std::vector<int>* destroyed;
};

ZovZListTemplate<int>* MakeList(int n) {
    auto* list = new ZovZListTemplate<int>();
    for (int i = 0; i < n; ++i) list->AddTail(i * 10);
    return list;
}

int IndexOf(ZovZList& list, ZovZListElement* e) {
    int i = 0;
    for (ZovZListElement* p = list.sentinel.next; p != &list.sentinel; p = p->next, ++i)
        if (p == e) return i;
    return -1;
}

}  // namespace

// Indexed access must agree with a plain array whatever the order of the indices.
TEST(ZovZList, IndexedAccessMatchesAnArray) {
    const int n = 257;
    std::vector<int> array(n);
    ZovZListTemplate<int> list;
    for (int i = 0; i < n; ++i) {
        array[i] = i * 7 + 3;
        list.AddTail(array[i]);
    }
    std::vector<int> ascending(n), descending(n), random(n * 4);
    for (int i = 0; i < n; ++i) ascending[i] = i, descending[i] = n - 1 - i;
    std::mt19937 rng(12345);
    for (int& i : random) i = static_cast<int>(rng() % n);
    for (const auto* order : {&ascending, &descending, &random}) {
        for (int index : *order) {
            int* v = list.GetAt(index);
            ASSERT_NE(nullptr, v) << index;
            ASSERT_EQ(array[index], *v) << index;
            // The cursor always names the element at its index (the ends are served without it).
            ASSERT_EQ(list.cursorIndex, IndexOf(list, list.cursorElem));
            if (index != 0 && index != n - 1) {
                ASSERT_EQ(index, list.cursorIndex);
            }
        }
    }
    // The untyped lookup agrees as well.
    for (int index : random) {
        ZovZListElement* e = static_cast<ZovZList&>(list).GetAt(index);
        ASSERT_EQ(index, IndexOf(list, e));
    }
}

TEST(ZovZList, OutOfRangeIndicesGiveNull) {
    std::unique_ptr<ZovZListTemplate<int>> list(MakeList(4));
    EXPECT_EQ(nullptr, list->GetAt(-1));  // without a cursor
    EXPECT_EQ(nullptr, list->GetAt(4));
    ASSERT_NE(nullptr, list->GetAt(3));
    EXPECT_EQ(nullptr, list->GetAt(-1));  // with a cursor
    EXPECT_EQ(nullptr, list->GetAt(4));
    EXPECT_EQ(3, list->cursorIndex);       // the failed lookups left the cursor alone
    ZovZListTemplate<int> empty;
    EXPECT_EQ(nullptr, empty.GetAt(0));
    EXPECT_EQ(-1, empty.cursorIndex);
}

// Where the cursor is left by a lookup: ends are served without moving it.
TEST(ZovZList, CursorRules) {
    struct Case {
        int count, cursorBefore, index, cursorAfter;
    };
    const Case cases[] = {
        {1, -1, 0, 0},   // a fresh list walks one step and sets the cursor
        {10, 5, 0, 5},   // the head is returned without moving the cursor
        {10, 5, 9, 5},   // so is the tail
        {10, 5, 1, 1},   // a walk moves it
        {10, 5, 6, 6},
        {5, -1, 2, 2},
        {4, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << "/" << c.cursorBefore << "/" << c.index);
        std::unique_ptr<ZovZListTemplate<int>> list(MakeList(c.count));
        if (c.cursorBefore >= 0) static_cast<ZovZList&>(*list).GetAt(c.cursorBefore);
        ASSERT_EQ(c.cursorBefore, list->cursorIndex);
        ZovZListElement* e = static_cast<ZovZList&>(*list).GetAt(c.index);
        EXPECT_EQ(c.index, IndexOf(*list, e));
        EXPECT_EQ(c.cursorAfter, list->cursorIndex);
        if (c.cursorAfter >= 0) {
            EXPECT_EQ(c.cursorAfter, IndexOf(*list, list->cursorElem));
        }
    }
}

TEST(ZovZList, AscendingLoopEndsWithTheCursorOnTheLast) {
    std::unique_ptr<ZovZListTemplate<int>> list(MakeList(6));
    for (int i = 0; i < 6; ++i) ASSERT_EQ(i * 10, *list->GetAt(i));
    EXPECT_EQ(nullptr, list->GetAt(6));
    EXPECT_EQ(5, list->cursorIndex);
}

TEST(ZovZList, RemoveAllDeletesHeadFirstAndResetsTheCursor) {
    std::vector<int> destroyed;
    ZovZList list;
    for (int i = 0; i < 6; ++i) {
        auto* e = new TracedElement(i, &destroyed);
        e->LinkAfter(list.sentinel.prev);
        ++list.count;
    }
    list.GetAt(3);
    ASSERT_EQ(3, list.cursorIndex);
    list.RemoveAll();
    EXPECT_EQ(0, list.count);
    EXPECT_EQ(-1, list.cursorIndex);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), destroyed);
    EXPECT_EQ(&list.sentinel, list.sentinel.next);
    EXPECT_EQ(&list.sentinel, list.sentinel.prev);
}

TEST(ZovZList, OnlyOwningListsDeleteTheirElements) {
    std::vector<int> destroyed;
    TracedElement a(1, &destroyed), b(2, &destroyed);
    {
        ZovZList list;  // does not own: the elements outlive it
        a.LinkAfter(list.sentinel.prev);
        b.LinkAfter(list.sentinel.prev);
        list.count = 2;
    }
    EXPECT_TRUE(destroyed.empty());
    {
        ZovZListTemplate<Traced> typed;  // a typed list always owns its elements
        for (int i = 0; i < 3; ++i) typed.AddTail(Traced(i, nullptr));
        for (int i = 0; i < 3; ++i) typed.GetAt(i)->destroyed = &destroyed;
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2}), destroyed);
}
