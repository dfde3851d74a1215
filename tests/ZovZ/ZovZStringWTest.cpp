#include <gtest/gtest.h>
#include "../support/GuardedText.h"
#include <windows.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "ZovZStringW.h"

namespace {

std::wstring Wide(const ZovZStringW& w) { return w.GetText() ? std::wstring(w.GetText()) : std::wstring(); }

std::string EscapedOf(const std::wstring& text) {
    ZovZString s(nullptr, 0, 65530);
    EXPECT_EQ(0, s.SetEscaped(text.c_str()));
    return s.GetString();
}

}  // namespace

TEST(ZovZStringW, EscapedFormVectors) {
    struct Case {
        std::wstring text;
        std::string escaped;
    };
    const Case cases[] = {
        {L"Z\u00E9", "\x5A\x90\xA0\xEE\xB9"},
        {L"\u65E5", "\x96\xA5\xEE\xB5"},
        {L"\xD83D\xDE00", "\x9D\xA8\xE3\xBD\x9D\xAE\xE0\xB0"},  // a surrogate pair: two groups
        {L"\x7F\x80", "\x7F\x90\xA0\xE8\xB0"},
        {L"\xFFFF", "\x9F\xAF\xEF\xBF"},
        {L"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(c.escaped, EscapedOf(c.text));
        ZovZStringW w;
        EXPECT_EQ(0, w.SetEscaped(c.escaped.c_str()));
        EXPECT_EQ(c.text, Wide(w));
        EXPECT_EQ(static_cast<int>(c.text.size()), w.GetLength());
    }
    ZovZString marked;
    EXPECT_EQ(0, ZovZMakeMarkedString(&marked, L"Z\u00E9"));
    EXPECT_STREQ("\x01\x5A\x90\xA0\xEE\xB9", marked.GetString());
    EXPECT_EQ(65530u, marked.codePage);
    EXPECT_EQ(0, ZovZMakeMarkedString(&marked, L""));
    EXPECT_STREQ("\x01", marked.GetString());
    EXPECT_EQ(0, ZovZMakeMarkedString(nullptr, L"x"));
}

// Every malformed input has its defined result, and no reader looks past the terminator.
TEST(ZovZStringW, MalformedEscapedTextIsRejectedWithinItsBounds) {
    GuardedText guard;
    ASSERT_TRUE(guard.ok());
    struct Case {
        const char* name;
        std::string bytes;
        int count;  // ZovZCountEscapedChars
        std::wstring decoded;  // when count >= 0
    };
    const Case cases[] = {
        {"empty", "", 0, L""},
        {"two units", "\x5A\x90\xA0\xEE\xB9", 2, L"Z\u00E9"},
        {"ends inside a group", "\x90\xA0\xEE", -1, L""},
        {"ends after the first byte", "a\x90", -1, L""},
        {"lone 0x80", "\x80", -1, L""},
        {"tags out of order", "\x90\xB0\xEE\xB9", -1, L""},
        {"second tag wrong", "\x90\x90\xEE\xB9", -1, L""},
        {"fourth byte ASCII", "\x90\xA0\xEE" "A", -1, L""},
        {"never-used byte 0xC5", "\xC5\xA0\xEE\xB9", -1, L""},
        {"never-used byte 0xFF", "\xFF", -1, L""},
        {"bad group after a good one", "\x90\xA0\xEE\xB9\x91", -1, L""},
        {"group of zero (the unit 0 has no escaped form)", "A\x90\xA0\xE0\xB0" "B", -1, L""},
        {"marker read as a unit", "\x01" "a", 2, L"\x0001" L"a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* text = guard.Place(c.bytes);
        EXPECT_EQ(c.count, ZovZCountEscapedChars(text));

        ZovZStringW w(L"old");
        const INT16S status = w.SetEscaped(text);
        wchar_t dst[16] = {L'?'};
        const INT16S converted = ZovZMultiByteToWide(text, dst, sizeof(dst), nullptr, 65530, 0);
        if (c.count < 0) {
            EXPECT_EQ(-1, status);
            EXPECT_EQ(L"old", Wide(w));  // unchanged
            EXPECT_EQ(-1, converted);
        } else {
            EXPECT_EQ(0, status);
            EXPECT_EQ(c.decoded, Wide(w));
            EXPECT_EQ(0, converted);
            EXPECT_EQ(c.decoded, std::wstring(dst));
        }
    }
}

// A group that carries an ASCII unit is not the shortest form: accepted, it would hide a
// separator (or the end of the text) from every byte-wise check of the narrow text and produce
// it on conversion. Every decoding road rejects it and leaves its target as it was.
TEST(ZovZStringW, OverLongGroupsAreMalformedOnEveryRoad) {
    struct Case {
        const char* name;
        std::string group;
    };
    const Case cases[] = {
        {"'/'", "\x90\xA0\xE2\xBF"},
        {"'\\'", "\x90\xA0\xE5\xBC"},
        {"'.'", "\x90\xA0\xE2\xBE"},
        {"':'", "\x90\xA0\xE3\xBA"},
        {"NUL", "\x90\xA0\xE0\xB0"},
        {"0x7F, the last one-byte unit", "\x90\xA0\xE7\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string escaped = "dir" + c.group + ".." + c.group + "x";
        EXPECT_EQ(-1, ZovZCountEscapedChars(escaped.c_str()));

        ZovZStringW w(L"old");
        EXPECT_EQ(-1, w.SetEscaped(escaped.c_str()));
        EXPECT_EQ(L"old", Wide(w));
        EXPECT_EQ(-1, w.SetMarked(("\x01" + escaped).c_str()));
        EXPECT_EQ(-1, w.SetMultiByte(("\x01" + escaped).c_str(), 0xFFFFFFFFu));
        EXPECT_EQ(-1, w.SetMultiByte(escaped.c_str(), 65530));
        EXPECT_EQ(L"old", Wide(w));

        wchar_t dst[32] = {L'?', 0};
        EXPECT_EQ(-1, ZovZMultiByteToWide(escaped.c_str(), dst, sizeof(dst), nullptr, 65530, 0));

        ZovZString s("old", 0x7FFFFFFF, 1252);
        EXPECT_EQ(-1, s.SetFromEscaped(escaped.c_str(), true, 65001));
        EXPECT_EQ(-1, s.SetFromMarked(("\x01" + escaped).c_str(), 65001));
        EXPECT_EQ(-1, s.SetConverted(65001, escaped.c_str(), 65530, true));
        EXPECT_STREQ("old", s.GetString());
        EXPECT_EQ(1252u, s.codePage);

        const ZovZString tagged(escaped.c_str(), 0x7FFFFFFF, 65530);
        INT16S status = 0;
        const ZovZString converted = tagged.ConvertCodePage(65001, 65530, &status);
        EXPECT_EQ(-1, status);
        EXPECT_EQ(escaped, converted.GetString());
        EXPECT_EQ(65530u, converted.codePage);
    }
    // The shortest group of all, the first unit that needs one, is still valid.
    ZovZStringW w;
    EXPECT_EQ(0, w.SetEscaped("\x90\xA0\xE8\xB0"));
    EXPECT_EQ(L"\x0080", Wide(w));
}

TEST(ZovZStringW, RandomUtf16RoundTripsThroughTheEscapedForm) {
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> lengthOf(0, 700);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> ascii(1, 0x7F), any(1, 0xFFFF), surrogate(0xD800, 0xDFFF);
    for (int round = 0; round < 300; ++round) {
        std::wstring text(static_cast<size_t>(lengthOf(rng)), L'\0');
        for (wchar_t& ch : text) {
            const int k = kind(rng);
            ch = static_cast<wchar_t>(k == 0 ? ascii(rng) : k == 1 ? surrogate(rng) : any(rng));
        }
        SCOPED_TRACE(round);
        const std::string escaped = EscapedOf(text);
        ASSERT_EQ(static_cast<int>(text.size()), ZovZCountEscapedChars(escaped.c_str()));
        ZovZStringW back;
        ASSERT_EQ(0, back.SetEscaped(escaped.c_str()));
        ASSERT_EQ(text, Wide(back));

        // The caller-buffer converters give the same bytes and units.
        std::vector<char> narrow(escaped.size() + 1);
        ASSERT_EQ(0, ZovZWideToMultiByte(text.c_str(), narrow.data(), static_cast<int>(narrow.size()), true, 65530, 0));
        ASSERT_EQ(escaped, narrow.data());
        std::vector<wchar_t> wide(text.size() + 1);
        ASSERT_EQ(0, ZovZMultiByteToWide(escaped.c_str(), wide.data(), static_cast<int>(wide.size() * 2), nullptr, 65530, 0));
        ASSERT_EQ(text, wide.data());

        // Marked text read with the ANSI code page takes the escaped road too.
        ZovZStringW viaMarked;
        ASSERT_EQ(0, viaMarked.SetMultiByte(("\x01" + escaped).c_str(), 0xFFFFFFFFu));
        ASSERT_EQ(text, Wide(viaMarked));
    }
}

TEST(ZovZStringW, MarkedAndMultiByteSetters) {
    ZovZStringW w(L"old");
    EXPECT_EQ(-10001, w.SetMarked("abc"));
    EXPECT_EQ(L"old", Wide(w));
    EXPECT_EQ(0, w.SetMarked("\x01"));
    EXPECT_EQ(nullptr, w.GetText());
    w = ZovZStringW(L"x");
    EXPECT_EQ(0, w.SetMarked(""));
    EXPECT_EQ(nullptr, w.GetText());
    EXPECT_EQ(0, w.SetMarked(nullptr));
    EXPECT_EQ(0, w.GetLength());

    const char* marked = "\x01\x5A\x90\xA0\xEE\xB9";
    EXPECT_EQ(0, w.SetMultiByte(marked, 0xFFFFFFFFu));
    EXPECT_EQ(L"Z\u00E9", Wide(w));
    EXPECT_EQ(0, w.SetMultiByte(marked, 65530));
    EXPECT_EQ(L"\x0001Z\u00E9", Wide(w));
    EXPECT_EQ(0, w.SetMultiByte("", 65001));
    EXPECT_EQ(nullptr, w.GetText());
    EXPECT_EQ(0, w.SetMultiByte("\x93\xFA\x96\x7B", 932));
    EXPECT_EQ(L"\u65E5\u672C", Wide(w));
}

// The text storage grows in units of 64 UTF-16 units; up to 255 units stay inline.
TEST(ZovZStringW, TextCapacityRule) {
    struct Case {
        size_t units;
        INT32U capacity;
        bool inlineStore;
    };
    for (const Case& c : {Case{1, 64, true}, Case{63, 64, true}, Case{64, 128, true}, Case{255, 256, true},
                          Case{256, 320, false}}) {
        SCOPED_TRACE(c.units);
        ZovZStringW w(std::wstring(c.units, L'w').c_str());
        EXPECT_EQ(c.capacity, w.text.count);
        EXPECT_EQ(c.inlineStore, w.text.IsInline());
    }
}

// Conversions with the system's code pages: the test environment pins the ANSI code page to 1252.
TEST(ZovZStringW, ConversionsWithPinnedCodePages) {
    ASSERT_EQ(1252u, ::GetACP());
    ASSERT_EQ(437u, ::GetOEMCP());
    struct Case {
        const char* name;
        std::wstring text;
        INT32U cp;
        std::string bytes;
    };
    const Case cases[] = {
        {"ANSI", L"caf\u00E9", 0xFFFFFFFFu, "caf\xE9"},
        {"library default", L"caf\u00E9", 0xFFFFFFFEu, "caf\xE9"},
        {"1252", L"\u20AC", 1252, "\x80"},
        {"OEM 437", L"\u00E9", 437, "\x82"},
        {"UTF-8", L"\u00E9\u65E5", 65001, "\xC3\xA9\xE6\x97\xA5"},
        {"Shift-JIS", L"\u65E5\u672C\\", 932, "\x93\xFA\x96\x7B\\"},
        {"Shift-JIS trail 5C", L"\u8868", 932, "\x95\x5C"},
        {"escaped", L"\u00E9", 65530, "\x90\xA0\xEE\xB9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZovZString s(nullptr, 0, 1);
        EXPECT_EQ(0, s.SetFromWide(c.text.c_str(), true, c.cp));
        EXPECT_EQ(c.bytes, s.GetString());
        EXPECT_EQ(1u, s.codePage);  // SetFromWide leaves the tag alone
        ZovZStringW w;
        EXPECT_EQ(0, w.SetMultiByte(c.bytes.c_str(), c.cp));
        EXPECT_EQ(c.text, Wide(w));
    }
}

// A character without representation fails the conversion when asked to, and a failed conversion
// leaves the old bytes with their old tag.
TEST(ZovZStringW, UnrepresentableCharactersAndFailedConversions) {
    ZovZString s("old", 0x7FFFFFFF, 65001);
    EXPECT_EQ(-1, s.SetFromWide(L"\u65E5", true, 1252));
    EXPECT_STREQ("old", s.GetString());
    EXPECT_EQ(0, s.SetFromWide(L"\u65E5", false, 1252));
    EXPECT_STREQ("?", s.GetString());

    ZovZString t("old", 0x7FFFFFFF, 65001);
    EXPECT_EQ(-1, t.SetWideInCodePage(L"\u65E5", true, 1252));
    EXPECT_STREQ("old", t.GetString());
    EXPECT_EQ(65001u, t.codePage);  // not relabelled: the bytes are still UTF-8
    EXPECT_EQ(0, t.SetWideInCodePage(L"\u00E9", true, 1252));
    EXPECT_STREQ("\xE9", t.GetString());
    EXPECT_EQ(1252u, t.codePage);
    EXPECT_EQ(0, t.SetWideInCodePage(L"\u00E9", true, 65530));
    EXPECT_STREQ("\x90\xA0\xEE\xB9", t.GetString());
    EXPECT_EQ(65530u, t.codePage);

    ZovZString m("old", 0x7FFFFFFF, 65001);
    EXPECT_EQ(-1, m.SetFromMarked("\x01\x96\xA5\xEE\xB5", 1252));
    EXPECT_STREQ("old", m.GetString());
    EXPECT_EQ(65001u, m.codePage);
    EXPECT_EQ(-10001, m.SetFromMarked("plain", 1252));
    EXPECT_EQ(0, m.SetFromMarked("\x01\x96\xA5\xEE\xB5", 932));
    EXPECT_STREQ("\x93\xFA", m.GetString());
    EXPECT_EQ(932u, m.codePage);
    EXPECT_EQ(0, m.SetFromMarked("\x01\x96\xA5\xEE\xB5", 65530));
    EXPECT_STREQ("\x96\xA5\xEE\xB5", m.GetString());

    EXPECT_EQ(-1, m.SetFromEscaped("\x90\xA0", true, 65001));  // malformed
    EXPECT_EQ(0, m.SetEscapedFromMultiByte("\xE9", 1252));
    EXPECT_STREQ("\x90\xA0\xEE\xB9", m.GetString());
}

// UTF-8 conversions are exact: a lone surrogate (which has no UTF-8 form) and invalid UTF-8 fail
// instead of becoming U+FFFD, so a name is never silently turned into another one. Other code
// pages keep their replacement rules.
TEST(ZovZStringW, Utf8ConversionsThatWouldLoseCharactersFail) {
    const std::wstring loneSurrogates[] = {
        L"a\xD800" L"b", L"\xDC00", L"\xDC00\xD800", L"x\xDBFF", L"\xD83D" L"a\xDE00",
    };
    for (const std::wstring& text : loneSurrogates) {
        SCOPED_TRACE(testing::PrintToString(text));
        char dst[64] = "?";
        EXPECT_EQ(-1, ZovZWideToMultiByte(text.c_str(), dst, sizeof(dst), false, 65001, 0));
        EXPECT_EQ(-1, ZovZWideToMultiByte(text.c_str(), dst, sizeof(dst), true, 65001, 0));

        ZovZString s("old", 0x7FFFFFFF, 1252);
        EXPECT_EQ(-1, s.SetFromWide(text.c_str(), false, 65001));
        EXPECT_EQ(-1, s.SetWideInCodePage(text.c_str(), false, 65001));
        EXPECT_STREQ("old", s.GetString());
        EXPECT_EQ(1252u, s.codePage);

        // The same text in the escaped form cannot be made into UTF-8 either.
        const ZovZString escaped(EscapedOf(text).c_str(), 0x7FFFFFFF, 65530);
        INT16S status = 0;
        const ZovZString converted = escaped.ConvertCodePage(65001, 65530, &status);
        EXPECT_EQ(-1, status);
        EXPECT_STREQ(escaped.GetString(), converted.GetString());
        EXPECT_EQ(65530u, converted.codePage);
        // Escaped text carries any unit: the lone surrogate survives there.
        ZovZString kept(nullptr, 0, 65530);
        EXPECT_EQ(0, kept.SetWideInCodePage(text.c_str(), true, 65530));
    }
    // A surrogate pair is a character like any other.
    char pair[8];
    EXPECT_EQ(0, ZovZWideToMultiByte(L"\xD83D\xDE00", pair, sizeof(pair), true, 65001, 0));
    EXPECT_STREQ("\xF0\x9F\x98\x80", pair);

    struct Invalid {
        const char* name;
        const char* bytes;
    };
    const Invalid invalid[] = {
        {"truncated sequence", "a\xC3"},
        {"lone continuation byte", "a\x80" "b"},
        {"byte never used in UTF-8", "\xFF"},
        {"over-long '/'", "\xC0\xAF"},
        {"over-long NUL", "\xC0\x80"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const Invalid& c : invalid) {
        SCOPED_TRACE(c.name);
        wchar_t dst[16] = {L'?', 0};
        EXPECT_EQ(-1, ZovZMultiByteToWide(c.bytes, dst, sizeof(dst), nullptr, 65001, 0));
        ZovZStringW w(L"old");
        EXPECT_EQ(-1, w.SetMultiByte(c.bytes, 65001));
        EXPECT_EQ(L"old", Wide(w));
        ZovZString s("old", 0x7FFFFFFF, 1252);
        EXPECT_EQ(-1, s.SetConverted(65530, c.bytes, 65001, true));
        EXPECT_STREQ("old", s.GetString());
        EXPECT_EQ(1252u, s.codePage);
        ZovZString out("kept", 0x7FFFFFFF, 1252);
        EXPECT_EQ(0, ZovZString(c.bytes).GetFullPath(&out));
        EXPECT_STREQ("kept", out.GetString());
    }

    // Other code pages replace as before: the flags above are not theirs.
    ZovZString ansi("old", 0x7FFFFFFF, 1252);
    EXPECT_EQ(0, ansi.SetFromWide(L"a\xD800", false, 1252));
    EXPECT_STREQ("a?", ansi.GetString());
    EXPECT_EQ(-1, ansi.SetFromWide(L"a\xD800", true, 1252));
    ZovZStringW sjis;
    EXPECT_EQ(0, sjis.SetMultiByte("a\x93", 932));  // a lead byte without its second byte
}

TEST(ZovZStringW, SetConvertedAndConvertCodePage) {
    ZovZString s(nullptr, 0, 0xFFFFFFFEu);
    EXPECT_EQ(0, s.SetConverted(65001, "\xE9", 0xFFFFFFFEu, true));  // untagged source: bytes as they are
    EXPECT_STREQ("\xE9", s.GetString());
    EXPECT_EQ(0xFFFFFFFEu, s.codePage);
    EXPECT_EQ(0, s.SetConverted(0xFFFFFFFEu, "\xC3\xA9", 65001, true));  // untagged target takes the tag
    EXPECT_STREQ("\xC3\xA9", s.GetString());
    EXPECT_EQ(65001u, s.codePage);
    EXPECT_EQ(0, s.SetConverted(932, "\xE6\x97\xA5", 65001, true));
    EXPECT_STREQ("\x93\xFA", s.GetString());
    EXPECT_EQ(932u, s.codePage);
    EXPECT_EQ(-1, s.SetConverted(1252, "\x93\xFA", 932, true));
    EXPECT_STREQ("\x93\xFA", s.GetString());
    EXPECT_EQ(932u, s.codePage);

    const ZovZString utf8("\xC3\xA9", 0x7FFFFFFF, 65001);
    INT16S status = 5;
    ZovZString escaped = utf8.ConvertCodePage(65530, 65001, &status);
    EXPECT_EQ(0, status);
    EXPECT_STREQ("\x90\xA0\xEE\xB9", escaped.GetString());
    EXPECT_EQ(65530u, escaped.codePage);
    ZovZString copy = utf8.ConvertCodePage(65001, 0xFFFFFFFEu);
    EXPECT_STREQ("\xC3\xA9", copy.GetString());
    EXPECT_EQ(65001u, copy.codePage);

    // Unconvertible: the copy keeps this string's bytes under their own tag, and says so.
    const ZovZString japanese("\xE6\x97\xA5", 0x7FFFFFFF, 65001);
    ZovZString failed = japanese.ConvertCodePage(1252, 65001, &status);
    EXPECT_EQ(-1, status);
    EXPECT_STREQ("\xE6\x97\xA5", failed.GetString());
    EXPECT_EQ(65001u, failed.codePage);
}

// The Windows road needs one unit (byte) more than the text and its terminator; the escaped road
// needs the text and its terminator.
TEST(ZovZStringW, BufferSizeBoundaries) {
    struct Case {
        const char* name;
        bool toWide;
        INT32U cp;
        int bytes;
        INT16S status;
    };
    const Case cases[] = {
        {"'a' UTF-8 to wide, 4 bytes", true, 65001, 4, -1},
        {"'a' UTF-8 to wide, 5 bytes", true, 65001, 5, -1},
        {"'a' UTF-8 to wide, 6 bytes", true, 65001, 6, 0},
        {"'a' escaped to wide, 2 bytes", true, 65530, 2, -1},
        {"'a' escaped to wide, 4 bytes", true, 65530, 4, 0},
        {"L'a' to 1252, 2 bytes", false, 1252, 2, -1},
        {"L'a' to 1252, 3 bytes", false, 1252, 3, 0},
        {"L'a' to UTF-8, 2 bytes", false, 65001, 2, -1},
        {"L'a' to UTF-8, 3 bytes", false, 65001, 3, 0},
        {"L'a' escaped, 1 byte", false, 65530, 1, -1},
        {"L'a' escaped, 2 bytes", false, 65530, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.toWide) {
            wchar_t dst[8];
            EXPECT_EQ(c.status, ZovZMultiByteToWide("a", dst, c.bytes, nullptr, c.cp, 0));
            if (c.status == 0) {
                EXPECT_EQ(L'a', dst[0]);
                EXPECT_EQ(L'\0', dst[1]);
            }
        } else {
            char dst[8];
            EXPECT_EQ(c.status, ZovZWideToMultiByte(L"a", dst, c.bytes, true, c.cp, 0));
            if (c.status == 0) {
                EXPECT_STREQ("a", dst);
            }
        }
    }
    char four[5];
    EXPECT_EQ(-1, ZovZWideToMultiByte(L"\u00E9", four, 4, true, 65530, 0));
    EXPECT_EQ(0, ZovZWideToMultiByte(L"\u00E9", four, 5, true, 65530, 0));
}

TEST(ZovZStringW, FindCharSkipsSecondBytesOfDoubleByteCharacters) {
    struct Case {
        const char* text;
        char c;
        int index;
    };
    const Case cases[] = {
        {"\x83\x5C\x5C", '\\', 2}, {"\x83\x5C", '\\', -1}, {"a\\b", '\\', 1},   {"", '\\', -1},
        {"ab\x83", 'x', -1},       {"\xE0\x5C" "a", 'a', 2}, {"\xFD\\", '\\', 1},  // 0xFD is no lead byte
        {"\xA0\\", '\\', 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, ZovZFindCharMB(c.text, c.c)) << c.text;
    EXPECT_EQ(-1, ZovZFindCharMB(nullptr, 'a'));
}

TEST(ZovZStringW, AddBackslash) {
    ASSERT_EQ(1252u, ::GetACP());
    struct Case {
        const char* name;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", "C:\\dir", "C:\\dir\\"},
        {"plain with backslash", "C:\\dir\\", "C:\\dir\\"},
        {"plain with slash", "C:/dir/", "C:/dir/"},
        {"one byte", "C", "C"},
        {"empty", "", ""},
        {"plain ANSI text", "C:\\caf\xE9", "C:\\caf\xE9\\"},
        {"marked", "\x01" "C:\\dir", "\x01" "C:\\dir\\"},
        {"marked with backslash", "\x01" "C:\\dir\\", "\x01" "C:\\dir\\"},
        {"marked network path", "\x01\\\\", "\x01\\\\"},
        {"marked escaped characters", "\x01" "C:\\\x96\xA5\xEE\xB5", "\x01" "C:\\\x96\xA5\xEE\xB5\\"},
        {"marked, escaped then backslash", "\x01" "C:\\\x96\xA5\xEE\xB5\\", "\x01" "C:\\\x96\xA5\xEE\xB5\\"},
        {"marked, Shift-JIS trail byte 5C", "\x01" "C:\x83\x5C", "\x01" "C:\x83\x5C\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZovZString r = ZovZAddBackslash(c.path, 65530);
        EXPECT_STREQ(c.expected, r.GetString());
        EXPECT_EQ(65530u, r.codePage);
    }
}

TEST(ZovZStringW, HexDigits) {
    const char* digits = "09AFafGg/:@";
    const signed char values[] = {0, 9, 10, 15, 10, 15, -1, -1, -1, -1, -1};
    for (int i = 0; digits[i] != '\0'; ++i)
        EXPECT_EQ(values[i], ZovZHexCharToInt(digits + i)) << digits[i];
}

TEST(ZovZStringW, FullPath) {
    wchar_t saved[MAX_PATH];
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, saved), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(L"C:\\windows"));
    ZovZString out("previous", 0x7FFFFFFF, 1252);
    EXPECT_EQ(16, ZovZString("a.txt").GetFullPath(&out));
    EXPECT_STREQ("C:\\windows\\a.txt", out.GetString());
    EXPECT_EQ(65001u, out.codePage);
    // UTF-8 text is read as UTF-8 whatever the tag; marked text is decoded.
    EXPECT_EQ(15, ZovZString("d\xC3\xA9j\xC3\xA0", 0x7FFFFFFF, 1252).GetFullPath(&out));
    EXPECT_STREQ("C:\\windows\\d\xC3\xA9j\xC3\xA0", out.GetString());
    EXPECT_EQ(12, ZovZString("\x01\x90\xA0\xEE\xB9").GetFullPath(&out));
    EXPECT_STREQ("C:\\windows\\\xC3\xA9", out.GetString());
    EXPECT_EQ(0, ZovZString("a.txt").GetFullPath(nullptr));
    ::SetCurrentDirectoryW(saved);

    // Failures leave out as it was, text and tag.
    ZovZString kept("kept", 0x7FFFFFFF, 1252);
    EXPECT_EQ(0, ZovZString("\x01\x90\xA0").GetFullPath(&kept));
    EXPECT_EQ(0, ZovZString("").GetFullPath(&kept));
    EXPECT_STREQ("kept", kept.GetString());
    EXPECT_EQ(1252u, kept.codePage);
}

// A full path of 512 units or more does not fit the first buffer; it is still returned whole.
TEST(ZovZStringW, LongFullPathIsReadWhole) {
    for (size_t components : {45u, 46u, 60u, 200u}) {
        std::string path = "C:\\";
        for (size_t i = 0; i < components; ++i)
            path += "abcdefghij\\";
        path += "x.txt";
        SCOPED_TRACE(path.size());
        ZovZString out;
        EXPECT_EQ(static_cast<int>(path.size()), ZovZString(path.c_str()).GetFullPath(&out));
        EXPECT_EQ(path, out.GetString());
    }
}
