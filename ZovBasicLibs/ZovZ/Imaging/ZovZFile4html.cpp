#include "ZovZFile4html.h"
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include "ZovZImagingGlobals.h"
#include "ZovZStringW.h"

namespace {
// The path as the run-time takes it, from a copy taken under the path string's lock: decoded to
// UTF-16 when marked, the narrow text itself otherwise.
class RuntimePath {
public:
    explicit RuntimePath(const ZovZString& path) : copy(path), marked(ZovZIsMarkedText(copy.GetString())) {
        usable = !marked || (wide.SetMarked(copy.GetString()) == 0 && wide.GetText() != nullptr);
    }
    const char* Narrow() const { return copy.GetString(); }
    const wchar_t* Wide() const { return wide.GetText(); }

    ZovZString copy;
    bool marked;
    bool usable;  // false for a marked path that does not decode
    ZovZStringW wide;
};

struct ModeOpening {
    const char* text;
    const wchar_t* wideText;
    int share;
};
// Indexed by mode - 1.
const ModeOpening kOpenModes[3] = {
    {"rb", L"rb", _SH_DENYWR}, {"rb+", L"rb+", _SH_DENYRW}, {"wb", L"wb", _SH_DENYRW}};
const ModeOpening kCreateModes[3] = {
    {"rb", L"rb", _SH_DENYWR}, {"wb+", L"wb+", _SH_DENYRW}, {"wb", L"wb", _SH_DENYRW}};
// A reopening keeps the file's contents: "wb" would empty it, so a write stream comes back for
// reading and writing without truncation, under the same sharing rule.
const ModeOpening kReopenModes[3] = {
    {"rb", L"rb", _SH_DENYWR}, {"rb+", L"rb+", _SH_DENYRW}, {"rb+", L"rb+", _SH_DENYRW}};

FILE* OpenStream(const ZovZString& path, const ModeOpening& m) {
    RuntimePath p(path);
    if (!p.usable)
        return nullptr;
    return p.marked ? ::_wfsopen(p.Wide(), m.wideText, m.share) : ::_fsopen(p.Narrow(), m.text, m.share);
}

// The file's status by path with a 32-bit size.
bool StatPath32(const ZovZString& path, INT64U* size) {
    RuntimePath p(path);
    if (!p.usable)
        return false;
    struct _stat64i32 st;
    const int r = p.marked ? ::_wstat64i32(p.Wide(), &st) : ::_stat64i32(p.Narrow(), &st);
    if (r != 0)
        return false;
    if (size != nullptr)
        *size = static_cast<INT64U>(static_cast<INT32U>(st.st_size));
    return true;
}

bool StatPath64(const ZovZString& path, INT64U* size) {
    RuntimePath p(path);
    if (!p.usable)
        return false;
    struct _stat64 st;
    const int r = p.marked ? ::_wstat64(p.Wide(), &st) : ::_stat64(p.Narrow(), &st);
    if (r != 0)
        return false;
    if (size != nullptr)
        *size = static_cast<INT64U>(st.st_size);
    return true;
}
}  // namespace

ZovZFile4html::ZovZFile4html(const ZovZString& p) : stream(nullptr), path(p), openMode(0) {}

ZovZFile4html::~ZovZFile4html() {
    if (stream != nullptr)
        CloseStream();
}

void ZovZFile4html::CloseStream() {
    std::fclose(stream);
    stream = nullptr;
    g_zovzOpenFileCounter.Dec();
}

void ZovZFile4html::FlushPendingWrites() {
    // A read-only stream holds nothing to write, and flushing one would drop its read buffer.
    if (stream != nullptr && openMode != ZOVZ_FILE_READ)
        std::fflush(stream);
}

ZovZString ZovZFile4html::GetPath() const { return ZovZString(path); }

long ZovZFile4html::GetOpenMode() const { return openMode; }

INT16S ZovZFile4html::Open(long mode) { return OpenExisting(mode, false); }

INT16S ZovZFile4html::OpenExisting(long mode, bool reopening) {
    if (!Exists())
        return ZOVZ_FILE_ERR_NOT_FOUND;
    if (stream != nullptr)
        return ZOVZ_FILE_ERR_ALREADY_OPEN;
    if (mode < 1 || mode > 3)
        return ZOVZ_FILE_ERR_MODE;
    FILE* f = OpenStream(path, (reopening ? kReopenModes : kOpenModes)[mode - 1]);
    if (f == nullptr)
        return ZOVZ_FILE_ERR_OPEN;
    stream = f;
    openMode = mode;
    g_zovzOpenFileCounter.Inc();
    return 0;
}

INT16S ZovZFile4html::Create(long mode) {
    if (Exists())
        return ZOVZ_FILE_ERR_EXISTS;
    if (stream != nullptr)
        return ZOVZ_FILE_ERR_ALREADY_OPEN;
    if (mode < 1 || mode > 3)
        return ZOVZ_FILE_ERR_MODE;
    FILE* f = OpenStream(path, kCreateModes[mode - 1]);
    if (f == nullptr)
        return ZOVZ_FILE_ERR_CREATE;
    stream = f;
    openMode = mode;
    g_zovzOpenFileCounter.Inc();
    return 0;
}

INT16S ZovZFile4html::CreateOrOpen(long mode) {
    const INT16S r = Create(mode);
    return r == 0 ? 0 : Open(mode);
}

INT16S ZovZFile4html::Close() {
    if (stream == nullptr)
        return ZOVZ_FILE_ERR_NOT_OPEN;
    CloseStream();
    return 0;
}

INT16S ZovZFile4html::Flush() {
    if (stream == nullptr)
        return ZOVZ_FILE_ERR_NOT_OPEN;
    std::fflush(stream);
    return 0;
}

INT16S ZovZFile4html::Write(const void* buffer, long n, unsigned long* done) {
    if (stream == nullptr)
        return ZOVZ_FILE_ERR_NOT_OPEN;
    if (n < 0) {
        if (done != nullptr)
            *done = 0;
        return ZOVZ_FILE_ERR_FAILED;
    }
    const size_t written = std::fwrite(buffer, 1, static_cast<size_t>(n), stream);
    if (done != nullptr)
        *done = static_cast<unsigned long>(written);
    return written == static_cast<size_t>(n) ? 0 : ZOVZ_FILE_ERR_SHORT_WRITE;
}

INT16S ZovZFile4html::Read(void* buffer, long n, unsigned long* done) {
    if (stream == nullptr)
        return ZOVZ_FILE_ERR_NOT_OPEN;
    if (n < 0) {
        if (done != nullptr)
            *done = 0;
        return ZOVZ_FILE_ERR_FAILED;
    }
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(n), stream);
    if (done != nullptr)
        *done = static_cast<unsigned long>(got);
    return got == static_cast<size_t>(n) ? 0 : ZOVZ_FILE_ERR_SHORT_READ;
}

INT16S ZovZFile4html::Write64(const void* buffer, long n, INT64U* done) {
    unsigned long count = 0;
    const INT16S r = Write(buffer, n, &count);
    if (done != nullptr)
        *done = static_cast<INT64U>(static_cast<INT64S>(static_cast<long>(count)));
    return r;
}

INT16S ZovZFile4html::Read64(void* buffer, long n, INT64U* done) {
    unsigned long count = 0;
    const INT16S r = Read(buffer, n, &count);
    if (done != nullptr)
        *done = static_cast<INT64U>(static_cast<INT64S>(static_cast<long>(count)));
    return r;
}

INT16S ZovZFile4html::Seek(long offset, long origin) {
    if (stream == nullptr)
        return ZOVZ_FILE_ERR_NOT_OPEN;
    int whence;
    switch (origin) {
    case ZOVZ_FILE_BEGIN: whence = SEEK_SET; break;
    case ZOVZ_FILE_END: whence = SEEK_END; break;
    case ZOVZ_FILE_CURRENT: whence = SEEK_CUR; break;
    default: return ZOVZ_FILE_ERR_SEEK;
    }
    return std::fseek(stream, offset, whence) == 0 ? 0 : ZOVZ_FILE_ERR_SEEK;
}

INT16S ZovZFile4html::Tell(unsigned long* position) {
    if (stream == nullptr)
        return ZOVZ_FILE_ERR_NOT_OPEN;
    const long at = std::ftell(stream);
    if (at < 0)
        return ZOVZ_FILE_ERR_FAILED;
    if (position != nullptr)
        *position = static_cast<unsigned long>(at);
    return 0;
}

INT16S ZovZFile4html::Seek64(long offset, long origin) { return Seek(offset, origin); }

INT16S ZovZFile4html::Tell64(INT64U* position) {
    unsigned long at = 0;
    const INT16S r = Tell(&at);
    if (position != nullptr)
        *position = static_cast<INT64U>(at);
    return r;
}

INT16S ZovZFile4html::SetLength(unsigned long length) {
    if (stream == nullptr)
        return ZOVZ_FILE_ERR_NOT_OPEN;
    // Bytes written but still in the stream's buffer are part of the file: without this the length
    // on disk is too short and the zero byte below lands inside data about to be written.
    FlushPendingWrites();
    const long current = ::_filelength(::_fileno(stream));
    if (current < 0)
        return ZOVZ_FILE_ERR_SETLENGTH;
    const unsigned long have = static_cast<unsigned long>(current);
    if (have == length)
        return 0;
    if (have > length)
        return ZOVZ_FILE_ERR_SETLENGTH;
    if (std::fseek(stream, static_cast<long>(length - 1), SEEK_SET) != 0)
        return ZOVZ_FILE_ERR_SETLENGTH;
    const unsigned char zero = 0;
    if (std::fwrite(&zero, 1, 1, stream) != 1)
        return ZOVZ_FILE_ERR_SETLENGTH;
    return 0;
}

INT16S ZovZFile4html::GetSize(unsigned long* size) {
    if (stream != nullptr) {
        FlushPendingWrites();
        const long n = ::_filelength(::_fileno(stream));
        if (n < 0)
            return ZOVZ_FILE_ERR_SIZE;
        if (size != nullptr)
            *size = static_cast<unsigned long>(n);
        return 0;
    }
    INT64U n = 0;
    if (!StatPath32(path, &n))
        return ZOVZ_FILE_ERR_STAT;
    if (size != nullptr)
        *size = static_cast<unsigned long>(n);
    return 0;
}

INT16S ZovZFile4html::SetLength64(unsigned long length) { return SetLength(length); }

INT16S ZovZFile4html::GetSize64(INT64U* size) {
    if (stream != nullptr) {
        FlushPendingWrites();
        const INT64S n = ::_filelengthi64(::_fileno(stream));
        if (n < 0)
            return ZOVZ_FILE_ERR_SIZE;
        if (size != nullptr)
            *size = static_cast<INT64U>(n);
        return 0;
    }
    INT64U n = 0;
    if (!StatPath64(path, &n))
        return ZOVZ_FILE_ERR_STAT;
    if (size != nullptr)
        *size = n;
    return 0;
}

bool ZovZFile4html::Exists() { return StatPath32(path, nullptr); }

INT16S ZovZFile4html::Delete() {
    RuntimePath p(path);
    if (!p.usable)
        return ZOVZ_FILE_ERR_DELETE;
    const int r = p.marked ? ::_wremove(p.Wide()) : std::remove(p.Narrow());
    return r == 0 ? 0 : ZOVZ_FILE_ERR_DELETE;
}

INT16S ZovZFile4html::Rename(const ZovZFile4html& target) {
    RuntimePath from(path);
    RuntimePath to(target.path);
    int r;
    if (from.marked) {
        // Both names go to the wide call; a target that is not marked cannot be decoded.
        if (!from.usable || !to.marked || !to.usable)
            return ZOVZ_FILE_ERR_RENAME;
        r = ::_wrename(from.Wide(), to.Wide());
    } else {
        r = std::rename(from.Narrow(), to.Narrow());
    }
    return r == 0 ? 0 : ZOVZ_FILE_ERR_RENAME;
}

INT16S ZovZFile4html::Reopen() {
    if (!IsOpen())
        return ZOVZ_FILE_ERR_NOT_OPEN;
    const long mode = GetOpenMode();
    unsigned long saved = 0;
    INT16S r = Tell(&saved);
    if (r != 0)
        return r;
    r = Close();
    if (r != 0)
        return r;
    r = OpenExisting(mode, true);
    if (r != 0)
        return r;
    return Seek(static_cast<long>(saved), ZOVZ_FILE_BEGIN);
}

bool ZovZFile4html::IsOpen() { return stream != nullptr; }
