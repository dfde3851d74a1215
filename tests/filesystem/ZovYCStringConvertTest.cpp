#include <gtest/gtest.h>
#include <string>
#include "PathTestHelpers.h"
#include "ZovYCStringConvert.h"

TEST(CStringWToString, EachCodePage) {
    struct Case {
        std::wstring text;
        INT32U codePage;
        std::string bytes;
        bool ok;
    };
    const Case cases[] = {
        {L"abc", 65001, "abc", true},
        {L"abc", 65530, "abc", true},  // characters below 128 stand for themselves
        {L"\u00E9", 65001, "\xC3\xA9", true},
        {L"\u00E9", 1252, "\xE9", true},
        {L"\u5199", 65530, "\x95\xA1\xE9\xB9", true},
        {L"\u5199\u771F", 932, "\x8E\xCA\x90\x5E", true},
        {L"a\u5199", 1252, "", false},  // no such character in 1252
        {L"caf\u00E9", 932, "", false},  // 932 has no \u00E9: never its look-alike 'e'
        {L"\u0101", 0xFFFFFFFF, "", false},  // nor 1252, the tests' ANSI code page, 'a' for \u0101
        {L"", 65001, "", true},
        {L"", 65530, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        ZovZString out("old", 0x7FFFFFFF, 1252);
        INT16S status = 7;
        ZovZString& same = ZovYCStringWToString(out, CStringW(c.text.c_str()), c.codePage, &status);
        EXPECT_EQ(&out, &same);
        EXPECT_EQ(c.bytes, Text(out));
        EXPECT_EQ(c.codePage, out.codePage);
        EXPECT_EQ(c.ok, status == 0);
    }
}

TEST(StringToCStringW, RoadsByCodePage) {
    struct Case {
        std::string bytes;
        INT32U codePage;
        std::wstring text;
        bool ok;
    };
    const std::string marked = "\x01" "a\x95\xA1\xE9\xB9";  // marked form of a写
    const Case cases[] = {
        {"abc", 65001, L"abc", true},
        {"\xC3\xA9", 65001, L"\u00E9", true},
        {marked, 0xFFFFFFFF, L"a\u5199", true},  // marked text is recognised
        {marked, 65530, L"a\u5199", true},
        {"a\x95\xA1\xE9\xB9", 65530, L"a\u5199", true},
        {marked, 1252, L"\x01" L"a\u2022\u00A1\u00E9\u00B9", true},  // read as 1252, marker included
        {"\xE9", 0xFFFFFFFF, L"\u00E9", true},  // the ANSI code page of the tests is 1252
        {"\x8E\xCA\x90\x5E", 932, L"\u5199\u771F", true},
        {"a\x95\xA1", 65530, L"", false},  // a cut escaped group
        {"\x01" "\x95", 0xFFFFFFFF, L"", false},
        {"", 65001, L"", true},
    };
    ASSERT_EQ(1252u, ::GetACP());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes + " / " + std::to_string(c.codePage));
        const ZovZString text(c.bytes.c_str(), 0x7FFFFFFF, 65001);  // the tag is not consulted
        CStringW out(L"old");
        INT16S status = 7;
        CStringW& same = ZovYStringToCStringW(out, text, c.codePage, &status);
        EXPECT_EQ(&out, &same);
        EXPECT_EQ(c.text, Wide(out));
        EXPECT_EQ(c.ok, status == 0);
    }
}

// The escaped form carries every UTF-16 unit, unpaired surrogates included.
TEST(StringToCStringW, EscapedRoundTripKeepsEveryUnit) {
    const std::wstring texts[] = {
        L"C:\\\u5199\u771F\\\u00E9.jpg",
        std::wstring(L"\xD800x\xDC00\xFFFF\x7F\x80", 6),
        L"\xD83D\xDE00",
        L"",
    };
    for (const std::wstring& t : texts) {
        ZovZString narrow;
        ZovYCStringWToString(narrow, CStringW(t.c_str()), 65530);
        CStringW back;
        ZovYStringToCStringW(back, narrow, 65530);
        EXPECT_EQ(t, Wide(back));
    }
}

// Short texts are converted on the stack, long ones through the strings' own conversions: both
// give the same bytes, the same failures and the same text back.
TEST(CStringWConversions, ShortAndLongTextsAlike) {
    for (size_t units : {1u, 79u, 80u, 81u, 85u, 127u, 128u, 255u, 256u, 300u}) {
        std::wstring text;
        while (text.size() < units)
            text += (text.size() % 7 == 3) ? L'\u5199' : static_cast<wchar_t>(L'a' + text.size() % 26);
        for (INT32U cp : {65001u, 65530u, 932u, 1252u}) {
            SCOPED_TRACE(testing::Message() << units << " units, code page " << cp);
            ZovZString narrow("old", 0x7FFFFFFF, 65001);
            INT16S status = 7;
            ZovYCStringWToString(narrow, CStringW(text.c_str()), cp, &status);
            EXPECT_EQ(cp, narrow.codePage);
            const bool representable = cp != 1252 || units < 4;  // 1252 has no 写
            if (!representable) {
                EXPECT_NE(0, status);
                EXPECT_EQ("", Text(narrow));
                continue;
            }
            ASSERT_EQ(0, status);
            ZovZString reference(nullptr, 0, cp);
            if (cp == 65530)
                reference.SetEscaped(text.c_str());
            else
                reference.SetFromWide(text.c_str(), true, cp);
            EXPECT_EQ(Text(reference), Text(narrow));
            CStringW back;
            ZovYStringToCStringW(back, narrow, cp, &status);
            EXPECT_EQ(0, status);
            EXPECT_EQ(text, Wide(back));
        }
    }
    // A long malformed text fails as a short one does.
    for (size_t bytes : {10u, 255u, 256u, 400u}) {
        std::string invalid(bytes, 'a');
        invalid.back() = '\x95';
        const ZovZString text(invalid.c_str(), 0x7FFFFFFF, 65530);
        CStringW out(L"old");
        INT16S status = 0;
        ZovYStringToCStringW(out, text, 65530, &status);
        EXPECT_NE(0, status);
        EXPECT_EQ(L"", Wide(out));
    }
}
