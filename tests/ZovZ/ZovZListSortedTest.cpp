#include <gtest/gtest.h>
#include <random>
#include <vector>
#include "ZovZListSorted.h"

namespace {

struct KeyedElement : ZovZListElement {
    KeyedElement(INT64U k, int t, std::vector<int>* log = nullptr) : key(k), tag(t), destroyed(log) {}
    ~KeyedElement() override {
        if (destroyed != nullptr)
            destroyed->push_back(tag);
    }
    INT64U key;
    int tag;  // order of insertion
    std::vector<int>* destroyed;
};

typedef ZovZListSorted<ZovZList, KeyedElement, INT64U> SortedList;

// A list that owns its elements, filled with the keys in the order given.
struct Filled {
    explicit Filled(const std::vector<INT64U>& keys) {
        list.ownsElements = true;
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(0, list.Insert(new KeyedElement(keys[i], static_cast<int>(i))));
    }
    std::vector<INT64U> Keys() {
        std::vector<INT64U> out;
        for (ZovZListElement* e = list.sentinel.next; e != &list.sentinel; e = e->next)
            out.push_back(static_cast<KeyedElement*>(e)->key);
        return out;
    }
    int IndexOf(ZovZListElement* target) {
        int i = 0;
        for (ZovZListElement* e = list.sentinel.next; e != &list.sentinel; e = e->next, ++i)
            if (e == target)
                return i;
        return -1;
    }
    SortedList list;
};

}  // namespace

TEST(ZovZListSorted, FindInsertPosGivesTheFirstKeyNotBelow) {
    struct Case {
        std::vector<INT64U> keys;
        INT64U key;
        int expected;
    } cases[] = {
        {{}, 5, 0},
        {{10, 20, 20, 30}, 20, 1},
        {{10, 20, 20, 30}, 25, 3},
        {{10, 20, 20, 30}, 5, 0},
        {{10, 20, 20, 30}, 10, 0},
        {{10, 20, 20, 30}, 30, 3},
        {{10, 20, 20, 30}, 31, 4},
        {{10, 30}, 20, 1},
        {{10, 20, 30, 40, 50, 60, 70}, 45, 4},
        {{10, 20, 30, 40, 50, 60, 70}, 61, 6},
        // Compared as unsigned 64-bit values: the top bit is a large key, not a negative one.
        {{1, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull}, 0x8000000000000000ull, 2},
        {{1, 0x8000000000000000ull}, 0xFFFFFFFFFFFFFFFFull, 2},
    };
    for (const Case& c : cases) {
        Filled f(c.keys);
        EXPECT_EQ(c.expected, f.list.FindInsertPos(f.list.count, &c.key)) << c.key;
    }
    // The search looks only at the first `count` elements, and never beyond the list.
    Filled f({10, 20, 30, 40});
    const INT64U k35 = 35;
    EXPECT_EQ(2, f.list.FindInsertPos(2, &k35));
    EXPECT_EQ(3, f.list.FindInsertPos(100, &k35));
    EXPECT_EQ(0, f.list.FindInsertPos(0, &k35));
}

TEST(ZovZListSorted, InsertKeepsAscendingOrderAndPutsANewElementBeforeItsEquals) {
    std::mt19937 rng(7);
    std::vector<INT64U> keys;
    for (int i = 0; i < 300; ++i)
        keys.push_back(rng() % 40);  // many equal keys
    Filled f(keys);
    ASSERT_EQ(300, f.list.count);
    INT64U previousKey = 0;
    int previousTag = 1 << 30;
    for (ZovZListElement* e = f.list.sentinel.next; e != &f.list.sentinel; e = e->next) {
        const KeyedElement* k = static_cast<KeyedElement*>(e);
        ASSERT_LE(previousKey, k->key);
        if (k->key == previousKey) {
            ASSERT_LT(k->tag, previousTag);  // equals in the reverse of their insertion order
        }
        previousKey = k->key;
        previousTag = k->tag;
    }
    // The typed lookup agrees with the links and the cursor names its element.
    for (int i = 0; i < f.list.count; i += 7) {
        KeyedElement* e = f.list.GetAt(i);
        ASSERT_EQ(i, f.IndexOf(e));
    }
    EXPECT_EQ(nullptr, f.list.GetAt(300));
    EXPECT_EQ(nullptr, f.list.GetAt(-1));
}

TEST(ZovZListSorted, InsertPlacesHeadTailAndMiddle) {
    Filled f({});
    KeyedElement* first = new KeyedElement(50, 0);
    ASSERT_EQ(0, f.list.Insert(first));
    EXPECT_EQ(1, f.list.count);
    EXPECT_EQ(first, f.list.GetHead());

    KeyedElement* equal = new KeyedElement(50, 1);
    ASSERT_EQ(0, f.list.Insert(equal));
    EXPECT_EQ(equal, f.list.GetHead());  // before its equal

    KeyedElement* tail = new KeyedElement(90, 2);
    ASSERT_EQ(0, f.list.Insert(tail));
    EXPECT_EQ(tail, f.list.GetTail());

    Filled pair({10, 30});
    KeyedElement* middle = new KeyedElement(20, 9);
    ASSERT_EQ(0, pair.list.Insert(middle));
    EXPECT_EQ(1, pair.IndexOf(middle));
    EXPECT_EQ((std::vector<INT64U>{10, 20, 30}), pair.Keys());
}

TEST(ZovZListSorted, CursorStillNamesItsElementAfterAnInsertion) {
    Filled f({10, 20, 30, 40});
    f.list.cursorIndex = -1;
    f.list.cursorElem = nullptr;
    ASSERT_EQ(0, f.list.Insert(new KeyedElement(15, 9)));
    EXPECT_EQ(2, f.list.cursorIndex);
    ASSERT_NE(nullptr, f.list.cursorElem);
    EXPECT_EQ(20u, static_cast<KeyedElement*>(f.list.cursorElem)->key);

    // Whatever lookups went before, the cursor and its element stay in step.
    std::mt19937 rng(3);
    for (int i = 0; i < 200; ++i) {
        f.list.GetAt(static_cast<int>(rng() % f.list.count));
        ASSERT_EQ(0, f.list.Insert(new KeyedElement(rng() % 100, 100 + i)));
        ASSERT_EQ(f.list.cursorIndex, f.IndexOf(f.list.cursorElem));
    }
}

TEST(ZovZListSorted, OwnedElementsAreDeletedWithTheList) {
    std::vector<int> destroyed;
    {
        SortedList list;
        list.ownsElements = true;
        for (int i = 0; i < 3; ++i)
            list.Insert(new KeyedElement(30 - i * 10, i, &destroyed));
    }
    EXPECT_EQ((std::vector<int>{2, 1, 0}), destroyed);  // head first: keys 10, 20, 30

    destroyed.clear();
    KeyedElement kept(5, 7, &destroyed);
    {
        SortedList list;  // does not own: the element outlives it
        list.Insert(&kept);
    }
    EXPECT_TRUE(destroyed.empty());
    kept.next = kept.prev = &kept;  // its ring ended with the list
}
