#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "ZovZCacheManKey.h"

namespace {

enum class Feed { Bytes, String, U32 };

struct KeyCase {
    const char* what;
    Feed feed;
    std::vector<INT32U> input;  // bytes, chars or 32-bit values
    INT32U low;
    INT32U high;
};

ZovZCacheManKey Build(const KeyCase& k) {
    ZovZCacheManKey key;
    switch (k.feed) {
    case Feed::Bytes: {
        std::vector<INT8U> bytes(k.input.begin(), k.input.end());
        key.AddBytes(bytes.data(), static_cast<INT32S>(bytes.size()));
        break;
    }
    case Feed::String: {
        std::string text(k.input.begin(), k.input.end());
        key.AddString(text.c_str());
        break;
    }
    case Feed::U32:
        for (INT32U x : k.input)
            key.AddU32(x);
        break;
    }
    return key;
}

std::vector<INT32U> AllBytes() {
    std::vector<INT32U> v;
    for (INT32U b = 0; b < 256; ++b)
        v.push_back(b);
    return v;
}

std::vector<INT32U> Chars(const char* s) { return std::vector<INT32U>(s, s + std::char_traits<char>::length(s)); }

}  // namespace

TEST(ZovZCacheManKey, KnownVectors) {
    const KeyCase cases[] = {
        {"bytes abc", Feed::Bytes, {'a', 'b', 'c'}, 0x408EA9B2, 0x87A18A0A},
        {"string abc", Feed::String, Chars("abc"), 0x408EA9B2, 0x87A18A0A},
        // The byte form widens 0xE9 to 0x00E9, the string form to 0xFFE9.
        {"byte 0xE9", Feed::Bytes, {0xE9}, 0x9CAED599, 0x9CAE35A0},
        {"string 0xE9", Feed::String, {0xE9}, 0x9CAE2A99, 0x9CAEECA0},
        {"no bytes", Feed::Bytes, {}, 0, 0},
        {"empty string", Feed::String, {}, 0, 0},
        // Every byte once: any slip in the permutation table changes the high half.
        {"bytes 0 to 255", Feed::Bytes, AllBytes(), 0xB455893C, 0xA2E39A0A},
        {"32-bit values, low half first", Feed::U32, {0x12345678, 0xFFFF0000, 0x00000001}, 0x9E2EC15E,
         0xA4E94A3A},
        {"path text", Feed::String, Chars("C:/Program Files/ZOV/"), 0x3C46E65D, 0xD645AFE7},
    };
    for (const KeyCase& k : cases) {
        SCOPED_TRACE(k.what);
        const ZovZCacheManKey key = Build(k);
        EXPECT_EQ(k.low, key.keyLow.state);
        EXPECT_EQ(k.high, key.keyHigh.state);
        EXPECT_EQ((INT64U(k.high) << 32) | k.low, key.GetValue());
    }
}

TEST(ZovZCacheManKey, NegativeByteCountAddsNothingAndCopiesCompareEqual) {
    ZovZCacheManKey key;
    const INT8U b[] = {1, 2, 3};
    key.AddBytes(b, -3);
    EXPECT_EQ(0u, key.GetValue());
    key.AddBytes(b, 3);
    ZovZCacheManKey copy(key);
    EXPECT_TRUE(copy == key);
    copy.AddU32(0);
    EXPECT_TRUE(copy != key);
}

TEST(ZovZCacheManKey, PermutationMapsBytesOneToOne) {
    std::set<INT16U> seen;
    for (unsigned v = 0; v < 256; ++v)
        seen.insert(ZovZCacheManKey::Permute(static_cast<INT16U>(v * 257)));
    EXPECT_EQ(256u, seen.size());
    EXPECT_EQ(0xE0E0, ZovZCacheManKey::Permute(0x0000));
    EXPECT_EQ(0x9E39, ZovZCacheManKey::Permute(0x01FF));
}
