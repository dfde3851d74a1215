// The debug log file, written in this process with the log's clock replaced, so that the stamp
// lines and the reopening delay are known exactly.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include "ZovZDebugAssertLog.h"
#include "ZovZDebugTestFolder.h"

namespace {

INT64S g_now = 0;
INT64S FakeClock() { return g_now; }

std::string Stamp(const char* what, INT64S seconds) {
    const time_t t = static_cast<time_t>(seconds);
    const struct tm* local = std::localtime(&t);
    char line[80];
    std::snprintf(line, sizeof(line), "--- %s Debug File %04d/%02d/%02d %02d:%02d:%02d ---\r\n", what,
                  local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min,
                  local->tm_sec);
    return line;
}

// Runs each test in a fresh folder of its own as the current folder, with a closed log, empty
// folding state and a clock that moves only when the test moves it.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        DWORD n = ::GetCurrentDirectoryW(MAX_PATH, previousFolder);
        ASSERT_TRUE(n > 0 && n < MAX_PATH);
        ASSERT_TRUE(::SetCurrentDirectoryW(folder.path.c_str()));
        previousClock = g_zovzDebugClock;
        g_zovzDebugClock = &FakeClock;
        g_now = 1797000000;  // 2026-12-11
        ResetLog();
    }
    void TearDown() override {
        ResetLog();
        g_zovzDebugClock = previousClock;
        ::SetCurrentDirectoryW(previousFolder);
    }

    void ResetLog() {
        ZovZDebug::CloseLog();
        ZovZDebugLogState& s = g_zovzDebugLog;
        s.lastText[0] = '\0';
        s.repeatCount = 0;
        s.folding = true;
        s.path[0] = '\0';
        s.outputHook = nullptr;
    }
    std::wstring LogFile() const { return folder.path + L"\\ZovZDebugLog.txt"; }
    // The file as it stands, written out first.
    std::string LogBytes() {
        if (g_zovzDebugLog.file != nullptr)
            std::fflush(g_zovzDebugLog.file);
        return ZovZDebugTestFolder::Read(LogFile());
    }

    ZovZDebugTestFolder folder;
    wchar_t previousFolder[MAX_PATH];
    INT64S (*previousClock)() = nullptr;
};

}  // namespace

TEST_F(DebugLogTest, RepeatedTextsFoldIntoDotsAndACount) {
    struct Case {
        std::vector<const char*> texts;
        const char* body;  // after the opening line
    } cases[] = {
        {{"a\n", "a\n", "a\n", "b\n"}, "a\r\n..(x3)\r\nb\r\n"},
        {{"a\n", "b\n"}, "a\r\nb\r\n"},
        {{"a\n", "a\n", "b\n", "b\n", "a\n"}, "a\r\n.(x2)\r\nb\r\n.(x2)\r\na\r\n"},
        {{"a\n", "", nullptr, "a\n"}, "a\r\n."},  // empty texts write nothing, fold nothing
        {{"no line end", "no line end", "x"}, "no line end.(x2)\r\nx"},
    };
    for (const Case& c : cases) {
        ResetLog();
        ASSERT_TRUE(::DeleteFileW(LogFile().c_str()) || !ZovZDebugTestFolder::Exists(LogFile()));
        for (const char* text : c.texts)
            ZovZDebug::WriteLog(text);
        EXPECT_EQ(Stamp("Open", g_now) + c.body, LogBytes()) << c.body;
    }
}

TEST_F(DebugLogTest, PrintfFormatsIntoTheLogInTheCurrentFolder) {
    ZovZDebug::Printf("%s(%d) : %s\n", "file.cpp", 12, "text");
    ZovZDebug::Printf("%s(%d) : %s\n", "file.cpp", 12, "text");
    EXPECT_EQ(Stamp("Open", g_now) + "file.cpp(12) : text\r\n.", LogBytes());
    // The path field holds the log's absolute path in UTF-8, the folder's accented and Japanese
    // letters included: the file is made in that folder, not in one named from ANSI bytes.
    EXPECT_EQ(ZovZDebugTestFolder::Utf8(LogFile()), std::string(g_zovzDebugLog.path));
    EXPECT_TRUE(ZovZDebugTestFolder::Exists(LogFile()));
}

TEST_F(DebugLogTest, ClosingWritesTheCloseLineEvenAfterAPendingDot) {
    ZovZDebug::WriteLog("twice\n");
    ZovZDebug::WriteLog("twice\n");
    g_now += 75;
    ZovZDebug::CloseLog();
    EXPECT_EQ(nullptr, g_zovzDebugLog.file);
    EXPECT_FALSE(g_zovzDebugLog.dirty);
    EXPECT_EQ(Stamp("Open", g_now - 75) + "twice\r\n." + Stamp("Close", g_now), LogBytes());
    // The next write opens the file again, appends with a new opening line, and still folds.
    ZovZDebug::WriteLog("twice\n");
    ZovZDebug::WriteLog("other\n");
    EXPECT_EQ(Stamp("Open", g_now - 75) + "twice\r\n." + Stamp("Close", g_now) + Stamp("Open", g_now) +
                  ".(x3)\r\nother\r\n",
              LogBytes());
}

TEST_F(DebugLogTest, AppendsToWhatIsThereAndAnEmptyTextOnlyOpens) {
    FILE* f = ::_wfopen(LogFile().c_str(), L"wb");
    ASSERT_NE(nullptr, f);
    std::fputs("earlier\r\n", f);
    std::fclose(f);
    ZovZDebug::WriteLog(nullptr);
    EXPECT_EQ("earlier\r\n" + Stamp("Open", g_now), LogBytes());
    ZovZDebug::WriteLog("");
    ZovZDebug::Printf("%s", "");
    EXPECT_EQ("earlier\r\n" + Stamp("Open", g_now), LogBytes());
}

TEST_F(DebugLogTest, LongTextsAndFoldingOff) {
    const std::string longText = std::string(1100, 'L') + "\n";
    ZovZDebug::WriteLog(longText.c_str());
    ZovZDebug::WriteLog(longText.c_str());  // longer than the stored copy: never equal to it
    EXPECT_EQ(1023u, std::strlen(g_zovzDebugLog.lastText));
    std::string expected = Stamp("Open", g_now) + std::string(1100, 'L') + "\r\n" + std::string(1100, 'L') + "\r\n";
    EXPECT_EQ(expected, LogBytes());

    g_zovzDebugLog.folding = false;
    ZovZDebug::WriteLog("same\n");
    ZovZDebug::WriteLog("same\n");
    EXPECT_EQ('\0', g_zovzDebugLog.lastText[0]);
    EXPECT_EQ(expected + "same\r\nsame\r\n", LogBytes());
}

TEST_F(DebugLogTest, ReopensAfterMoreThanTenSeconds) {
    ZovZDebug::WriteLog("one\n");
    const INT64S opened = g_now;
    EXPECT_EQ(opened, g_zovzDebugLog.openTime);
    g_now = opened + 10;
    ZovZDebug::WriteLog("two\n");
    EXPECT_EQ(opened, g_zovzDebugLog.openTime);
    EXPECT_TRUE(g_zovzDebugLog.dirty);

    g_now = opened + 11;
    ZovZDebug::WriteLog("three\n");
    EXPECT_EQ(opened + 11, g_zovzDebugLog.openTime);  // closed and opened again, now
    EXPECT_FALSE(g_zovzDebugLog.dirty);
    ASSERT_NE(nullptr, g_zovzDebugLog.file);
    ZovZDebug::WriteLog("three\n");
    // A reopening writes no opening line, and folding goes on across it.
    EXPECT_EQ(Stamp("Open", opened) + "one\r\ntwo\r\nthree\r\n.", LogBytes());

    // A reopening of a clean log does nothing.
    ZovZDebug::ReopenLog();
    ZovZDebug::ReopenLog();
    EXPECT_EQ(opened + 11, g_zovzDebugLog.openTime);
}

TEST_F(DebugLogTest, AnOutputHookTakesTheTextAndTheFileIsNeverOpened) {
    static std::vector<std::string> taken;
    taken.clear();
    ZovZDebug::SetOutputHook([](const char* text) { taken.push_back(text); });
    ZovZDebug::Printf("%d-%s\n", 7, "seven");
    const std::string huge(40000, 'h');
    ZovZDebug::Printf("%s", huge.c_str());
    ZovZDebug::SetOutputHook(nullptr);
    ASSERT_EQ(2u, taken.size());
    EXPECT_EQ("7-seven\n", taken[0]);
    EXPECT_EQ(std::string(32767, 'h'), taken[1]);  // cut to the 32768-byte buffer
    EXPECT_EQ(nullptr, g_zovzDebugLog.file);
    EXPECT_FALSE(ZovZDebugTestFolder::Exists(LogFile()));
}

// A current folder whose absolute log path does not fit the 512-byte field gives no log; the field
// is never overrun and the state behind it stays intact.
TEST_F(DebugLogTest, APathTooLongForTheFieldGivesNoLog) {
    const std::wstring japanese80(80, L'\u8A9E');  // 240 bytes in UTF-8
    std::wstring deep = folder.MakeSub(folder.path, japanese80);
    ASSERT_FALSE(deep.empty());
    deep = folder.MakeSub(deep, japanese80);
    ASSERT_FALSE(deep.empty());
    ASSERT_TRUE(::SetCurrentDirectoryW(deep.c_str()));
    ASSERT_GE(ZovZDebugTestFolder::Utf8(deep + L"\\ZovZDebugLog.txt").size(), 512u);

    std::strcpy(g_zovzDebugLog.path, "C:\\elsewhere\\ZovZDebugLog.txt");
    g_zovzDebugLog.openTime = 1234;
    ZovZDebug::WriteLog("lost\n");
    EXPECT_EQ(nullptr, g_zovzDebugLog.file);
    EXPECT_STREQ("", g_zovzDebugLog.path);  // not the earlier path either
    EXPECT_EQ(1234, g_zovzDebugLog.openTime);
    EXPECT_FALSE(ZovZDebugTestFolder::Exists(deep + L"\\ZovZDebugLog.txt"));

    // One folder up the path fits again.
    const std::wstring shallow = folder.path + L"\\" + japanese80;
    ASSERT_TRUE(::SetCurrentDirectoryW(shallow.c_str()));
    ZovZDebug::WriteLog("found\n");
    ZovZDebug::CloseLog();
    EXPECT_EQ(Stamp("Open", g_now) + "found\r\n" + Stamp("Close", g_now),
              ZovZDebugTestFolder::Read(shallow + L"\\ZovZDebugLog.txt"));
}

// The log's own clock gives the seconds of the run-time's `time`.
TEST(ZovZDebugLogClock, CountsTheSecondsThatTimeGives) {
    const INT64S before = static_cast<INT64S>(std::time(nullptr));
    const INT64S clock = g_zovzDebugClock();
    const INT64S after = static_cast<INT64S>(std::time(nullptr));
    EXPECT_LE(before, clock);
    EXPECT_GE(after, clock);
}
