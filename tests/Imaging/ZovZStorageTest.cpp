#include "ZovZStorageFile.h"
#include <cstring>
#include <memory>
#include "ImagingTestFolder.h"

namespace {
// The base storage with a size of its own, as a derived storage would keep one.
class SizedStorage : public ZovZStorage {
public:
    SizedStorage(long n, long at) {
        size = n;
        position = at;
    }
};

// A storage in memory that records what is written to it: the peer of the storage file in the
// copy tests. Reads leave the count as asked when told to fail, as a storage without its stream does.
class MemoryStorage : public ZovZStorage {
public:
    explicit MemoryStorage(std::vector<unsigned char> d = {}) : data(std::move(d)) {}

    INT16S Seek(long offset, long origin) override {
        if (origin == ZOVZ_STORAGE_BEGIN)
            position = offset;
        return 0;
    }
    INT16S SetSize(long n) override {
        data.resize(static_cast<size_t>(n));
        return 0;
    }
    long GetSize() override { return static_cast<long>(data.size()); }
    INT16S Read(void* buffer, long* count) override {
        ++reads;
        if (failReads)
            return ZOVZ_STORAGE_ERR_FAILED;
        const long n = std::min<long>(*count, GetSize() - position);
        std::memcpy(buffer, data.data() + position, static_cast<size_t>(n));
        position += n;
        const bool shortRead = n < *count;
        *count = n;
        return shortRead ? ZOVZ_STORAGE_ERR_SHORT_READ : 0;
    }
    INT16S Write(const void* buffer, long* count) override {
        ++writes;
        const unsigned char* b = static_cast<const unsigned char*>(buffer);
        if (position + *count > GetSize())
            data.resize(static_cast<size_t>(position + *count));
        std::copy(b, b + *count, data.begin() + position);
        position += *count;
        return 0;
    }
    unsigned long GetCapabilities() override { return capabilities; }

    std::vector<unsigned char> data;
    bool failReads = false;
    int reads = 0;
    int writes = 0;
    unsigned long capabilities = 0xE3;
};

TEST(StorageBaseTest, SeekHoldsThePositionWithinTheSize) {
    struct Case {
        long offset;
        long origin;
        long expected;
    };
    const Case cases[] = {
        {10, ZOVZ_STORAGE_END, 90}, {-5, ZOVZ_STORAGE_BEGIN, 0},   {30, ZOVZ_STORAGE_CURRENT, 70},
        {500, ZOVZ_STORAGE_BEGIN, 100}, {7, 9, 40}, {-200, ZOVZ_STORAGE_END, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        SizedStorage s(100, 40);
        EXPECT_EQ(s.Seek(c.offset, c.origin), 0);
        EXPECT_EQ(s.GetPosition(), c.expected);
    }
}

TEST(StorageBaseTest, ShrinkingBringsThePositionBack) {
    SizedStorage s(100, 90);
    EXPECT_EQ(s.SetSize(50), 0);
    EXPECT_EQ(s.GetPosition(), 50);
    EXPECT_EQ(s.SetSize(200), 0);
    EXPECT_EQ(s.GetPosition(), 50);
    EXPECT_EQ(s.GetSize(), 200);
}

TEST(StorageBaseTest, UnsupportedOperations) {
    SizedStorage s(10, 0);
    char buffer[4];
    long count = 4;
    EXPECT_EQ(s.Write(buffer, &count), ZOVZ_STORAGE_ERR_UNSUPPORTED);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(s.Read(buffer, &count), ZOVZ_STORAGE_ERR_UNSUPPORTED);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(s.GetType(), 0);
    EXPECT_EQ(s.GetCapabilities(), 0xE3u);
    ZovZString name;
    EXPECT_EQ(s.GetName(name), -1);
    ZovZCacheManKey key;
    EXPECT_EQ(s.GetCacheManKey(&key), -1);
    unsigned long r2 = 5;
    EXPECT_EQ(s.Reserved2(&r2), 0);
    EXPECT_EQ(r2, 0u);
    // The container handed in is released: the object it shared loses that reference.
    ZovZObjContainer holder;
    holder.SetContents(new SizedStorage(1, 0), sizeof(SizedStorage));
    EXPECT_EQ(s.Reserved6(holder), -1);
    EXPECT_EQ(holder.contents->refCount, 1);
}

TEST(StorageFileStatusTest, FileStatusesMapToStorageStatuses) {
    const INT16S table[][2] = {{0, 0},           {-10510, -10605}, {-10511, -10606}, {-10515, -10601},
                               {-10516, -10602}, {-10518, -10604}, {-10521, -10603}, {-10503, -10001},
                               {-10320, -10001}, {-1, -10001}};
    for (const auto& row : table)
        EXPECT_EQ(ZovZStorageFile::MapFileStatus(row[0]), row[1]) << row[0];
}

class StorageFileTest : public ImagingTestFolder {};

TEST_F(StorageFileTest, SeekReadWriteFollowTheFile) {
    ZovZStorageFile s(Marked(L"ストレージ.bin"));
    EXPECT_EQ(s.GetType(), 3);
    ASSERT_EQ(s.Create(ZOVZ_FILE_READWRITE), 0);
    const std::vector<unsigned char> data = Pattern(130);
    long count = 130;
    EXPECT_EQ(s.Write(data.data(), &count), 0);
    EXPECT_EQ(count, 130);
    EXPECT_EQ(s.GetPosition(), 130);
    EXPECT_EQ(s.GetSize(), 130);

    EXPECT_EQ(s.Seek(0, ZOVZ_STORAGE_END), 0);
    EXPECT_EQ(s.GetPosition(), 130);
    EXPECT_EQ(s.Seek(10, ZOVZ_STORAGE_END), 0);  // past the end, unlike the base
    EXPECT_EQ(s.GetPosition(), 140);
    EXPECT_EQ(s.Seek(100, ZOVZ_STORAGE_BEGIN), 0);
    EXPECT_EQ(s.GetPosition(), 100);
    EXPECT_EQ(s.Seek(-10, ZOVZ_STORAGE_CURRENT), 0);
    EXPECT_EQ(s.GetPosition(), 90);
    EXPECT_EQ(s.Seek(10, ZOVZ_STORAGE_CURRENT), 0);

    std::vector<unsigned char> back(100);
    count = 100;
    EXPECT_EQ(s.Read(back.data(), &count), ZOVZ_STORAGE_ERR_SHORT_READ);
    EXPECT_EQ(count, 30);
    EXPECT_EQ(s.GetPosition(), 130);
    EXPECT_TRUE(std::equal(data.begin() + 100, data.end(), back.begin()));

    EXPECT_EQ(s.Seek(-1, ZOVZ_STORAGE_BEGIN), ZOVZ_STORAGE_ERR_SEEK);
    EXPECT_EQ(s.GetPosition(), 130);  // read again from the file

    EXPECT_EQ(s.SetSize(200), 0);
    EXPECT_EQ(s.GetSize(), 200);
    EXPECT_EQ(s.GetPosition(), 200);
    EXPECT_EQ(s.SetSize(100), ZOVZ_STORAGE_ERR_FAILED);  // never shortened
    EXPECT_EQ(s.GetSize(), 200);

    ZovZString name;
    EXPECT_EQ(s.GetName(name), 0);
    EXPECT_EQ(name.codePage, kZovZCodePageEscaped);
    EXPECT_TRUE(name == Marked(L"ストレージ.bin").GetString());
}

TEST_F(StorageFileTest, WithoutAStream) {
    WriteBytes(L"s.bin", Pattern(64));
    ZovZStorageFile s(Marked(L"s.bin"));
    char buffer[16];
    long count = 16;
    EXPECT_EQ(s.Read(buffer, &count), ZOVZ_STORAGE_ERR_FAILED);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(s.GetPosition(), -1);
    EXPECT_EQ(s.GetSize(), 64);  // by path
    EXPECT_EQ(s.Write(buffer, &count), ZOVZ_STORAGE_ERR_FAILED);
    EXPECT_EQ(s.SetSize(100), ZOVZ_STORAGE_ERR_FAILED);
    ZovZStorageFile missing(Marked(L"missing.bin"));
    EXPECT_EQ(missing.GetSize(), 0);
}

TEST_F(StorageFileTest, CopyBetweenStorages) {
    const std::vector<unsigned char> data = Pattern(1000, 3);
    struct Case {
        const char* what;
        long chunk;
        int reads;
    };
    const Case cases[] = {{"chunk 0: one block", 0, 1}, {"chunk 7", 7, 143}, {"chunk of the size", 1000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStorage source(data);
        ::DeleteFileW(Full(L"copy.bin").c_str());
        ZovZStorageFile target(Marked(L"copy.bin"));
        ASSERT_EQ(target.Create(ZOVZ_FILE_READWRITE), 0);
        EXPECT_EQ(target.CopyFrom(&source, c.chunk), 0);
        EXPECT_EQ(source.reads, c.reads);
        target.Close();
        EXPECT_EQ(ReadBytes(L"copy.bin"), data);
    }
    // File to memory.
    WriteBytes(L"from.bin", data);
    ZovZStorageFile from(Marked(L"from.bin"));
    ASSERT_EQ(from.Open(ZOVZ_FILE_READ), 0);
    MemoryStorage to;
    EXPECT_EQ(to.CopyFrom(&from, 64), 0);
    EXPECT_EQ(to.data, data);
    EXPECT_EQ(from.GetPosition(), 0);
}

TEST_F(StorageFileTest, CopyRefusals) {
    MemoryStorage empty;
    MemoryStorage target(Pattern(5));
    EXPECT_EQ(target.CopyFrom(&empty, 0), 0);
    EXPECT_EQ(target.data, Pattern(5));
    EXPECT_EQ(target.writes, 0);

    MemoryStorage noSize(Pattern(5));
    noSize.capabilities = 0xE3 & ~0x80ul;
    EXPECT_EQ(target.CopyFrom(&noSize, 0), 1);
    EXPECT_EQ(target.CopyFrom(nullptr, 0), 1);

    // The file part never shortens a file: a longer target fails before anything is copied.
    WriteBytes(L"long.bin", Pattern(50, 9));
    ZovZStorageFile longer(Marked(L"long.bin"));
    ASSERT_EQ(longer.Open(ZOVZ_FILE_READWRITE), 0);
    MemoryStorage source(Pattern(20));
    EXPECT_EQ(longer.CopyFrom(&source, 0), ZOVZ_STORAGE_ERR_FAILED);
    EXPECT_EQ(source.reads, 0);
    longer.Close();
    EXPECT_EQ(ReadBytes(L"long.bin"), Pattern(50, 9));
}

// A source whose read fails and leaves the count as asked (a storage file without its stream)
// delivered nothing: the copy fails and writes nothing, rather than writing the buffer's
// uninitialised bytes and reporting success.
TEST_F(StorageFileTest, CopyFromAFailingReadWritesNothing) {
    WriteBytes(L"closed.bin", Pattern(256));
    ZovZStorageFile closed(Marked(L"closed.bin"));
    MemoryStorage target;
    EXPECT_EQ(target.CopyFrom(&closed, 0), ZOVZ_STORAGE_ERR_FAILED);
    EXPECT_EQ(target.writes, 0);

    MemoryStorage failing(Pattern(256));
    failing.failReads = true;
    MemoryStorage target2;
    EXPECT_EQ(target2.CopyFrom(&failing, 100), ZOVZ_STORAGE_ERR_FAILED);
    EXPECT_EQ(target2.writes, 0);
}

TEST_F(StorageFileTest, KeysFollowPathSizeAndTime) {
    WriteBytes(L"Key.bin", Pattern(10));
    ZovZStorageFile upper(Plain("KEY.BIN"));
    ZovZStorageFile lower(Plain("key.bin"));
    ZovZCacheManKey a, b;
    ASSERT_EQ(upper.GetCacheManKey(&a), 0);
    ASSERT_EQ(lower.GetCacheManKey(&b), 0);
    EXPECT_NE(a.GetValue(), 0u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(upper.GetCacheManKey(nullptr), -1);

    ZovZStorageFile marked(Marked(L"Key.bin"));
    ZovZCacheManKey m1;
    ASSERT_EQ(marked.GetCacheManKey(&m1), 0);
    WriteBytes(L"Key.bin", Pattern(11));
    ZovZStorageFile grown(Marked(L"Key.bin"));
    ZovZCacheManKey m2;
    ASSERT_EQ(grown.GetCacheManKey(&m2), 0);
    EXPECT_NE(m1, m2);
    // A file that cannot be queried is keyed by its path alone.
    ZovZStorageFile missing(Marked(L"Key-missing.bin"));
    ZovZCacheManKey m3;
    EXPECT_EQ(missing.GetCacheManKey(&m3), 0);

    ZovZStorageFile empty{ZovZString()};
    ZovZCacheManKey e;
    EXPECT_EQ(empty.GetCacheManKey(&e), -1);
    EXPECT_EQ(e.GetValue(), 0u);
}

TEST_F(StorageFileTest, CreateFromPathTakesTheTextsCodePage) {
    const ZovZString marked = Marked(L"日本語.bin");
    std::unique_ptr<ZovZStorage> a(ZovZStorageFile::CreateFromPath(marked.GetString()));
    ASSERT_NE(a, nullptr);
    ZovZStorageFile* file = static_cast<ZovZStorageFile*>(a.get());
    EXPECT_EQ(file->path.codePage, kZovZCodePageEscaped);
    EXPECT_FALSE(file->IsOpen());
    ASSERT_EQ(file->Create(ZOVZ_FILE_WRITE), 0);
    long count = 3;
    EXPECT_EQ(a->Write("xyz", &count), 0);
    a.reset();  // closes the file
    EXPECT_EQ(ReadBytes(L"日本語.bin"), (std::vector<unsigned char>{'x', 'y', 'z'}));

    std::unique_ptr<ZovZStorage> b(ZovZStorageFile::CreateFromPath("C:\\plain.bin"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<ZovZStorageFile*>(b.get())->path.codePage, ZovZStringDefaultCodePage);
    EXPECT_EQ(ZovZStorageFile::CreateFromPath(nullptr), nullptr);
}

// Storages live in containers: the last reference deletes the storage file and closes its stream.
TEST_F(StorageFileTest, LastContainerReferenceClosesTheFile) {
    ZovZObjContainer holder;
    ZovZStorageFile* s = new ZovZStorageFile(Marked(L"held.bin"));
    ASSERT_EQ(s->Create(ZOVZ_FILE_READWRITE), 0);
    holder.SetContents(s, sizeof(ZovZStorageFile));
    holder.SetContents(nullptr, 0);
    ZovZFile4html again(Marked(L"held.bin"));
    EXPECT_EQ(again.Open(ZOVZ_FILE_READWRITE), 0);
}
}  // namespace
