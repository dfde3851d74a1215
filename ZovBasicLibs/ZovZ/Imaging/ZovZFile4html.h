// The library's buffered disk file: a path, a C run-time stream opened in one of three modes with
// a fixed sharing rule, and counted transfers that report a short transfer as a failure. A path in
// marked form (first byte 0x01) is decoded to UTF-16 and goes to the wide run-time calls, so any
// Unicode path works through the narrow path string; any other path goes to the narrow calls.
// One thread at a time; every stream opened is counted in the process-wide open-file counter.
#pragma once
#include <cstdio>
#include "ZovZString.h"
#include "ZovZTypes.h"

// Statuses of the buffered file.
enum : INT16S {
    ZOVZ_FILE_ERR_FAILED = -10001,        // a failure without a code of its own
    ZOVZ_FILE_ERR_MODE = -10002,          // Open, Create: mode outside 1..3
    ZOVZ_FILE_ERR_CREATE = -10004,        // Create: no stream obtained
    ZOVZ_FILE_ERR_STAT = -10318,          // GetSize without a stream: the status query failed
    ZOVZ_FILE_ERR_SETLENGTH = -10320,     // SetLength: unreadable length, longer file, failed write
    ZOVZ_FILE_ERR_EXISTS = -10501,        // Create: the file exists
    ZOVZ_FILE_ERR_ALREADY_OPEN = -10502,  // Open, Create: a stream is open
    ZOVZ_FILE_ERR_NOT_OPEN = -10503,      // no stream open
    ZOVZ_FILE_ERR_NOT_FOUND = -10504,     // Open: the file does not exist
    ZOVZ_FILE_ERR_SHORT_READ = -10510,    // Read: fewer bytes than asked
    ZOVZ_FILE_ERR_OPEN = -10513,          // Open: no stream obtained
    ZOVZ_FILE_ERR_DELETE = -10514,        // Delete failed
    ZOVZ_FILE_ERR_SHORT_WRITE = -10515,   // Write: fewer bytes than asked
    ZOVZ_FILE_ERR_SEEK = -10518,          // Seek: bad origin or failed seek
    ZOVZ_FILE_ERR_SIZE = -10519,          // GetSize with a stream: unreadable length
    ZOVZ_FILE_ERR_RENAME = -10520,        // Rename failed
};

// Open modes: 1 read (others may read), 2 read and write, 3 write (others locked out).
enum : long { ZOVZ_FILE_READ = 1, ZOVZ_FILE_READWRITE = 2, ZOVZ_FILE_WRITE = 3 };
// Seek origins.
enum : long { ZOVZ_FILE_BEGIN = 0, ZOVZ_FILE_END = 1, ZOVZ_FILE_CURRENT = 2 };

class ZovZFile4html {
public:
    explicit ZovZFile4html(const ZovZString& path = ZovZString());
    virtual ~ZovZFile4html();
    ZovZFile4html(const ZovZFile4html&) = delete;
    ZovZFile4html& operator=(const ZovZFile4html&) = delete;

    virtual ZovZString GetPath() const;
    virtual long GetOpenMode() const;
    virtual INT16S Create(long mode);
    virtual INT16S Delete();
    virtual INT16S Open(long mode);
    virtual INT16S Close();
    virtual INT16S Flush();
    virtual INT16S CreateOrOpen(long mode);
    // n below 0 is refused (ZOVZ_FILE_ERR_FAILED, *done 0) before anything is transferred.
    virtual INT16S Write(const void* buffer, long n, unsigned long* done);
    virtual INT16S Read(void* buffer, long n, unsigned long* done);
    virtual INT16S Write64(const void* buffer, long n, INT64U* done);
    virtual INT16S Read64(void* buffer, long n, INT64U* done);
    virtual INT16S Seek(long offset, long origin);
    // A position the run-time cannot tell is a failure (ZOVZ_FILE_ERR_FAILED).
    virtual INT16S Tell(unsigned long* position);
    virtual INT16S Seek64(long offset, long origin);
    virtual INT16S Tell64(INT64U* position);
    // Only lengthens the file; data still buffered in the stream counts as part of it.
    virtual INT16S SetLength(unsigned long length);
    virtual INT16S GetSize(unsigned long* size);
    virtual INT16S SetLength64(unsigned long length);
    virtual INT16S GetSize64(INT64U* size);
    virtual bool Exists();
    virtual INT16S Rename(const ZovZFile4html& target);
    // Closes and opens the file again in its mode, keeping its contents (a write-mode file comes
    // back for reading and writing, not emptied), at the position it had.
    virtual INT16S Reopen();
    // Whether a stream is open now.
    virtual bool IsOpen();

    FILE* stream;
    ZovZString path;
    INT32S openMode;  // mode of the last successful Open or Create; 0 before; kept by Close

private:
    // Writes what the stream still buffers, so that the file's length on disk is its real length.
    void FlushPendingWrites();
    void CloseStream();
    // Open's body; a reopening keeps the contents of a write-mode file.
    INT16S OpenExisting(long mode, bool reopening);
};
