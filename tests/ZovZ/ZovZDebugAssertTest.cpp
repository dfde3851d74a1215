// The assertion handler in this process: loud assertions here always have a callback that lets
// the program go on (the stopping ones run in a child process, see ZovZDebugChildProcessTest).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "ZovZDebugAssertLog.h"

namespace {

std::string g_printed;
void Capture(const char* text) { g_printed += text; }

struct CallbackCall {
    std::string file;
    int line;
    std::string message;  // "<null>" for a NULL message
};
std::vector<CallbackCall> g_calls;
std::vector<int> g_answers;  // answers in turn; 1 (go on) once they run out

int Answer(const char* file, int line, const char* message) {
    g_calls.push_back({file, line, message != nullptr ? message : "<null>"});
    if (g_calls.size() <= g_answers.size())
        return g_answers[g_calls.size() - 1];
    return 1;
}

// Captures what Printf prints and answers loud assertions; never lets one stop this process.
class DebugAssertTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_printed.clear();
        g_calls.clear();
        g_answers.clear();
        previousHook = ZovZDebug::SetOutputHook(&Capture);
        previousCallback = ZovZDebug::SetAssertCallback(&Answer);
    }
    void TearDown() override {
        ZovZDebug::SetAssertCallback(previousCallback);
        ZovZDebug::SetOutputHook(previousHook);
    }

    // The logged element of this assertion, or NULL.
    static ZovZDebugAssertLogElem* Find(const char* file, int line, const char* message) {
        const INT64U key = ZovZDebug::MakeAssertKey(file, line, message);
        for (ZovZListElement* e = g_zovzAssertLog.sentinel.next; e != &g_zovzAssertLog.sentinel; e = e->next) {
            auto* elem = static_cast<ZovZDebugAssertLogElem*>(e);
            if (elem->key == key)
                return elem;
        }
        return nullptr;
    }

    ZovZDebug::OutputHook previousHook = nullptr;
    ZovZDebug::AssertCallback previousCallback = nullptr;
};

}  // namespace

TEST(ZovZDebugAssertKey, HashesFileCaseBlindAndMessageAsItIs) {
    struct Case {
        const char* file;
        int line;
        const char* message;
        INT64U key;
    } cases[] = {
        {"ZovZDebug.cpp", 306, "oops", 0x000002E90006A39Eull},
        {"zovzdebug.CPP", 306, "oops", 0x000002E90006A39Eull},  // file letters in any case
        {"a", 0, "A", 0x0000004100000041ull},
        {"A", 0, "a", 0x0000006100000041ull},                  // message letters as they are
        {"", 0, "a", 0x0000006100000000ull},
        {"\xE9", 0, nullptr, 0x00000000FFFFFFE9ull},           // bytes widened with their sign
        {nullptr, 5, "\x83\x81", 0x0000008100000005ull},       // null file: 0 XOR line
        // 27 bytes: the shift runs 0 to 24 and starts again at 0.
        {"abcdefghijklmnopqrstuvwxyz0", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0x6C7C7BE36C7C7B82ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, ZovZDebug::MakeAssertKey(c.file, c.line, c.message)) << (c.file ? c.file : "null");
    // A null message leaves the upper half 0.
    EXPECT_EQ(0u, ZovZDebug::MakeAssertKey("x.cpp", 12, nullptr) >> 32);
}

TEST_F(DebugAssertTest, EachDistinctAssertionIsLoggedOnceAndCounted) {
    const int logged = g_zovzAssertLog.count;
    const INT32U sequence = ZovZDebug::GetAssertSequence();

    ZovZDebug::Assert(1, "CountTest.cpp", 10, "never", true);  // a true condition does nothing
    EXPECT_EQ(sequence, ZovZDebug::GetAssertSequence());
    EXPECT_EQ(logged, g_zovzAssertLog.count);
    EXPECT_EQ(nullptr, Find("CountTest.cpp", 10, "never"));

    for (int i = 0; i < 3; ++i)
        ZovZDebug::Assert(0, "CountTest.cpp", 10, "three times", true);
    ZovZDebugAssertLogElem* three = Find("CountTest.cpp", 10, "three times");
    ASSERT_NE(nullptr, three);
    EXPECT_EQ(3, three->count);
    EXPECT_EQ(sequence, three->sequence);  // the counter's value at the first failure
    EXPECT_EQ(sequence + 3, ZovZDebug::GetAssertSequence());
    EXPECT_STREQ("CountTest.cpp", three->file.GetText());
    EXPECT_STREQ("three times", three->message.GetText());
    EXPECT_EQ(10, three->line);
    EXPECT_TRUE(three->enabled);

    ZovZDebug::Assert(0, "CountTest.cpp", 10, "another message", true);
    ZovZDebug::Assert(0, "CountTest.cpp", 11, "three times", true);
    ZovZDebug::Assert(0, "COUNTtest.CPP", 10, "three times", true);  // same file in other letters
    ZovZDebug::Assert(0, nullptr, 12, nullptr, true);
    EXPECT_EQ(4, three->count);
    EXPECT_EQ(logged + 4, g_zovzAssertLog.count);
    ASSERT_NE(nullptr, Find(nullptr, 12, nullptr));
    EXPECT_STREQ("", Find(nullptr, 12, nullptr)->file.GetText());
    EXPECT_EQ(sequence + 7, ZovZDebug::GetAssertSequence());
    EXPECT_TRUE(g_zovzAssertLog.ownsElements);

    // The log stays in ascending order of its unsigned keys.
    INT64U previous = 0;
    for (ZovZListElement* e = g_zovzAssertLog.sentinel.next; e != &g_zovzAssertLog.sentinel; e = e->next) {
        ASSERT_LE(previous, static_cast<ZovZDebugAssertLogElem*>(e)->key);
        previous = static_cast<ZovZDebugAssertLogElem*>(e)->key;
    }
    // Silent failures print nothing and never ask the callback.
    EXPECT_EQ("", g_printed);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DebugAssertTest, LoudAssertionPrintsAndAsksTheCallback) {
    struct Case {
        const char* message;
        int answer;
        const char* printed;
    } cases[] = {
        {"loud one", 1, "LoudTest.cpp(20) : Assert Failed.\nloud one\n"},
        {nullptr, 7, "LoudTest.cpp(20) : Assert Failed.\n"},  // only the first line
    };
    for (const Case& c : cases) {
        g_printed.clear();
        g_calls.clear();
        g_answers = {c.answer};
        ZovZDebug::Assert(0, "LoudTest.cpp", 20, c.message, false);
        EXPECT_EQ(c.printed, g_printed);
        ASSERT_EQ(1u, g_calls.size());
        EXPECT_EQ("LoudTest.cpp", g_calls[0].file);
        EXPECT_EQ(20, g_calls[0].line);
        EXPECT_EQ(c.message != nullptr ? c.message : "<null>", g_calls[0].message);
        ASSERT_NE(nullptr, Find("LoudTest.cpp", 20, c.message));
        EXPECT_TRUE(Find("LoudTest.cpp", 20, c.message)->enabled);
    }
}

TEST_F(DebugAssertTest, AnswerTwoSilencesTheCallbackForThatAssertionOnly) {
    g_answers = {2};
    ZovZDebug::Assert(0, "SilenceTest.cpp", 30, "quiet after one", false);
    ASSERT_EQ(1u, g_calls.size());
    ZovZDebugAssertLogElem* elem = Find("SilenceTest.cpp", 30, "quiet after one");
    ASSERT_NE(nullptr, elem);
    EXPECT_FALSE(elem->enabled);

    // Printed and counted again, but not asked again.
    g_printed.clear();
    ZovZDebug::Assert(0, "SilenceTest.cpp", 30, "quiet after one", false);
    EXPECT_EQ("SilenceTest.cpp(30) : Assert Failed.\nquiet after one\n", g_printed);
    EXPECT_EQ(1u, g_calls.size());
    EXPECT_EQ(2, elem->count);

    // Another assertion is asked as usual.
    ZovZDebug::Assert(0, "SilenceTest.cpp", 31, "quiet after one", false);
    EXPECT_EQ(2u, g_calls.size());
}

// A failure raised while the same thread is inside the handler (here: from the callback) nests
// instead of blocking on the assert lock.
TEST_F(DebugAssertTest, AFailureInsideTheHandlerNests) {
    static bool nested = false;
    nested = false;
    ZovZDebug::SetAssertCallback([](const char*, int, const char*) {
        ZovZDebug::Assert(0, "NestTest.cpp", 41, "inner", true);
        nested = true;
        return 1;
    });
    ZovZDebug::Assert(0, "NestTest.cpp", 40, "outer", false);
    EXPECT_TRUE(nested);
    ASSERT_NE(nullptr, Find("NestTest.cpp", 41, "inner"));
    EXPECT_EQ(1, Find("NestTest.cpp", 41, "inner")->count);
}
