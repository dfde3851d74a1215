#include <gtest/gtest.h>
#include <windows.h>
#include "ZovYDateTime.h"

namespace {

FILETIME FileTimeOf(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms = 0) {
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    st.wMilliseconds = ms;
    FILETIME ft = {};
    EXPECT_TRUE(::SystemTimeToFileTime(&st, &ft));
    return ft;
}

// Minutes that local time is ahead of UTC now (file times are turned into local time with the
// bias in force now).
int LocalAheadMinutes() {
    TIME_ZONE_INFORMATION tz;
    const DWORD id = ::GetTimeZoneInformation(&tz);
    LONG bias = tz.Bias;
    if (id == TIME_ZONE_ID_DAYLIGHT)
        bias += tz.DaylightBias;
    else if (id == TIME_ZONE_ID_STANDARD)
        bias += tz.StandardBias;
    return -static_cast<int>(bias);
}

}  // namespace

TEST(ZovYDateTime, NewValueIsInvalidAndCopiesStayInvalid) {
    ZovYDateTime fresh;
    EXPECT_EQ(COleDateTime::invalid, fresh.value.GetStatus());
    ZovYDateTime copy(fresh);
    EXPECT_EQ(COleDateTime::invalid, copy.value.GetStatus());
    ZovYDateTime assigned;
    ASSERT_TRUE(assigned.SetFromFileTime(FileTimeOf(2011, 5, 1, 10, 0, 0)));
    assigned = fresh;
    EXPECT_EQ(COleDateTime::invalid, assigned.value.GetStatus());
}

TEST(ZovYDateTime, FileTimeBecomesLocalTime) {
    ZovYDateTime t;
    // 12:00:00.900 UTC on 15 January 2011: the milliseconds do not spoil the value.
    ASSERT_TRUE(t.SetFromFileTime(FileTimeOf(2011, 1, 15, 12, 0, 0, 900)));
    EXPECT_EQ(COleDateTime::valid, t.value.GetStatus());
    const int local = 12 * 60 + LocalAheadMinutes();  // stays within the day for real zones
    EXPECT_EQ(2011, t.value.GetYear());
    EXPECT_EQ(1, t.value.GetMonth());
    EXPECT_EQ(15 + (local >= 24 * 60 ? 1 : 0) - (local < 0 ? 1 : 0), t.value.GetDay());
    EXPECT_EQ(((local % (24 * 60)) + 24 * 60) % (24 * 60) / 60, t.value.GetHour());
    EXPECT_EQ(0, t.value.GetSecond());

    ZovYDateTime copy(t);
    EXPECT_EQ(t.value.m_dt, copy.value.m_dt);
    EXPECT_EQ(COleDateTime::valid, copy.value.GetStatus());
}

TEST(ZovYDateTime, UnconvertibleFileTimesGiveFalse) {
    ZovYDateTime t;
    ASSERT_TRUE(t.SetFromFileTime(FileTimeOf(2011, 5, 1, 10, 0, 0)));
    FILETIME beyond = FileTimeOf(30000, 1, 1, 0, 0, 0);  // a year the date value cannot hold
    EXPECT_FALSE(t.SetFromFileTime(beyond));
    EXPECT_EQ(COleDateTime::invalid, t.value.GetStatus());
    ASSERT_TRUE(t.SetFromFileTime(FileTimeOf(2011, 5, 1, 10, 0, 0)));
    FILETIME negative;
    negative.dwHighDateTime = 0x80000000u;  // not a file time at all
    negative.dwLowDateTime = 0;
    EXPECT_FALSE(t.SetFromFileTime(negative));
    EXPECT_EQ(COleDateTime::invalid, t.value.GetStatus());
    EXPECT_EQ(-1, t.value.GetYear());
}
