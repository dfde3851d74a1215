#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include "ZovZDebug.h"
#include "ZovZString.h"

namespace {
bool IsInline(const ZovZString& s) { return s.text == s.inlineText; }
}  // namespace

TEST(ZovZString, PlacementAtTheInlineBoundary) {
    const std::string t127(127, 'a'), t128(128, 'b');
    ZovZString inl(t127.c_str());
    EXPECT_TRUE(IsInline(inl));
    EXPECT_EQ(127, inl.GetLength());
    ZovZString heap(t128.c_str());
    EXPECT_FALSE(IsInline(heap));
    EXPECT_EQ(t128, heap.GetString());

    // maxLen cuts the source; assignment places by the same rule.
    ZovZString cut(t128.c_str(), 127, 65001);
    EXPECT_TRUE(IsInline(cut));
    EXPECT_EQ(127, cut.GetLength());
    cut = t128.c_str();
    EXPECT_FALSE(IsInline(cut));
    cut = "short";
    EXPECT_TRUE(IsInline(cut));
    EXPECT_EQ(65001u, cut.codePage);
}

TEST(ZovZString, Constructors) {
    EXPECT_EQ(0xFFFFFFFEu, ZovZString("x").codePage);  // -3 takes the library default
    EXPECT_EQ(0xFFFFFFFEu, ZovZString("x", 5, 0xFFFFFFFDu).codePage);
    EXPECT_EQ(1252u, ZovZString(nullptr, 5, 1252).codePage);
    EXPECT_TRUE(ZovZString(nullptr, 5, 1252).IsEmpty());
    EXPECT_TRUE(ZovZString('x', 3, 65530) == "xxx");
    EXPECT_TRUE(ZovZString('x', -1, 65530).IsEmpty());
    EXPECT_TRUE(ZovZString('z', 300, 65530) == std::string(300, 'z').c_str());
    struct Hex {
        unsigned char value;
        const char* text;
    };
    for (const Hex& h : {Hex{0, "0"}, Hex{9, "9"}, Hex{10, "A"}, Hex{15, "F"}, Hex{16, ""}, Hex{255, ""}}) {
        ZovZString s(h.value, 0xFFFFFFFDu);
        EXPECT_STREQ(h.text, s.GetString());
        EXPECT_EQ(0xFFFFFFFDu, s.codePage);  // stored unchanged
    }
}

TEST(ZovZString, AppendInPlaceOrInANewBlock) {
    ZovZString s("ab");
    s += "cd";
    EXPECT_TRUE(IsInline(s));
    EXPECT_TRUE(s == "abcd");

    ZovZString moving(std::string(120, 'm').c_str());
    moving += "0123456789";
    EXPECT_FALSE(IsInline(moving));
    EXPECT_EQ(130, moving.GetLength());

    // A heap text always moves on append, and the old block stays readable as the spare.
    ZovZString heap(std::string(200, 'h').c_str());
    const char* before = heap.GetString();
    heap += 'x';
    EXPECT_NE(before, heap.GetString());
    EXPECT_EQ(before, heap.spare);
    EXPECT_EQ(std::string(200, 'h'), before);
    EXPECT_EQ(std::string(200, 'h') + "x", heap.GetString());
    heap += '\0';  // appending the zero byte changes nothing
    EXPECT_EQ(201, heap.GetLength());
}

TEST(ZovZString, HandedOutHeapTextSurvivesOneChange) {
    ZovZString s(std::string(200, 'p').c_str());
    const char* p = s.GetString();
    s = "x";
    EXPECT_EQ(std::string(200, 'p'), p);
    EXPECT_TRUE(s == "x");
    s = std::string(150, 'q').c_str();
    s = std::string(160, 'r').c_str();  // retires the 150-byte block; the 200-byte one is freed now
    EXPECT_EQ(std::string(150, 'q'), s.spare);
}

TEST(ZovZString, SelfAppendAndSelfAssignment) {
    ZovZString s("ab");
    s += s;
    EXPECT_TRUE(s == "abab");
    s += s.GetString();
    EXPECT_TRUE(s == "abababab");
    s = s;
    EXPECT_TRUE(s == "abababab");

    const std::string big(100, 'k');
    ZovZString h(big.c_str());
    h += h;  // 200 bytes: moves to the heap while reading itself
    EXPECT_EQ(big + big, h.GetString());
    h += h;  // heap to heap
    EXPECT_EQ(big + big + big + big, h.GetString());
    h += h.GetString() + 390;  // its own tail
    EXPECT_EQ(big + big + big + big + std::string(10, 'k'), h.GetString());
}

TEST(ZovZString, GetBufferSetLength) {
    ZovZString s("abc");
    char* p = s.GetBufferSetLength(10);
    EXPECT_EQ(s.inlineText, p);
    EXPECT_EQ('\0', p[10]);
    std::memcpy(p, "0123456789", 10);
    s.ReleaseBuffer();
    EXPECT_TRUE(s == "0123456789");

    ZovZString t("abc");
    p = t.GetBufferSetLength(128);
    EXPECT_NE(t.inlineText, p);
    EXPECT_EQ('\0', p[128]);

    ZovZString u("abc");
    p = u.GetBufferSetLength(200);
    EXPECT_TRUE(u == "abc");
    for (int i = 3; i <= 200; ++i)
        ASSERT_EQ('\0', p[i]) << i;
    std::memset(p, 'w', 200);
    EXPECT_EQ(200, u.GetLength());
    p = u.GetBufferSetLength(5);  // a heap text moves even when the result would fit inline
    EXPECT_NE(u.inlineText, p);
    EXPECT_TRUE(u == "wwwww");
}

TEST(ZovZString, SubstringsCarryTheCodePage) {
    const ZovZString s("abc", 0x7FFFFFFF, 932);
    struct Case {
        const char* name;
        ZovZString result;
        const char* expected;
    };
    const Case cases[] = {
        {"Left(-1)", s.Left(-1), ""},  {"Left(2)", s.Left(2), "ab"},      {"Left(9)", s.Left(9), "abc"},
        {"Right(-5)", s.Right(-5), ""}, {"Right(2)", s.Right(2), "bc"},   {"Right(100)", s.Right(100), "abc"},
        {"Mid(0)", s.Mid(0), "abc"},   {"Mid(1)", s.Mid(1), "bc"},       {"Mid(5)", s.Mid(5), ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.expected, c.result.GetString()) << c.name;
        EXPECT_EQ(932u, c.result.codePage) << c.name;
    }
}

TEST(ZovZString, ByteWiseCaseSearchAndComparison) {
    ZovZString sjis("\x83\x41" "AbZ");
    sjis.MakeLower();
    EXPECT_TRUE(sjis == "\x83\x61" "abz");  // the trail byte is folded too: bytes are looked at alone
    ZovZString utf8("\xC3\xA9" "ab");
    utf8.MakeUpper();
    EXPECT_TRUE(utf8 == "\xC3\xA9" "AB");

    EXPECT_EQ(-1, ZovZString("").ReverseFind('/'));
    EXPECT_EQ(3, ZovZString("a/b/c").ReverseFind('/'));
    EXPECT_EQ(1, ZovZString("\x83\x5C" "a").ReverseFind('\\'));

    const ZovZString abc("abc", 0x7FFFFFFF, 65001);
    EXPECT_TRUE(abc == "abc");
    EXPECT_FALSE(abc == "ABC");
    EXPECT_FALSE(abc == "abcd");
    EXPECT_TRUE(abc != "ab");
    EXPECT_TRUE(abc == ZovZString("abc", 0x7FFFFFFF, 1252).GetString());
}

TEST(ZovZString, AppendConvertsBetweenTaggedCodePages) {
    // UTF-8 plus escaped text: the escaped half is decoded and written as UTF-8.
    const ZovZString utf8("x", 0x7FFFFFFF, 65001);
    const ZovZString escaped("Z\x90\xA0\xEE\xB9", 0x7FFFFFFF, 65530);
    ZovZString sum = utf8 + escaped;
    EXPECT_EQ(65001u, sum.codePage);
    EXPECT_STREQ("xZ\xC3\xA9", sum.GetString());

    // Untagged (-2) on either side: bytes are taken as they are, the target keeps its tag.
    ZovZString untagged("\xC3\xA9", 0x7FFFFFFF, 0xFFFFFFFEu);
    untagged += ZovZString("\xE6\x97\xA5", 0x7FFFFFFF, 65001);
    EXPECT_STREQ("\xC3\xA9\xE6\x97\xA5", untagged.GetString());
    EXPECT_EQ(0xFFFFFFFEu, untagged.codePage);
    ZovZString tagged("a", 0x7FFFFFFF, 65001);
    tagged += ZovZString("\xE9", 0x7FFFFFFF, 0xFFFFFFFEu);
    EXPECT_STREQ("a\xE9", tagged.GetString());
    EXPECT_EQ(65001u, tagged.codePage);

    // A narrow text put first takes the tag of the string behind it.
    ZovZString front = "pre-" + ZovZString("\x90\xA0\xEE\xB9", 0x7FFFFFFF, 65530);
    EXPECT_EQ(65530u, front.codePage);
    EXPECT_STREQ("pre-\x90\xA0\xEE\xB9", front.GetString());
    ZovZString back = ZovZString("a", 0x7FFFFFFF, 1252) + "b";
    EXPECT_STREQ("ab", back.GetString());
    EXPECT_EQ(1252u, back.codePage);
}

// A text that cannot be converted into the target's code page is not appended, and that is
// reported: by Append's status and, for the operator, as a counted assertion.
TEST(ZovZString, FailedAppendConversionIsReported) {
    ZovZString target("keep", 0x7FFFFFFF, 1252);
    const ZovZString japanese("\xE6\x97\xA5", 0x7FFFFFFF, 65001);  // U+65E5, not in code page 1252
    EXPECT_EQ(-1, target.Append(japanese));
    EXPECT_STREQ("keep", target.GetString());

    const INT32U asserts = ZovZDebug::GetAssertSequence();
    target += japanese;
    EXPECT_STREQ("keep", target.GetString());
    EXPECT_EQ(asserts + 1, ZovZDebug::GetAssertSequence());

    // Malformed escaped text fails the same way.
    EXPECT_EQ(-1, target.Append(ZovZString("\x90\xA0", 0x7FFFFFFF, 65530)));
    EXPECT_EQ(0, target.Append(ZovZString("\x90\xA0\xEE\xB9", 0x7FFFFFFF, 65530)));
    EXPECT_STREQ("keep\xE9", target.GetString());
}

TEST(ZovZString, AssignmentCopiesTheTag) {
    ZovZString a("value", 0x7FFFFFFF, 65530);
    ZovZString b("other", 0x7FFFFFFF, 65001);
    b = a;
    EXPECT_STREQ("value", b.GetString());
    EXPECT_EQ(65530u, b.codePage);
    ZovZString c(b);
    EXPECT_EQ(65530u, c.codePage);
    c.Empty();
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(65530u, c.codePage);
}

// Two threads assigning two strings to each other in opposite directions take the pair of locks in
// opposite orders; the pair guard must never let them deadlock.
TEST(ZovZString, CrossAssignmentFromTwoThreadsCompletes) {
    ZovZString a(std::string(300, 'a').c_str());
    ZovZString b(std::string(10, 'b').c_str());
    std::atomic<bool> go{false};
    const int rounds = 20000;
    auto run = [&](ZovZString* to, ZovZString* from) {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < rounds; ++i) {
            *to = *from;
            *to += "+";
            if (to->GetLength() > 400)
                *to = "reset";
        }
    };
    std::thread t1(run, &a, &b);
    std::thread t2(run, &b, &a);
    go = true;
    t1.join();
    t2.join();
    EXPECT_GT(a.GetLength(), 0);
    EXPECT_GT(b.GetLength(), 0);
    EXPECT_EQ(0u, a.lock.lockWord);
    EXPECT_EQ(0u, b.lock.lockWord);
}
