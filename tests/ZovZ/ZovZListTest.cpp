#include <gtest/gtest.h>
#include "ZovZList.h"

TEST(ZovZList, EmptyListHasNoElements) {
    ZovZListTemplate<int> list;
    EXPECT_EQ(nullptr, list.GetAt(0));
}
