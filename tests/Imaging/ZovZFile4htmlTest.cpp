#include "ZovZFile4html.h"
#include <io.h>
#include <algorithm>
#include <share.h>
#include <cstdio>
#include <functional>
#include <memory>
#include "ImagingTestFolder.h"
#include "ZovZImagingGlobals.h"

namespace {
class File4htmlTest : public ImagingTestFolder {};

const wchar_t* const kUnicodeNames[] = {L"Café crème.bin", L"日本語のファイル.bin"};

// Open, write, read back, size, move and delete through a marked path: the wide calls reach the
// file under its real Unicode name.
TEST_F(File4htmlTest, MarkedUnicodePathsWorkThroughTheWideCalls) {
    for (const wchar_t* name : kUnicodeNames) {
        SCOPED_TRACE(testing::Message() << "name " << static_cast<int>(name[0]));
        const std::wstring moved = std::wstring(L"移動-é-") + name;
        ZovZFile4html f(Marked(name));
        const std::vector<unsigned char> data = Pattern(300);
        unsigned long done = 0;
        ASSERT_EQ(f.Create(ZOVZ_FILE_READWRITE), 0);
        EXPECT_EQ(f.Write(data.data(), 300, &done), 0);
        EXPECT_EQ(done, 300u);
        EXPECT_EQ(f.Seek(0, ZOVZ_FILE_BEGIN), 0);
        std::vector<unsigned char> back(300);
        EXPECT_EQ(f.Read(back.data(), 300, &done), 0);
        EXPECT_EQ(back, data);
        unsigned long size = 0;
        EXPECT_EQ(f.GetSize(&size), 0);
        EXPECT_EQ(size, 300u);
        EXPECT_EQ(f.Close(), 0);

        EXPECT_EQ(ReadBytes(name), data);
        EXPECT_TRUE(f.Exists());
        size = 0;
        EXPECT_EQ(f.GetSize(&size), 0);  // by path, without a stream
        EXPECT_EQ(size, 300u);
        INT64U size64 = 0;
        EXPECT_EQ(f.GetSize64(&size64), 0);
        EXPECT_EQ(size64, 300u);

        ZovZFile4html target(Marked(moved));
        EXPECT_EQ(f.Rename(target), 0);
        EXPECT_FALSE(Exists(name));
        EXPECT_EQ(ReadBytes(moved), data);
        EXPECT_EQ(target.Delete(), 0);
        EXPECT_FALSE(Exists(moved));
    }
}

TEST_F(File4htmlTest, PlainPathsUseTheNarrowCalls) {
    ZovZFile4html f(Plain("plain.bin"));
    ASSERT_EQ(f.Create(ZOVZ_FILE_WRITE), 0);
    EXPECT_EQ(f.Write("abc", 3, nullptr), 0);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(ReadBytes(L"plain.bin"), (std::vector<unsigned char>{'a', 'b', 'c'}));
    ZovZFile4html target(Plain("renamed.bin"));
    EXPECT_EQ(f.Rename(target), 0);
    EXPECT_TRUE(Exists(L"renamed.bin"));
    // A marked path cannot be moved to a plain name: both names go to the wide call.
    ZovZFile4html marked(Marked(L"renamed.bin"));
    EXPECT_EQ(marked.Rename(f), ZOVZ_FILE_ERR_RENAME);
    EXPECT_TRUE(Exists(L"renamed.bin"));
}

// Every status of the file, each from a file with the contents given (NULL: no file).
TEST_F(File4htmlTest, StatusTable) {
    struct Case {
        const char* what;
        const char* contents;
        std::function<INT16S(ZovZFile4html&)> action;
        INT16S expected;
    };
    unsigned long done = 12345;
    char buffer[16];
    const Case cases[] = {
        {"open a missing file", nullptr, [](ZovZFile4html& f) { return f.Open(ZOVZ_FILE_READ); }, ZOVZ_FILE_ERR_NOT_FOUND},
        {"open a missing file, bad mode", nullptr, [](ZovZFile4html& f) { return f.Open(9); }, ZOVZ_FILE_ERR_NOT_FOUND},
        {"open with mode 4", "x", [](ZovZFile4html& f) { return f.Open(4); }, ZOVZ_FILE_ERR_MODE},
        {"open with mode 0", "x", [](ZovZFile4html& f) { return f.Open(0); }, ZOVZ_FILE_ERR_MODE},
        {"open twice", "x", [](ZovZFile4html& f) { f.Open(ZOVZ_FILE_READ); return f.Open(ZOVZ_FILE_READ); }, ZOVZ_FILE_ERR_ALREADY_OPEN},
        {"create for reading", nullptr, [](ZovZFile4html& f) { return f.Create(ZOVZ_FILE_READ); }, ZOVZ_FILE_ERR_CREATE},
        {"create with mode 5", nullptr, [](ZovZFile4html& f) { return f.Create(5); }, ZOVZ_FILE_ERR_MODE},
        {"create an existing file", "x", [](ZovZFile4html& f) { return f.Create(ZOVZ_FILE_READWRITE); }, ZOVZ_FILE_ERR_EXISTS},
        {"read past the end", "abcd", [&](ZovZFile4html& f) { f.Open(ZOVZ_FILE_READ); return f.Read(buffer, 10, &done); }, ZOVZ_FILE_ERR_SHORT_READ},
        {"write to a read stream", "abcd", [&](ZovZFile4html& f) { f.Open(ZOVZ_FILE_READ); return f.Write("zz", 2, &done); }, ZOVZ_FILE_ERR_SHORT_WRITE},
        {"read a negative count", "abcd", [&](ZovZFile4html& f) { f.Open(ZOVZ_FILE_READ); return f.Read(buffer, -1, &done); }, ZOVZ_FILE_ERR_FAILED},
        {"write a negative count", "abcd", [&](ZovZFile4html& f) { f.Open(ZOVZ_FILE_READWRITE); return f.Write("zz", -2, &done); }, ZOVZ_FILE_ERR_FAILED},
        {"seek with origin 3", "abcd", [](ZovZFile4html& f) { f.Open(ZOVZ_FILE_READ); return f.Seek(0, 3); }, ZOVZ_FILE_ERR_SEEK},
        {"seek before the start", "abcd", [](ZovZFile4html& f) { f.Open(ZOVZ_FILE_READ); return f.Seek(-10, ZOVZ_FILE_BEGIN); }, ZOVZ_FILE_ERR_SEEK},
        {"close a closed file", "abcd", [](ZovZFile4html& f) { return f.Close(); }, ZOVZ_FILE_ERR_NOT_OPEN},
        {"flush a closed file", "abcd", [](ZovZFile4html& f) { return f.Flush(); }, ZOVZ_FILE_ERR_NOT_OPEN},
        {"flush an open file", "abcd", [](ZovZFile4html& f) { f.Open(ZOVZ_FILE_READ); return f.Flush(); }, 0},
        {"write closed", "abcd", [&](ZovZFile4html& f) { return f.Write("z", 1, &done); }, ZOVZ_FILE_ERR_NOT_OPEN},
        {"read closed", "abcd", [&](ZovZFile4html& f) { return f.Read(buffer, 1, &done); }, ZOVZ_FILE_ERR_NOT_OPEN},
        {"seek closed", "abcd", [](ZovZFile4html& f) { return f.Seek(0, ZOVZ_FILE_BEGIN); }, ZOVZ_FILE_ERR_NOT_OPEN},
        {"tell closed", "abcd", [&](ZovZFile4html& f) { return f.Tell(&done); }, ZOVZ_FILE_ERR_NOT_OPEN},
        {"set length closed", "abcd", [](ZovZFile4html& f) { return f.SetLength(10); }, ZOVZ_FILE_ERR_NOT_OPEN},
        {"size of a missing file", nullptr, [&](ZovZFile4html& f) { return f.GetSize(&done); }, ZOVZ_FILE_ERR_STAT},
        {"64-bit size of a missing file", nullptr, [](ZovZFile4html& f) { INT64U s; return f.GetSize64(&s); }, ZOVZ_FILE_ERR_STAT},
        {"delete a missing file", nullptr, [](ZovZFile4html& f) { return f.Delete(); }, ZOVZ_FILE_ERR_DELETE},
        {"move a missing file", nullptr, [this](ZovZFile4html& f) { ZovZFile4html t(Marked(L"t")); return f.Rename(t); }, ZOVZ_FILE_ERR_RENAME},
        {"reopen a never opened file", "abcd", [](ZovZFile4html& f) { return f.Reopen(); }, ZOVZ_FILE_ERR_NOT_OPEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::DeleteFileW(Full(L"f.bin").c_str());
        if (c.contents != nullptr)
            WriteBytes(L"f.bin", std::vector<unsigned char>(c.contents, c.contents + strlen(c.contents)));
        ZovZFile4html f(Marked(L"f.bin"));
        EXPECT_EQ(c.action(f), c.expected);
    }
    ::DeleteFileW(Full(L"f.bin").c_str());
}

TEST_F(File4htmlTest, TransfersReportWhatWasDone) {
    WriteBytes(L"f.bin", {1, 2, 3, 4});
    ZovZFile4html f(Marked(L"f.bin"));
    ASSERT_EQ(f.Open(ZOVZ_FILE_READ), 0);
    unsigned char buffer[10];
    unsigned long done = 0;
    EXPECT_EQ(f.Read(buffer, 10, &done), ZOVZ_FILE_ERR_SHORT_READ);
    EXPECT_EQ(done, 4u);
    done = 99;
    EXPECT_EQ(f.Read(buffer, -1, &done), ZOVZ_FILE_ERR_FAILED);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(f.Seek(1, ZOVZ_FILE_BEGIN), 0);
    INT64U done64 = 99;
    EXPECT_EQ(f.Read64(buffer, 2, &done64), 0);
    EXPECT_EQ(done64, 2u);
    EXPECT_EQ(buffer[0], 2);
    // From the end, then the current position.
    EXPECT_EQ(f.Seek(0, ZOVZ_FILE_END), 0);
    unsigned long at = 0;
    EXPECT_EQ(f.Tell(&at), 0);
    EXPECT_EQ(at, 4u);
    EXPECT_EQ(f.Seek(-3, ZOVZ_FILE_CURRENT), 0);
    INT64U at64 = 0;
    EXPECT_EQ(f.Tell64(&at64), 0);
    EXPECT_EQ(at64, 1u);
    EXPECT_EQ(f.Write64("z", 1, &done64), ZOVZ_FILE_ERR_SHORT_WRITE);
    EXPECT_EQ(done64, 0u);
}

// A position the run-time cannot tell (beyond 2 GB, past what a 32-bit position holds) is a
// failure, not the position 0xFFFFFFFF with success.
TEST_F(File4htmlTest, AnUntellablePositionIsAFailure) {
    ZovZFile4html f(Marked(L"far.bin"));
    ASSERT_EQ(f.Create(ZOVZ_FILE_READWRITE), 0);
    ASSERT_EQ(f.Seek(0x7FFFFFFF, ZOVZ_FILE_BEGIN), 0);
    if (f.Seek(16, ZOVZ_FILE_CURRENT) != 0)
        GTEST_SKIP() << "the run-time refuses positions beyond 2 GB";
    unsigned long at = 7;
    EXPECT_EQ(f.Tell(&at), ZOVZ_FILE_ERR_FAILED);
    EXPECT_EQ(at, 7u);
    INT64U at64 = 7;
    EXPECT_EQ(f.Tell64(&at64), ZOVZ_FILE_ERR_FAILED);
    EXPECT_EQ(at64, 0u);
}

// Close ends the open state: a closed object is not open and cannot be reopened, though it keeps
// the mode it had.
TEST_F(File4htmlTest, ClosedFileIsNotOpen) {
    WriteBytes(L"f.bin", Pattern(10));
    ZovZFile4html f(Marked(L"f.bin"));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetOpenMode(), 0);
    ASSERT_EQ(f.Open(ZOVZ_FILE_READWRITE), 0);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.Seek(6, ZOVZ_FILE_BEGIN), 0);
    EXPECT_EQ(f.Reopen(), 0);
    unsigned long at = 0;
    EXPECT_EQ(f.Tell(&at), 0);
    EXPECT_EQ(at, 6u);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetOpenMode(), ZOVZ_FILE_READWRITE);
    EXPECT_EQ(f.Reopen(), ZOVZ_FILE_ERR_NOT_OPEN);
}

// A reopening comes back in the same mode at the same position with the file's contents intact;
// a write-mode file in particular is not emptied, and others stay locked out as before.
TEST_F(File4htmlTest, ReopenKeepsContentsAndPosition) {
    const std::vector<unsigned char> data = Pattern(100);
    for (long mode : {ZOVZ_FILE_READ, ZOVZ_FILE_READWRITE, ZOVZ_FILE_WRITE}) {
        SCOPED_TRACE(mode);
        WriteBytes(L"f.bin", data);
        ZovZFile4html f(Marked(L"f.bin"));
        ASSERT_EQ(f.Open(mode), 0);
        if (mode == ZOVZ_FILE_WRITE) {  // opening for writing starts an empty file
            ASSERT_EQ(f.Write(data.data(), 100, nullptr), 0);
        }
        ASSERT_EQ(f.Seek(37, ZOVZ_FILE_BEGIN), 0);

        EXPECT_EQ(f.Reopen(), 0);
        EXPECT_EQ(f.GetOpenMode(), mode);
        unsigned long at = 0;
        EXPECT_EQ(f.Tell(&at), 0);
        EXPECT_EQ(at, 37u);
        unsigned long size = 0;
        EXPECT_EQ(f.GetSize(&size), 0);
        EXPECT_EQ(size, 100u);
        ZovZFile4html other(Marked(L"f.bin"));
        EXPECT_EQ(other.Open(ZOVZ_FILE_READ), mode == ZOVZ_FILE_READ ? 0 : ZOVZ_FILE_ERR_OPEN);
        other.Close();

        std::vector<unsigned char> expected = data;
        if (mode == ZOVZ_FILE_READ) {
            unsigned char got[3] = {};
            EXPECT_EQ(f.Read(got, 3, nullptr), 0);
            EXPECT_EQ(std::vector<unsigned char>(got, got + 3), std::vector<unsigned char>(&data[37], &data[40]));
        } else {
            EXPECT_EQ(f.Write("XYZ", 3, nullptr), 0);  // lands where the reopened file stood
            std::copy_n("XYZ", 3, expected.begin() + 37);
        }
        EXPECT_EQ(f.Close(), 0);
        EXPECT_EQ(ReadBytes(L"f.bin"), expected);
    }
}

TEST_F(File4htmlTest, CreateOrOpenKeepsAnExistingFile) {
    WriteBytes(L"f.bin", {9, 8, 7});
    ZovZFile4html f(Marked(L"f.bin"));
    EXPECT_EQ(f.CreateOrOpen(ZOVZ_FILE_READWRITE), 0);  // "rb+": nothing is cut
    unsigned long size = 0;
    EXPECT_EQ(f.GetSize(&size), 0);
    EXPECT_EQ(size, 3u);
    f.Close();
    ZovZFile4html g(Marked(L"new.bin"));
    EXPECT_EQ(g.CreateOrOpen(ZOVZ_FILE_READWRITE), 0);
    EXPECT_EQ(g.GetOpenMode(), ZOVZ_FILE_READWRITE);
    EXPECT_TRUE(Exists(L"new.bin"));
}

TEST_F(File4htmlTest, SetLengthOnlyLengthens) {
    WriteBytes(L"f.bin", Pattern(40));
    ZovZFile4html f(Marked(L"f.bin"));
    ASSERT_EQ(f.Open(ZOVZ_FILE_READWRITE), 0);
    EXPECT_EQ(f.SetLength(100), 0);
    EXPECT_EQ(f.SetLength(10), ZOVZ_FILE_ERR_SETLENGTH);
    EXPECT_EQ(f.SetLength(100), 0);
    f.Close();
    std::vector<unsigned char> expected = Pattern(40);
    expected.resize(100, 0);
    EXPECT_EQ(ReadBytes(L"f.bin"), expected);
}

// Bytes written but still buffered in the stream belong to the file. Read without a flush, the
// length on disk is short, and the zero byte that would lengthen the file lands inside the data
// as the buffer is written out. Shown first with the plain stream, then through the file class.
TEST_F(File4htmlTest, SetLengthCountsBufferedWrites) {
    const std::vector<unsigned char> data(120, 0xAB);
    {
        FILE* raw = ::_wfsopen(Full(L"raw.bin").c_str(), L"wb+", _SH_DENYRW);
        ASSERT_NE(raw, nullptr);
        ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), raw), data.size());
        const long unflushed = ::_filelength(::_fileno(raw));
        EXPECT_LT(unflushed, 100) << "the stream wrote its buffer out early";
        // What lengthening to 100 did with that short length: the byte at 99 becomes 0.
        std::fseek(raw, 99, SEEK_SET);
        std::fputc(0, raw);
        std::fclose(raw);
        std::vector<unsigned char> corrupted = data;
        corrupted[99] = 0;
        EXPECT_EQ(ReadBytes(L"raw.bin"), corrupted);
    }
    ZovZFile4html f(Marked(L"f.bin"));
    ASSERT_EQ(f.Create(ZOVZ_FILE_READWRITE), 0);
    unsigned long done = 0;
    ASSERT_EQ(f.Write(data.data(), 120, &done), 0);
    EXPECT_EQ(f.SetLength(100), ZOVZ_FILE_ERR_SETLENGTH);  // the file is already 120 bytes long
    ASSERT_EQ(f.Write(data.data(), 20, &done), 0);
    EXPECT_EQ(f.SetLength(200), 0);
    f.Close();
    std::vector<unsigned char> expected(140, 0xAB);
    expected.resize(200, 0);
    EXPECT_EQ(ReadBytes(L"f.bin"), expected);
}

TEST_F(File4htmlTest, SizeIncludesBufferedWrites) {
    for (long mode : {ZOVZ_FILE_READWRITE, ZOVZ_FILE_WRITE}) {
        SCOPED_TRACE(mode);
        ::DeleteFileW(Full(L"f.bin").c_str());
        ZovZFile4html f(Marked(L"f.bin"));
        ASSERT_EQ(f.Create(mode), 0);
        ASSERT_EQ(f.Write("0123456789", 10, nullptr), 0);
        unsigned long size = 0;
        EXPECT_EQ(f.GetSize(&size), 0);
        EXPECT_EQ(size, 10u);
        INT64U size64 = 0;
        EXPECT_EQ(f.GetSize64(&size64), 0);
        EXPECT_EQ(size64, 10u);
    }
}

// Mode 1 lets others read; modes 2 and 3 lock others out.
TEST_F(File4htmlTest, SharingRuleOfTheModes) {
    struct Case {
        long first;
        long second;
        INT16S expected;
    };
    const Case cases[] = {
        {ZOVZ_FILE_READ, ZOVZ_FILE_READ, 0},
        {ZOVZ_FILE_READ, ZOVZ_FILE_READWRITE, ZOVZ_FILE_ERR_OPEN},
        {ZOVZ_FILE_READ, ZOVZ_FILE_WRITE, ZOVZ_FILE_ERR_OPEN},
        {ZOVZ_FILE_READWRITE, ZOVZ_FILE_READ, ZOVZ_FILE_ERR_OPEN},
        {ZOVZ_FILE_WRITE, ZOVZ_FILE_READ, ZOVZ_FILE_ERR_OPEN},
        {ZOVZ_FILE_WRITE, ZOVZ_FILE_WRITE, ZOVZ_FILE_ERR_OPEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        WriteBytes(L"日本.bin", Pattern(8));
        ZovZFile4html first(Marked(L"日本.bin"));
        ZovZFile4html second(Marked(L"日本.bin"));
        ASSERT_EQ(first.Open(c.first), 0);
        EXPECT_EQ(second.Open(c.second), c.expected);
        EXPECT_EQ(second.IsOpen(), c.expected == 0);
        first.Close();
        second.Close();
    }
}

TEST_F(File4htmlTest, OpenFileCounterFollowsTheStreams) {
    WriteBytes(L"f.bin", Pattern(8));
    const INT32S before = g_zovzOpenFileCounter.value;
    {
        ZovZFile4html f(Marked(L"f.bin"));
        ASSERT_EQ(f.Open(ZOVZ_FILE_READ), 0);
        EXPECT_EQ(g_zovzOpenFileCounter.value, before + 1);
        EXPECT_EQ(f.Close(), 0);
        EXPECT_EQ(g_zovzOpenFileCounter.value, before);
        EXPECT_EQ(f.Open(9), ZOVZ_FILE_ERR_MODE);
        EXPECT_EQ(g_zovzOpenFileCounter.value, before);
        ASSERT_EQ(f.Open(ZOVZ_FILE_READ), 0);
    }
    EXPECT_EQ(g_zovzOpenFileCounter.value, before);  // destruction closed it
}
}  // namespace
