#include <gtest/gtest.h>
#include "../support/GuardedText.h"
#include <windows.h>
#include <cstring>
#include <random>
#include <string>
#include "PathTestHelpers.h"
#include "ShellTestSupport.h"
#include "ZovYPathRecord.h"
#include "ZovYPathSpecA.h"
#include "ZovYPathSpecDirA.h"
#include "ZovYshShellItemIDList.h"
#include "ZovZInterfaceRegistry.h"

namespace {


std::string HexOf(const ZovYshShellItemIDList* list) {
    if (list == nullptr)
        return std::string();
    ZovZString hex;
    return list->ToHex(hex).GetString();
}

// An identifier list of one item of the given size (bytes, its own length field included).
std::string HexOfOneItemList(size_t itemSize) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    auto byte = [&](unsigned v) {
        hex += kDigits[(v >> 4) & 15];
        hex += kDigits[v & 15];
    };
    byte(itemSize & 0xFF);
    byte((itemSize >> 8) & 0xFF);
    for (size_t i = 2; i < itemSize; ++i)
        byte(0x41);
    byte(0);
    byte(0);
    return hex;
}

class ZovYPathRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ZovZInterfaceRegistry::Init(); }
    DefaultPathCodePage utf8{kZovZCodePageUtf8};
};
}  // namespace

TEST_F(ZovYPathRecordTest, LengthDigitsAndRecordFraming) {
    struct Digit {
        char c;
        int value;
    };
    const Digit digits[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'Z', 35}, {'a', 10}, {'z', 35},
                            {'/', 255}, {':', 255}, {'@', 255}, {'[', 255}, {'`', 255}, {'{', 255},
                            {'\x80', 255}, {'\0', 255}};
    for (const Digit& d : digits) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(d.c)));
        EXPECT_EQ(d.value, ZovYRecordDigitValue(d.c));
    }
    EXPECT_EQ("0", Text(ZovYRecordLengthDigit(0)));
    EXPECT_EQ("Z", Text(ZovYRecordLengthDigit(35)));
    EXPECT_EQ("", Text(ZovYRecordLengthDigit(36)));

    struct Frame {
        int length;
        const char* header;  // "" when no record is written
    };
    const Frame frames[] = {{0, ""}, {1, "0001"}, {10, "000A"}, {300, "012C"}, {4095, "0FFF"},
                            {4096, "0G00"}, {9215, "0ZFF"}, {9216, ""}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.length);
        const ZovZString payload(std::string(static_cast<size_t>(f.length), 'p').c_str(), 0x7FFFFFFF, 1252);
        const ZovZString record = ZovYEncodeRecord('0', payload);
        EXPECT_EQ(1252u, record.codePage);
        if (f.header[0] == '\0') {
            EXPECT_TRUE(record.IsEmpty());
            continue;
        }
        ASSERT_EQ(f.length + 4, record.GetLength());
        EXPECT_EQ(f.header, Text(record).substr(0, 4));
        size_t pos = 0;
        ZovYRecordView view;
        ASSERT_EQ(0, ZovYReadRecord(record.GetString(), static_cast<size_t>(record.GetLength()), &pos, &view));
        EXPECT_EQ(f.length, view.length);
        EXPECT_EQ(static_cast<size_t>(record.GetLength()), pos);
    }
}

// Folders through the record text and back: path strings of every shape, lists or none, and the
// code pages that the records are converted between.
TEST_F(ZovYPathRecordTest, FoldersRoundTrip) {
    ScratchFolder scratch(L"rec_dir");
    ZovYshShellItemIDList* scratchList = ZovYshShellItemIDList::ParseDisplayName(scratch.Path().c_str(), nullptr);
    ASSERT_NE(nullptr, scratchList);
    const ZovYshShellItemIDList desktopList;
    struct Case {
        const wchar_t* path;  // nullptr: none
        const ZovYshShellItemIDList* list;
        INT32U codePage;
        const char* expected;  // the whole text when it is fixed
    };
    const Case cases[] = {
        {L"C:\\Photos", nullptr, kZovZCodePageUtf8, "000AC:/Photos/"},
        {L"\\\\server\\share\\dir", nullptr, kZovZCodePageUtf8, "0013//server/share/dir/"},
        {L"C:\\Café 日本", nullptr, kZovZCodePageUtf8, nullptr},
        {L"C:\\Café", nullptr, 1252, "0008C:/Caf\xE9/"},
        {L"C:\\日本", nullptr, kZovZCodePageEscaped, nullptr},
        {nullptr, scratchList, kZovZCodePageUtf8, nullptr},
        {nullptr, &desktopList, kZovZCodePageUtf8, "10040000"},
        {scratch.Path().c_str(), scratchList, kZovZCodePageUtf8, nullptr},
        {scratch.Path().c_str(), scratchList, 1252, nullptr},
        {scratch.Path().c_str(), scratchList, kZovZCodePageEscaped, nullptr},
        {nullptr, nullptr, kZovZCodePageUtf8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? Utf8(c.path) : "(no path)");
        SCOPED_TRACE(c.codePage);
        ZovYPathSpecDirA folder;
        folder.codePage = c.codePage;
        folder.pathString.codePage = c.codePage;
        if (c.list != nullptr)
            folder.SetIDList(c.list);
        if (c.path != nullptr) {
            ASSERT_EQ(0, folder.SetPath(CStringW(c.path)));
        }
        ZovZString text;
        ASSERT_EQ(0, folder.GetString(text));
        EXPECT_EQ(c.codePage, text.codePage);
        if (c.expected != nullptr) {
            EXPECT_EQ(c.expected, Text(text));
        }
        // Records in order: the path first, the list after it, each framed with what it holds.
        const std::string t = Text(text);
        size_t pos = 0;
        int records = 0;
        while (pos < t.size()) {
            ZovYRecordView view;
            ASSERT_EQ(0, ZovYReadRecord(t.c_str(), t.size(), &pos, &view));
            EXPECT_EQ(records == 0 && c.path != nullptr ? '0' : '1', view.type);
            ++records;
        }
        EXPECT_EQ((c.path ? 1 : 0) + (c.list ? 1 : 0), records);

        ZovYPathSpecDirA back;
        back.codePage = c.codePage;
        back.pathString.codePage = c.codePage;
        back.SetPath(CStringW(L"D:\\Old"));  // replaced by the text
        EXPECT_EQ(t.empty() ? -1 : 0, back.SetString(t.c_str()));
        EXPECT_EQ(Text(folder.pathString), Text(back.pathString));
        EXPECT_EQ(Wide(folder.GetPathW()), Wide(back.GetPathW()));
        EXPECT_EQ(HexOf(folder.idList.object), HexOf(back.idList.object));
    }
    delete scratchList;
}

// File paths through the record text: the plain path, the records, a list that stands alone and
// gives the folder through its parent.
TEST_F(ZovYPathRecordTest, FilePathsRoundTrip) {
    ScratchFolder scratch(L"rec_file");
    const std::wstring filePath = scratch / L"Données 日本.txt";
    ASSERT_TRUE(WriteTestFile(filePath));
    ZovYshShellItemIDList* fileList = ZovYshShellItemIDList::ParseDisplayName(filePath.c_str(), nullptr);
    ASSERT_NE(nullptr, fileList);

    ZovYPathSpecA photo;
    ASSERT_EQ(0, photo.SetPath(CStringW(L"C:\\Photos\\IMG_0001.JPG")));
    ZovZString text;
    EXPECT_EQ(0, photo.GetString(text, false));
    EXPECT_EQ("C:/Photos/IMG_0001.JPG", Text(text));
    EXPECT_EQ(0, photo.GetString(text, true));
    EXPECT_EQ("0016C:/Photos/IMG_0001.JPG", Text(text));
    EXPECT_EQ("C:/Photos/", Text(photo.GetDirString()));

    struct Case {
        const wchar_t* path;
        bool withList;
    };
    const Case cases[] = {
        {L"C:\\Photos\\IMG_0001.JPG", false},
        {L"\\\\server\\share\\a b\\c.tif", false},
        {L"C:\\Fotos\\Café 日本.jpg", false},
        {filePath.c_str(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.path));
        ZovYPathSpecA path;
        if (c.withList)
            ASSERT_EQ(0, path.SetIDList(fileList));
        else
            ASSERT_EQ(0, path.SetPath(CStringW(c.path)));
        ASSERT_EQ(0, path.GetString(text, true));
        ZovYPathSpecA back;
        back.SetPath(CStringW(L"D:\\old.txt"));
        ASSERT_EQ(0, back.SetString(text.GetString(), true));
        EXPECT_EQ(c.path, Wide(back.GetPathW()));
        EXPECT_EQ(HexOf(path.idList.object), HexOf(back.idList.object));
        ZovZString plain;
        ASSERT_EQ(0, path.GetString(plain, false));
        ZovYPathSpecA fromPlain;
        EXPECT_EQ(0, fromPlain.SetString(plain.GetString(), false));
        EXPECT_EQ(c.path, Wide(fromPlain.GetPathW()));
    }

    // A text of the list alone: no folder text, the folder derived from the list's parent.
    ZovZString listOnly(nullptr, 0, kZovZCodePageUtf8);
    ZovZString hex;
    ASSERT_EQ(0, ZovYAppendRecord(listOnly, '1', fileList->ToHex(hex)));
    ZovYPathSpecA known;
    ASSERT_EQ(0, known.SetString(listOnly.GetString(), true));
    EXPECT_TRUE(known.GetDirString().IsEmpty());
    EXPECT_EQ(scratch.Path(), Wide(known.GetDirA().GetPathW()));
    known.RefreshDirFromIDList();
    ASSERT_NE(nullptr, known.dir.idList.object);
    EXPECT_EQ(scratch.Path(), Wide(known.dir.GetPathW()));

    // A list that is not a file is refused for a file path; the path read before it stays.
    ZovYshShellItemIDList* folderList = ZovYshShellItemIDList::ParseDisplayName(scratch.Path().c_str(), nullptr);
    ASSERT_NE(nullptr, folderList);
    ZovZString withFolder(nullptr, 0, kZovZCodePageUtf8);
    ASSERT_EQ(0, ZovYAppendRecord(withFolder, '0', ZovZString("C:/a/b.txt", 0x7FFFFFFF, kZovZCodePageUtf8)));
    ASSERT_EQ(0, ZovYAppendRecord(withFolder, '1', folderList->ToHex(hex)));
    ZovYPathSpecA refused;
    EXPECT_EQ(-2, refused.SetString(withFolder.GetString(), true));
    EXPECT_EQ(nullptr, refused.idList.object);
    EXPECT_EQ(L"C:\\a\\b.txt", Wide(refused.GetPathW()));
    delete folderList;
    delete fileList;
}

// Each record is framed with the length of the text it really holds after conversion into the
// text's code page, and what cannot be framed or converted is a failure, not a shorter text.
TEST_F(ZovYPathRecordTest, WritersFrameWhatTheyWriteAndReportWhatTheyCannot) {
    ZovYPathSpecA cafe;
    ASSERT_EQ(0, cafe.SetPath(CStringW(L"C:\\Café\\x.txt")));  // folder and file held in UTF-8
    cafe.codePage = 1252;
    ZovZString text;
    ASSERT_EQ(0, cafe.GetString(text, true));
    EXPECT_EQ("000DC:/Caf\xE9/x.txt", Text(text));  // é is one byte in 1252
    ZovYPathSpecA back;
    back.codePage = 1252;
    ASSERT_EQ(0, back.SetString(text.GetString(), true));
    EXPECT_EQ(L"C:\\Café\\x.txt", Wide(back.GetPathW()));

    ZovYPathSpecA japanese;
    ASSERT_EQ(0, japanese.SetPath(CStringW(L"C:\\日本\\x.txt")));
    japanese.codePage = 1252;
    text = "stale";
    EXPECT_EQ(-1, japanese.GetString(text, true));
    EXPECT_TRUE(text.IsEmpty());

    // Path texts of the longest length a record frames, and one byte longer.
    for (int length : {kZovYRecordMaxPayload, kZovYRecordMaxPayload + 1}) {
        SCOPED_TRACE(length);
        ZovYPathSpecDirA folder;
        const std::string path = "C:/" + std::string(static_cast<size_t>(length - 4), 'a') + "/";
        ASSERT_EQ(0, folder.SetPath(ZovZString(path.c_str(), 0x7FFFFFFF, kZovZCodePageUtf8)));
        ASSERT_EQ(length, folder.pathString.GetLength());
        text = "stale";
        if (length <= kZovYRecordMaxPayload) {
            ASSERT_EQ(0, folder.GetString(text));
            EXPECT_EQ("0ZFF", Text(text).substr(0, 4));
            ZovYPathSpecDirA back2;
            EXPECT_EQ(0, back2.SetString(text.GetString()));
            EXPECT_EQ(path, Text(back2.pathString));
        } else {
            EXPECT_EQ(-1, folder.GetString(text));
            EXPECT_TRUE(text.IsEmpty());
        }
    }
    // An identifier list of 4607 bytes fits a record (9214 digits); one of 4608 does not.
    for (size_t listBytes : {size_t(4607), size_t(4608)}) {
        SCOPED_TRACE(listBytes);
        ZovYshShellItemIDList list(HexOfOneItemList(listBytes - 2).c_str());
        ASSERT_EQ(listBytes, list.GetSize());
        ZovYPathSpecDirA folder;
        folder.SetIDList(&list);
        text = "stale";
        if (listBytes == 4607) {
            ASSERT_EQ(0, folder.GetString(text));
            ZovYPathSpecDirA back2;
            EXPECT_EQ(0, back2.SetString(text.GetString()));
            EXPECT_EQ(HexOf(&list), HexOf(back2.idList.object));
        } else {
            EXPECT_EQ(-1, folder.GetString(text));
            EXPECT_TRUE(text.IsEmpty());
        }
    }
}

// Texts that no writer produces: refused with -1 and nothing read past their end; what records
// before the fault set stays, everything else is cleared.
TEST_F(ZovYPathRecordTest, MalformedTextsAreRefused) {
    GuardedText guard;
    ASSERT_TRUE(guard.ok());
    const std::string photos = "000AC:/Photos/";
    struct Case {
        std::string text;
        INT16S folderStatus;
        INT16S fileStatus;
        const char* folderPath;  // the folder's path string afterwards
    };
    const Case cases[] = {
        {"", -1, 0, ""},
        {"2000", -1, -1, ""},
        {"0", -1, -1, ""},
        {"00", -1, -1, ""},
        {"000", -1, -1, ""},
        {"1", -1, -1, ""},
        {"0005C:/", -1, -1, ""},  // the length runs past the end
        {photos + "0", -1, -1, "C:/Photos/"},
        {photos + "2", -1, -1, "C:/Photos/"},
        {photos + "000FC:/", -1, -1, "C:/Photos/"},
        {"0!05C:/ab", -1, -1, ""},  // '!' counts 255: far past the end
        {"0000", 0, 0, ""},          // an empty path: cleared
        {"1004ZZZZ", -1, -1, ""},    // not hexadecimal: no list, never the desktop
        {"1003ABC", -1, -1, ""},
        {"1006040000", -1, -1, ""},  // an item that runs past the list
        {photos + "0004D:/x", 0, 0, "D:/x/"},  // a later record overrides
        {"000ac:/Photos/", 0, 0, "c:/Photos/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* placed = guard.Place(c.text);
        ZovYPathSpecDirA folder;
        folder.SetPath(CStringW(L"E:\\Before"));
        ZovYshShellItemIDList desktop;
        folder.SetIDList(&desktop);
        folder.SetPath(CStringW(L"E:\\Before"));
        EXPECT_EQ(c.folderStatus, folder.SetString(placed));
        EXPECT_EQ(c.folderPath, Text(folder.pathString));
        EXPECT_EQ(nullptr, folder.idList.object);

        ZovYPathSpecA file;
        file.SetPath(CStringW(L"E:\\Before\\x.txt"));
        EXPECT_EQ(c.fileStatus, file.SetString(placed, true));
        EXPECT_EQ(nullptr, file.idList.object);
        if (c.folderPath[0] == '\0') {
            EXPECT_FALSE(file.IsSet());
        }
    }
    // A lower-case length: 300 bytes as 12c.
    const std::string long300 = "C:/" + std::string(296, 'b') + "/";
    ZovYPathSpecDirA folder;
    EXPECT_EQ(0, folder.SetString(guard.Place("012c" + long300)));
    EXPECT_EQ(long300, Text(folder.pathString));
}

// Random texts, each placed right before an inaccessible page: the readers stay inside them.
TEST_F(ZovYPathRecordTest, RandomTextsNeverReadPastTheirEnd) {
    GuardedText guard;
    ASSERT_TRUE(guard.ok());
    std::mt19937 random(20261216);
    // Type bytes, digits of every kind and path bytes. The file path gets no '1' records: a well-formed
    // random list would be handed to the shell, whose reading of item contents is not under test.
    const std::string folderAlphabet = "0011112AZzfF09:/\\C.\x80\xE9!";
    const std::string fileAlphabet = "0000002AZzfF09:/\\C.\x80\xE9!";
    for (int round = 0; round < 20000; ++round) {
        const bool forFile = (round % 4) == 3;
        const std::string& alphabet = forFile ? fileAlphabet : folderAlphabet;
        std::string bytes(random() % 24, '\0');
        for (char& b : bytes)
            b = alphabet[random() % alphabet.size()];
        const char* placed = guard.Place(bytes);
        size_t pos = 0;
        ZovYRecordView view;
        while (pos < bytes.size() && ZovYReadRecord(placed, bytes.size(), &pos, &view) == 0)
            ASSERT_LE(view.payload + view.length, placed + bytes.size());
        if (forFile) {
            ZovYPathSpecA file;
            const INT16S status = file.SetString(placed, true);
            EXPECT_TRUE(status == 0 || status < 0);
        } else {
            ZovYPathSpecDirA folder;
            const INT16S status = folder.SetString(placed);
            EXPECT_TRUE(status == 0 || status == -1);
        }
    }
}
