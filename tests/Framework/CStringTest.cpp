#include <gtest/gtest.h>
#include "CString.h"

TEST(CString, SubstringsClipToTheText) {
    const CString s(L"InstallShield_{X}");
    struct Row {
        CString got;
        const wchar_t* want;
    };
    const Row rows[] = {
        {s.Left(15), L"InstallShield_{"}, {s.Left(99), L"InstallShield_{X}"}, {s.Left(-1), L""},
        {s.Mid(14), L"{X}"},           {s.Mid(14, 2), L"{X"},              {s.Mid(99), L""},
        {s.Mid(-5, 3), L"Ins"},        {s.Mid(3, -1), L""},                {s.Right(3), L"{X}"},
        {s.Right(99), L"InstallShield_{X}"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.want, r.got);
}

TEST(CString, FindAndCompare) {
    const CString s(L"C:\\Program Files\\Korvessa");
    EXPECT_EQ(2, s.Find(L"\\"));
    EXPECT_EQ(16, s.Find(L'\\', 3));
    EXPECT_EQ(-1, s.Find(L"korvessa"));  // case-sensitive
    EXPECT_EQ(-1, s.Find(L"x", 99));
    EXPECT_EQ(16, s.ReverseFind(L'\\'));
    EXPECT_EQ(0, s.CompareNoCase(L"c:\\program files\\KORVESSA"));
    EXPECT_NE(0, s.Compare(L"c:\\program files\\KORVESSA"));
    EXPECT_EQ(CString(), CString(static_cast<const wchar_t*>(nullptr)));
}

// A buffer filled without a terminator is cut at the room given, never read past it.
TEST(CString, BufferReleaseStaysInsideTheRoom) {
    CString s;
    wchar_t* p = s.GetBuffer(4);
    for (int i = 0; i < 4; ++i) p[i] = L'a' + i;
    s.ReleaseBuffer();
    EXPECT_EQ(L"abcd", s);
    p = s.GetBuffer(8);
    p[2] = L'\0';
    s.ReleaseBuffer();
    EXPECT_EQ(L"ab", s);
    s.GetBuffer(8);
    s.ReleaseBuffer(99);
    EXPECT_EQ(8, s.GetLength());
}
