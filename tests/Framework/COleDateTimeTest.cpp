#include <gtest/gtest.h>
#include "COleDateTime.h"

// A value is valid only for a date and time that exist between the years 100 and 9999.
TEST(COleDateTime, SetDateTimeStatusRules) {
    struct Case {
        int y, mo, d, h, mi, s;
        bool ok;
        DATE dt;
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, true, 0.0},
        {1900, 1, 1, 0, 0, 0, true, 2.0},
        {2000, 1, 1, 12, 0, 0, true, 36526.5},
        {2000, 2, 29, 0, 0, 0, true, 36585.0},
        {1900, 2, 29, 0, 0, 0, false, 0},  // not a leap year
        {2011, 2, 29, 0, 0, 0, false, 0},
        {2011, 4, 31, 0, 0, 0, false, 0},
        {100, 1, 1, 0, 0, 0, true, -657434.0},
        {99, 12, 31, 0, 0, 0, false, 0},
        {9999, 12, 31, 23, 59, 59, true, 2958465.0 + 86399.0 / 86400.0},
        {10000, 1, 1, 0, 0, 0, false, 0},
        {0, 0, 0, 0, 0, 0, false, 0},
        {2011, 13, 1, 0, 0, 0, false, 0},
        {2011, 1, 0, 0, 0, 0, false, 0},
        {2011, 1, 1, 24, 0, 0, false, 0},
        {2011, 1, 1, 0, 60, 0, false, 0},
        {2011, 1, 1, 0, 0, 60, false, 0},
        {2011, 1, 1, -1, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s);
        COleDateTime t;
        EXPECT_EQ(c.ok ? 0 : 1, t.SetDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s));
        EXPECT_EQ(c.ok ? COleDateTime::valid : COleDateTime::invalid, t.GetStatus());
        EXPECT_NEAR(c.dt, t.m_dt, 1e-9);
        if (c.ok) {
            EXPECT_EQ(c.y, t.GetYear());
            EXPECT_EQ(c.mo, t.GetMonth());
            EXPECT_EQ(c.d, t.GetDay());
            EXPECT_EQ(c.h, t.GetHour());
            EXPECT_EQ(c.mi, t.GetMinute());
            EXPECT_EQ(c.s, t.GetSecond());
        } else {
            EXPECT_EQ(-1, t.GetYear());
        }
    }
}

TEST(COleDateTime, RejectionReplacesAnEarlierValue) {
    COleDateTime t(2011, 5, 1, 10, 30, 0);
    ASSERT_EQ(COleDateTime::valid, t.GetStatus());
    EXPECT_EQ(1, t.SetDateTime(2011, 5, 32, 0, 0, 0));
    EXPECT_EQ(COleDateTime::invalid, t.GetStatus());
    EXPECT_EQ(0, t.SetDateTime(2011, 5, 31, 0, 0, 0));
    EXPECT_EQ(COleDateTime::valid, t.GetStatus());
    const COleDateTime fresh;
    EXPECT_EQ(COleDateTime::valid, fresh.GetStatus());
    EXPECT_EQ(0.0, fresh.m_dt);
}
