#include "ZovYVerifiedDelete.h"
#include <shlwapi.h>
#include <winternl.h>
#include <limits>
#include <optional>
#include <utility>
#include <vector>
#include "ZovYFileHandle.h"
#include "ZovYWindowsPath.h"

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// An entry is opened for its deletion sharing nothing: nobody else can hold it for reading, writing
// or deleting meanwhile, so the run's close is the last one that such a handle could delay. (A
// handle that asks for attributes alone is not held off by share modes.)
const DWORD kShareNone = 0;
// What a held folder's handle asks for: no data access, so that it holds nobody off, the run's own
// opens for deletion included; its listings go through handles opened anew from it.
const DWORD kHeldFolderAccess = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// The longest chain of held folders walked (each verified in the one above it).
const int kLongestHeldChain = 1024;
const DWORD kLongestPath = 32768;  // characters, the longest path that Windows handles

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

ZovYVerifyResult OpenFailure() {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ZovYVerifyResult::Missing
                                                                          : ZovYVerifyResult::Failed;
}

bool ReadAttributes(HANDLE handle, DWORD& attributes) {
    FILE_ATTRIBUTE_TAG_INFO info = {};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info))
        return false;
    attributes = info.FileAttributes;
    return true;
}

// The full form of `path` without trailing separators except the one that ends a root such as "C:\".
bool FullPath(const wchar_t* path, CStringW& full) {
    if (!ZovYGetFullPathW(path, full))
        return false;
    while (full.GetLength() > 1 && IsSeparator(full.GetAt(full.GetLength() - 1))) {
        const CStringW shorter = full.Left(full.GetLength() - 1);
        const wchar_t* rest = ::PathSkipRootW(shorter);
        if (rest == nullptr || rest - shorter.GetString() > shorter.GetLength() - 1)
            break;  // the separator belongs to the root
        full = shorter;
    }
    return true;
}

// Splits a full path into its parent folder and its last component; false for a root.
bool SplitLast(const CStringW& full, CStringW& parent, CStringW& leaf) {
    const wchar_t* rest = ::PathSkipRootW(full);
    if (rest == nullptr || *rest == L'\0')
        return false;
    int cut = full.GetLength() - 1;
    while (cut >= 0 && !IsSeparator(full.GetAt(cut)))
        --cut;
    const int rootLength = static_cast<int>(rest - full.GetString());
    if (cut < rootLength - 1)
        return false;
    leaf = full.Mid(cut + 1);
    parent = full.Left(cut < rootLength ? rootLength : cut);  // "C:\x" -> "C:\", "C:\a\x" -> "C:\a"
    return !leaf.IsEmpty();
}

typedef NTSTATUS(NTAPI* QueryDirectoryFile)(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG,
                                            FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING, BOOLEAN);
typedef NTSTATUS(NTAPI* QueryObject)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
typedef NTSTATUS(NTAPI* QueryFileInformation)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, ULONG);
typedef NTSTATUS(NTAPI* CreateFileNt)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                      ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);

template <typename Function>
Function NtFunction(const char* name) {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(ntdll, name)))
                            : nullptr;
}

struct Identity {
    DWORD volume = 0;
    ULONGLONG index = 0;
    DWORD names = 1;  // its number of names (hard links)
};

// The file's index alone (FileInternalInformation). Asked apart from the rest: Wine answers
// GetFileInformationByHandle with the file's name and its volume's too, each of which costs a
// lookup that grows with the path's depth.
bool ReadIndex(HANDLE handle, ULONGLONG& index) {
    static const QueryFileInformation query = NtFunction<QueryFileInformation>("NtQueryInformationFile");
    LARGE_INTEGER internal = {};
    IO_STATUS_BLOCK io = {};
    if (query == nullptr || query(handle, &io, &internal, sizeof internal, 6) != 0)
        return false;
    index = static_cast<ULONGLONG>(internal.QuadPart);
    return true;
}

// The serial of the file's volume (FileFsVolumeInformation): under Wine the costly part of an
// identity, answered through the mount manager in another process.
bool ReadVolumeSerial(HANDLE handle, DWORD& serial) {
    static const QueryFileInformation volume = NtFunction<QueryFileInformation>("NtQueryVolumeInformationFile");
    struct {
        LARGE_INTEGER created;
        ULONG serial, labelLength;
        BOOLEAN objects;
        WCHAR label[64];
    } fsVolume = {};  // a longer label is cut short, the serial is there
    IO_STATUS_BLOCK io = {};
    if (volume == nullptr)
        return false;
    const NTSTATUS read = volume(handle, &io, &fsVolume, sizeof fsVolume, 1);
    if (read != 0 && read != static_cast<NTSTATUS>(0x80000005))  // STATUS_BUFFER_OVERFLOW
        return false;
    serial = fsVolume.serial;
    return true;
}

bool ReadIdentity(HANDLE handle, Identity& identity) {
    static const QueryFileInformation query = NtFunction<QueryFileInformation>("NtQueryInformationFile");
    struct {
        LARGE_INTEGER allocation, size;
        ULONG links;
        BOOLEAN deletePending, directory;
    } standard = {};  // FileStandardInformation
    IO_STATUS_BLOCK io = {};
    if (query == nullptr || !ReadIndex(handle, identity.index) || query(handle, &io, &standard, sizeof standard, 5) != 0 ||
        !ReadVolumeSerial(handle, identity.volume))
        return false;
    identity.names = standard.links;
    return true;
}

// A name that the file system reads as another: a trailing dot or space is dropped on the way to
// the file (under Wine even in the "\\?\" form), so the entry opened would be its twin.
bool ReadAsAnotherName(const wchar_t* name) {
    const size_t length = wcslen(name);
    return length > 0 && (name[length - 1] == L'.' || name[length - 1] == L' ');
}

// Whether `handle` is open on the file or folder whose identity is `wanted`.
bool IsOpenOn(const ZovYFileHandle& handle, const Identity& wanted) {
    Identity read;
    return handle.IsOpen() && ReadIdentity(handle.Get(), read) && read.volume == wanted.volume &&
           read.index == wanted.index;
}

// `name` as the native calls take it; false for one longer than a folder entry's name can be.
bool EntryNameText(const wchar_t* name, UNICODE_STRING& text) {
    const size_t length = wcslen(name);
    if (length > 255)
        return false;
    text.Buffer = const_cast<PWSTR>(name);
    text.Length = text.MaximumLength = static_cast<USHORT>(length * sizeof(WCHAR));
    return true;
}

enum class Listed { Found, Missing, Failed };

// The file index and attributes that the held folder lists for exactly `name`, read through a
// handle that is opened anew from the held one (never by path), so that it reads that very folder as it is now:
// a folder handle keeps the first search's pattern, and under Wine a restarted search on it reads
// the entries it read before.
Listed ListedEntry(HANDLE folder, const Identity& folderIdentity, const wchar_t* name, ULONGLONG& index,
                   DWORD& attributes) {
    static const QueryDirectoryFile query = NtFunction<QueryDirectoryFile>("NtQueryDirectoryFile");
    UNICODE_STRING pattern;
    if (query == nullptr || !EntryNameText(name, pattern))
        return Listed::Failed;
    ZovYFileHandle listing(::ReOpenFile(folder, FILE_LIST_DIRECTORY | SYNCHRONIZE, kShareAll, FILE_FLAG_BACKUP_SEMANTICS));
    ULONGLONG listingIndex = 0;  // reopened from the held handle: the volume is the same
    if (!listing.IsOpen() || !ReadIndex(listing.Get(), listingIndex) || listingIndex != folderIdentity.index)
        return Listed::Failed;
    // Room for one entry with the longest name a folder holds.
    std::vector<ULONGLONG> buffer((sizeof(FILE_ID_BOTH_DIR_INFORMATION) + 256 * sizeof(WCHAR)) / sizeof(ULONGLONG) + 1);
    IO_STATUS_BLOCK io = {};
    const NTSTATUS status = query(listing.Get(), nullptr, nullptr, nullptr, &io, buffer.data(),
                                  static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG)), FileIdBothDirectoryInformation,
                                  TRUE, &pattern, TRUE);
    if (status == static_cast<NTSTATUS>(0xC000000F) || status == static_cast<NTSTATUS>(0x80000006))
        return Listed::Missing;  // STATUS_NO_SUCH_FILE, STATUS_NO_MORE_FILES
    if (status != 0)
        return Listed::Failed;
    const FILE_ID_BOTH_DIR_INFORMATION* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFORMATION*>(buffer.data());
    const int listedLength = static_cast<int>(entry->FileNameLength / sizeof(WCHAR));
    // The pattern is the name itself (no wildcard can be in it), yet the file system may still
    // match more loosely (a trailing dot): only the very name counts.
    if (listedLength > 256 ||
        ::CompareStringOrdinal(entry->FileName, listedLength, name, static_cast<int>(pattern.Length / sizeof(WCHAR)),
                               TRUE) != CSTR_EQUAL)
        return Listed::Missing;
    index = static_cast<ULONGLONG>(entry->FileId.QuadPart);
    attributes = entry->FileAttributes;
    return Listed::Found;
}

}  // namespace

struct ZovYVerifiedFolderAccess {
    static HANDLE Handle(const ZovYVerifiedFolder& f) { return f.m_handle; }
    // Whether the folder, or a held folder it was verified in, is marked: what lies in a marked
    // folder is left alone with it.
    static bool Tampered(const ZovYVerifiedFolder& f) {
        const ZovYVerifiedFolder* held = &f;
        for (int step = 0; held != nullptr && step < kLongestHeldChain; ++step) {
            if (held->m_tampered)
                return true;
            held = held->m_parent;
        }
        return false;
    }
    static void MarkTampered(const ZovYVerifiedFolder& f) { f.m_tampered = true; }
    static const ZovYVerifiedFolder* Parent(const ZovYVerifiedFolder& f) { return f.m_parent; }
    static const std::vector<ZovYFileHandle>& Above(const ZovYVerifiedFolder& f) { return f.m_above; }
    static void HoldAbove(ZovYVerifiedFolder& f, std::vector<ZovYFileHandle>&& above) { f.m_above = std::move(above); }
    // Lets the folder's own handle go and keeps the rest (the folders above it are still watched).
    static void CloseOwnHandle(ZovYVerifiedFolder& f) {
        if (f.m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(f.m_handle);
        f.m_handle = INVALID_HANDLE_VALUE;
    }
    static void SetParent(ZovYVerifiedFolder& f, const ZovYVerifiedFolder* parent) { f.m_parent = parent; }
    static Identity IdentityOf(const ZovYVerifiedFolder& f) {
        Identity identity;
        identity.volume = f.m_volume;
        identity.index = f.m_index;
        return identity;
    }
    // Takes the handle as the folder's own; false (the handle closed) when its identity cannot be read.
    static bool Hold(ZovYVerifiedFolder& f, HANDLE handle, const CStringW& finalPath) {
        f.Close();
        Identity identity;
        if (!ReadIdentity(handle, identity)) {
            ::CloseHandle(handle);
            return false;
        }
        f.m_handle = handle;
        f.m_finalPath = finalPath;
        f.m_volume = identity.volume;
        f.m_index = identity.index;
        return true;
    }
};

namespace {

// A folder whose change time a deletion watches, and the held folder that is marked when it moved:
// the folder itself when it is held, the folder taken by its path for the folders that one lies in.
struct Watched {
    HANDLE handle;
    const ZovYVerifiedFolder* marks;
};

const LONGLONG kUnread = std::numeric_limits<LONGLONG>::min();

// The folders on the way of a deletion in `folder`: the folder itself (left out with `aboveOnly`,
// for a folder that goes itself), the held folders it was verified in (bounded), and the folders
// that the one taken by its path lies in. The first is the one whose entry goes. False when a held
// folder on the way is not open.
bool WatchedFolders(const ZovYVerifiedFolder& folder, bool aboveOnly, std::vector<Watched>& watched) {
    watched.clear();
    const ZovYVerifiedFolder* held = &folder;
    const ZovYVerifiedFolder* top = nullptr;
    for (int step = 0; held != nullptr && step < kLongestHeldChain; ++step) {
        if (!held->IsOpen())
            return false;
        if (!aboveOnly || held != &folder)
            watched.push_back({ZovYVerifiedFolderAccess::Handle(*held), held});
        top = held;
        held = ZovYVerifiedFolderAccess::Parent(*held);
    }
    if (held == nullptr) {  // the whole chain: the folders its top lies in come next
        for (const ZovYFileHandle& above : ZovYVerifiedFolderAccess::Above(*top))
            watched.push_back({above.Get(), top});
    }
    return true;
}

// The change time of each watched folder (kUnread where it cannot be read), and the first one's
// last-write time when it could be read. Any exchange or rename of a folder in one of them, any
// entry made or removed there, moves its change time on (the file system stamps a change that
// follows a reading of the time with a newer time); a swap and a swap back leave it moved too.
void ReadChangeTimes(const std::vector<Watched>& watched, std::vector<LONGLONG>& times,
                     std::optional<LONGLONG>* lastWrite = nullptr) {
    times.assign(watched.size(), kUnread);
    for (size_t i = 0; i < watched.size(); ++i) {
        FILE_BASIC_INFO info = {};
        if (!::GetFileInformationByHandleEx(watched[i].handle, FileBasicInfo, &info, sizeof info))
            continue;
        times[i] = info.ChangeTime.QuadPart;
        if (i == 0 && lastWrite != nullptr)
            *lastWrite = info.LastWriteTime.QuadPart;
    }
}

// The folders on the way of a deletion in `folder` and their change times before it begins; false
// when one of them is not open or cannot be read.
bool WatchBefore(const ZovYVerifiedFolder& folder, bool aboveOnly, std::vector<Watched>& watched,
                 std::vector<LONGLONG>& before) {
    if (!WatchedFolders(folder, aboveOnly, watched))
        return false;
    ReadChangeTimes(watched, before);
    for (LONGLONG time : before) {
        if (time == kUnread)
            return false;
    }
    return true;
}

// Whether the watched folders from `from` on kept the times of `before`; the held folder of each one
// that moved, or could not be read, is marked.
bool KeptTheirTimes(const std::vector<Watched>& watched, const std::vector<LONGLONG>& before,
                    const std::vector<LONGLONG>& now, size_t from) {
    bool kept = true;
    for (size_t i = from; i < watched.size(); ++i) {
        if (now[i] == kUnread || now[i] != before[i]) {
            ZovYVerifiedFolderAccess::MarkTampered(*watched[i].marks);
            kept = false;
        }
    }
    return kept;
}

// Whether the folder's last-write time is no longer `before`: an entry was made or removed in that
// very folder (its handle stays on it wherever it is moved; an exchange or rename of the folder
// itself, or of one above it, moves its change time but not its last-write time).
bool EntriesChangedSince(HANDLE folder, const std::optional<LONGLONG>& before) {
    FILE_BASIC_INFO info = {};
    return before.has_value() && ::GetFileInformationByHandleEx(folder, FileBasicInfo, &info, sizeof info) &&
           info.LastWriteTime.QuadPart != *before;
}

bool SetAttributes(HANDLE handle, DWORD attributes) {
    FILE_BASIC_INFO info = {};  // zero times: left as they are
    info.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) != FALSE;
}

enum class AfterDeletion { Gone, StillThere, Replaced, Unknown };

// What the held folder itself holds by `name` after the deletion's handle closed: opened relative to
// the folder's own handle (which stays on that folder wherever it is moved), never following a link.
// A deletion still pending behind someone else's handle counts as gone (Windows reports it; Wine
// reports no pending state, so there it looks still there). When the entry is still the file that
// was to go and `putBack` is not 0, its attributes are set to `putBack` (a read-only bit that the
// deletion cleared); Unknown when that fails.
AfterDeletion LookAfterDeletion(HANDLE folder, const wchar_t* name, const Identity& deleted, DWORD putBack = 0) {
    static const CreateFileNt create = NtFunction<CreateFileNt>("NtCreateFile");
    UNICODE_STRING relative;
    if (create == nullptr || !EntryNameText(name, relative))
        return AfterDeletion::Unknown;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &relative, 0, folder, nullptr);
    IO_STATUS_BLOCK io = {};
    HANDLE opened = nullptr;
    const ULONG kOpenReparsePoint = 0x00200000, kOpenForBackup = 0x00004000;  // FILE_OPEN_REPARSE_POINT, ..._FOR_BACKUP_INTENT
    const ACCESS_MASK access = FILE_READ_ATTRIBUTES | SYNCHRONIZE | (putBack != 0 ? FILE_WRITE_ATTRIBUTES : 0);
    const NTSTATUS status = create(&opened, access, &attributes, &io, nullptr, 0, kShareAll, FILE_OPEN,
                                   kOpenReparsePoint | kOpenForBackup, nullptr, 0);
    if (status == static_cast<NTSTATUS>(0xC0000034) || status == static_cast<NTSTATUS>(0xC0000056))
        return AfterDeletion::Gone;  // STATUS_OBJECT_NAME_NOT_FOUND, STATUS_DELETE_PENDING
    if (status != 0)
        return AfterDeletion::Unknown;
    const ZovYFileHandle entry(opened);
    // The index first: it costs microseconds, the volume serial much more. Under Wine a name that
    // is a link to a file opens its target, which may lie on another volume: a matching index is
    // confirmed with the volume.
    ULONGLONG index = 0;
    if (!ReadIndex(entry.Get(), index))
        return AfterDeletion::Unknown;
    if (index != deleted.index)
        return AfterDeletion::Replaced;
    DWORD volume = 0;
    if (!ReadVolumeSerial(entry.Get(), volume))
        return AfterDeletion::Unknown;
    if (volume != deleted.volume)
        return AfterDeletion::Replaced;
    if (putBack != 0 && !SetAttributes(entry.Get(), putBack))
        return AfterDeletion::Unknown;
    return AfterDeletion::StillThere;
}

// Whether the final path's folder is the held folder itself, reached by another path: the file
// lies in the held folder, so the held folder's own path led elsewhere when the file was opened (a
// folder on the way moved). A link to a file in another folder is not that.
bool LiesInHeldFolder(const CStringW& finalPath, const ZovYVerifiedFolder& folder) {
    CStringW parent, leaf;
    if (!SplitLast(finalPath, parent, leaf))
        return false;
    ZovYFileHandle opened(::CreateFileW(parent, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return IsOpenOn(opened, ZovYVerifiedFolderAccess::IdentityOf(folder));
}

// Opens the entry `name` of the folder itself, never a link's target where the system allows it,
// and checks that it is what the caller means: no reparse point, the right kind, the very entry
// that the folder lists by that name, and its final path exactly the folder's plus its name.
ZovYVerifyResult OpenVerified(const ZovYVerifiedFolder& folder, const wchar_t* name, ZovYEntryKind kind,
                              DWORD access, DWORD share, ZovYFileHandle& entry, DWORD& attributes,
                              CStringW* finalPath, Identity* identity = nullptr) {
    if (!ZovYIsPlainEntryName(name) || ReadAsAnotherName(name))
        return ZovYVerifyResult::BadName;
    if (!folder.IsOpen() || folder.FinalPath().IsEmpty())
        return ZovYVerifyResult::Failed;
    if (ZovYVerifiedFolderAccess::Tampered(folder))
        return ZovYVerifyResult::Elsewhere;
    const CStringW expected = ZovYJoinFinalPath(folder.FinalPath(), name);
    DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT;
    if (kind == ZovYEntryKind::Folder)
        flags |= FILE_FLAG_BACKUP_SEMANTICS;
    entry.Reset(::CreateFileW(expected, access, share, nullptr, OPEN_EXISTING, flags, nullptr));
    if (!entry.IsOpen())
        return OpenFailure();
    if (!ReadAttributes(entry.Get(), attributes))
        return ZovYVerifyResult::Failed;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return ZovYVerifyResult::ReparsePoint;
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder != (kind == ZovYEntryKind::Folder))
        return ZovYVerifyResult::WrongKind;
    // The entry opened by path must be the one the held folder holds by that name: a path that led
    // through a folder exchanged for a link meanwhile opened another file.
    const Identity folderIdentity = ZovYVerifiedFolderAccess::IdentityOf(folder);
    Identity opened;
    ULONGLONG listedIndex = 0;
    DWORD listedAttributes = 0;
    if (!ReadIdentity(entry.Get(), opened))
        return ZovYVerifyResult::Failed;
    switch (ListedEntry(ZovYVerifiedFolderAccess::Handle(folder), folderIdentity, name, listedIndex, listedAttributes)) {
    case Listed::Found:
        break;
    case Listed::Missing:
        if (kind == ZovYEntryKind::File)
            ZovYVerifiedFolderAccess::MarkTampered(folder);
        return ZovYVerifyResult::Elsewhere;  // it opened, so it lies in some other folder
    default:
        return ZovYVerifyResult::Failed;
    }
    // Wine lists a Unix link by what it leads to (its target's index), flagged as a reparse point
    // only for a folder: a folder whose name is a link at that moment is refused by that flag.
    if ((listedAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return ZovYVerifyResult::ReparsePoint;
    if (opened.volume != folderIdentity.volume || opened.index != listedIndex) {
        // A file reached through a folder exchanged on the way marks this folder; a sub-folder
        // exchanged in it is only refused, and files here are still reached by this folder's own name.
        if (kind == ZovYEntryKind::File)
            ZovYVerifiedFolderAccess::MarkTampered(folder);
        return ZovYVerifyResult::Elsewhere;
    }
    // A file with another name is somebody else's file as well; under Wine its other name, reached
    // through a folder exchanged at the close, is the one that would go.
    if (kind == ZovYEntryKind::File && opened.names > 1)
        return ZovYVerifyResult::HardLinked;
    CStringW actual;
    if (!ZovYGetFinalPath(entry.Get(), actual))
        return ZovYVerifyResult::Failed;
    if (!ZovYSameFinalPath(actual, expected)) {
        // This very file, lying in this very folder by another path: the folder's path was being
        // changed when the file was opened.
        if (kind == ZovYEntryKind::File && LiesInHeldFolder(actual, folder))
            ZovYVerifiedFolderAccess::MarkTampered(folder);
        return ZovYVerifyResult::Elsewhere;
    }
    if (finalPath != nullptr)
        *finalPath = actual;
    if (identity != nullptr)
        *identity = opened;
    return ZovYVerifyResult::Ok;
}

}  // namespace

bool ZovYIsPlainEntryName(const wchar_t* name) {
    if (name == nullptr || name[0] == L'\0')
        return false;
    if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0')))
        return false;
    for (const wchar_t* c = name; *c != L'\0'; ++c) {
        if (*c < 0x20 || wcschr(L"\\/:*?\"<>|", *c) != nullptr)
            return false;
    }
    return true;
}

CStringW ZovYJoinFinalPath(const CStringW& folderFinalPath, const wchar_t* name) {
    const int n = folderFinalPath.GetLength();
    if (n > 0 && IsSeparator(folderFinalPath.GetAt(n - 1)))
        return folderFinalPath + name;
    return folderFinalPath + L'\\' + name;
}

bool ZovYSameFinalPath(const wchar_t* a, const wchar_t* b) {
    return ::CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

namespace {

// The handle's object name in its "\??\C:\..." form (as Wine gives it) turned into "\\?\C:\...";
// false for any other form (Windows names the device, and its own final path has no such limit).
bool FinalPathFromObjectName(HANDLE handle, CStringW& finalPath) {
    static const QueryObject query = NtFunction<QueryObject>("NtQueryObject");
    if (query == nullptr)
        return false;
    std::vector<ULONGLONG> buffer((sizeof(UNICODE_STRING) + (kLongestPath + 8) * sizeof(WCHAR)) / sizeof(ULONGLONG) + 1);
    ULONG needed = 0;
    if (query(handle, ObjectNameInformation, buffer.data(), static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG)),
              &needed) != 0)
        return false;
    const UNICODE_STRING* name = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    const int length = static_cast<int>(name->Length / sizeof(WCHAR));
    if (name->Buffer == nullptr || length <= 4 || length > static_cast<int>(kLongestPath) ||
        wcsncmp(name->Buffer, L"\\??\\", 4) != 0)
        return false;
    finalPath = CStringW(L"\\\\?\\") + CStringW(name->Buffer + 4, length - 4);
    return true;
}

}  // namespace

bool ZovYGetFinalPath(HANDLE handle, CStringW& finalPath) {
    DWORD room = MAX_PATH;
    for (int attempt = 0; attempt < 3; ++attempt) {
        CStringW text;
        const DWORD written = ::GetFinalPathNameByHandleW(handle, text.GetBuffer(static_cast<int>(room)), room + 1,
                                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (written == 0 || written > kLongestPath + 8) {
            text.ReleaseBuffer(0);
            return written == 0 && ::GetLastError() == ERROR_MORE_DATA && FinalPathFromObjectName(handle, finalPath);
        }
        if (written <= room) {
            text.ReleaseBuffer(static_cast<int>(written));
            finalPath = text;
            return true;
        }
        text.ReleaseBuffer(0);
        room = written;  // the room needed, terminator included
    }
    return false;
}

ZovYVerifiedFolder& ZovYVerifiedFolder::operator=(ZovYVerifiedFolder&& other) noexcept {
    if (this != &other) {
        Close();
        m_handle = other.m_handle;
        m_finalPath = other.m_finalPath;
        m_volume = other.m_volume;
        m_index = other.m_index;
        m_tampered = other.m_tampered;
        m_parent = other.m_parent;
        m_above = std::move(other.m_above);
        other.m_parent = nullptr;
        other.m_handle = INVALID_HANDLE_VALUE;
        other.m_finalPath.Empty();
    }
    return *this;
}

void ZovYVerifiedFolder::Close() {
    if (m_handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    m_finalPath.Empty();
    m_volume = 0;
    m_index = 0;
    m_tampered = false;
    m_parent = nullptr;
    m_above.clear();
}

namespace {

// The folders that the folder at `finalPath` ("\\?\C:\..." or "\\?\UNC\server\share\...") lies in,
// nearest first, up to the drive's root or the share's; none for a root. False for another form,
// or for more folders than the longest chain.
bool FoldersAbove(const CStringW& finalPath, std::vector<CStringW>& above) {
    above.clear();
    int rootEnd = -1;  // the separator that ends the root
    CStringW root;
    if (finalPath.GetLength() >= 7 && finalPath.Left(4) == L"\\\\?\\" && finalPath.GetAt(5) == L':' &&
        finalPath.GetAt(6) == L'\\') {
        rootEnd = 6;
        root = finalPath.Left(7);  // "\\?\C:\"
    } else if (finalPath.Left(8).CompareNoCase(L"\\\\?\\UNC\\") == 0) {
        const int server = finalPath.Find(L'\\', 8);
        rootEnd = server < 0 ? -1 : finalPath.Find(L'\\', server + 1);
        if (rootEnd < 0)
            return server >= 0;  // the share itself
        root = finalPath.Left(rootEnd);  // "\\?\UNC\server\share"
    } else {
        return false;
    }
    if (finalPath.GetLength() <= rootEnd + 1)
        return true;  // the drive's root itself
    for (int cut = finalPath.GetLength() - 1; cut > rootEnd; --cut) {
        if (finalPath.GetAt(cut) != L'\\')
            continue;
        if (above.size() >= static_cast<size_t>(kLongestHeldChain))
            return false;
        above.push_back(finalPath.Left(cut));
    }
    above.push_back(root);
    return true;
}

// Opens the folders that the folder at `finalPath` lies in, for their change times alone.
bool OpenFoldersAbove(const CStringW& finalPath, std::vector<ZovYFileHandle>& opened) {
    std::vector<CStringW> above;
    if (!FoldersAbove(finalPath, above))
        return false;
    opened.clear();
    opened.reserve(above.size());
    for (const CStringW& path : above) {
        opened.emplace_back(::CreateFileW(path, kHeldFolderAccess, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!opened.back().IsOpen())
            return false;
    }
    return true;
}

// Takes `folder` as ZovYOpenVerifiedFolder does; with `watchAbove`, the folders it lies in are held too.
ZovYVerifyResult OpenFolder(const wchar_t* folder, ZovYVerifiedFolder& verified, bool* isLink, bool watchAbove) {
    verified.Close();
    if (isLink != nullptr)
        *isLink = false;
    CStringW full;
    if (folder == nullptr || folder[0] == L'\0' || !FullPath(folder, full))
        return ZovYVerifyResult::BadName;
    HANDLE handle = ::CreateFileW(full, kHeldFolderAccess, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                  nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return OpenFailure();
    ZovYFileHandle opened(handle);
    DWORD attributes = 0;
    if (!ReadAttributes(opened.Get(), attributes))
        return ZovYVerifyResult::Failed;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return ZovYVerifyResult::WrongKind;
    CStringW taken;
    if (!ZovYGetFinalPath(opened.Get(), taken))
        return ZovYVerifyResult::Failed;
    if (isLink != nullptr) {
        CStringW parent, leaf;
        if (SplitLast(full, parent, leaf)) {
            // Its own entry, as the folder that holds it lists it (Wine shows a Unix link there).
            WIN32_FIND_DATAW found;
            HANDLE search = ::FindFirstFileExW(full, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
            if (search != INVALID_HANDLE_VALUE) {
                ::FindClose(search);
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                    *isLink = true;
                if (ZovYIsPlainEntryName(found.cFileName))
                    leaf = found.cFileName;  // its long name
            }
            // The entry itself, not what it leads to (Windows opens a junction as such).
            HANDLE own = ::CreateFileW(full, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (own != INVALID_HANDLE_VALUE) {
                ZovYFileHandle ownEntry(own);
                DWORD ownAttributes = 0;
                if (ReadAttributes(ownEntry.Get(), ownAttributes) && (ownAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                    *isLink = true;
            }
            // Whatever the attributes say: a folder that lies where its name says.
            CStringW parentFinal;
            if (ZovYGetFolderFinalPath(parent, parentFinal) != ZovYVerifyResult::Ok)
                return ZovYVerifyResult::Failed;
            if (!ZovYSameFinalPath(taken, ZovYJoinFinalPath(parentFinal, leaf)))
                *isLink = true;
        }
    }
    std::vector<ZovYFileHandle> above;
    if ((watchAbove && !OpenFoldersAbove(taken, above)) || !ZovYVerifiedFolderAccess::Hold(verified, opened.Release(), taken))
        return ZovYVerifyResult::Failed;
    ZovYVerifiedFolderAccess::HoldAbove(verified, std::move(above));
    return ZovYVerifyResult::Ok;
}

}  // namespace

ZovYVerifyResult ZovYOpenVerifiedFolder(const wchar_t* folder, ZovYVerifiedFolder& verified, bool* isLink) {
    return OpenFolder(folder, verified, isLink, true);
}

ZovYVerifyResult ZovYGetFolderFinalPath(const wchar_t* folder, CStringW& finalPath, bool* isLink) {
    finalPath.Empty();
    ZovYVerifiedFolder verified;
    const ZovYVerifyResult result = OpenFolder(folder, verified, isLink, false);
    if (result == ZovYVerifyResult::Ok)
        finalPath = verified.FinalPath();
    return result;
}

ZovYVerifyResult ZovYVerifySubFolder(const ZovYVerifiedFolder& folder, const wchar_t* name, ZovYVerifiedFolder& sub) {
    sub.Close();
    ZovYFileHandle entry;
    DWORD attributes = 0;
    CStringW subFinal;
    const ZovYVerifyResult result =
        OpenVerified(folder, name, ZovYEntryKind::Folder, kHeldFolderAccess, kShareAll, entry, attributes, &subFinal);
    if (result != ZovYVerifyResult::Ok)
        return result;
    if (!ZovYVerifiedFolderAccess::Hold(sub, entry.Release(), subFinal))
        return ZovYVerifyResult::Failed;
    ZovYVerifiedFolderAccess::SetParent(sub, &folder);
    return ZovYVerifyResult::Ok;
}

namespace {
// Marks the verified entry for deletion through its handle and lets the handle go. `watched` are
// the folders on its way, the first the one it lies in, with their change times of `before`, read
// before the entry was opened; `holder` is the held folder it lies in (null for a folder taken by
// its path, whose own held handle `heldEntry` goes at the close too). Until just before the close
// none of them may change: otherwise the deletion is withdrawn. After the close (under Wine the
// deletion takes place then, by name) the folders above the first must have kept their times, and
// the first must no longer hold the entry. A file that stays keeps its read-only attribute, put
// back through its handle or, after the close, through the folder it lies in; Failed when that
// cannot be done.
ZovYVerifyResult DeleteThrough(ZovYFileHandle& entry, DWORD attributes, bool isFile, const ZovYVerifiedFolder* holder,
                               const std::vector<Watched>& watched, const std::vector<LONGLONG>& before,
                               const wchar_t* name, const Identity& identity, ZovYVerifiedFolder* heldEntry = nullptr) {
    const bool readOnly = isFile && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    const DWORD putBack = readOnly ? attributes : 0;
    const HANDLE lyingIn = watched.empty() ? INVALID_HANDLE_VALUE : watched.front().handle;
    if (readOnly && !SetAttributes(entry.Get(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
        return ZovYVerifyResult::Failed;
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    if (!::SetFileInformationByHandle(entry.Get(), FileDispositionInfo, &disposition, sizeof disposition)) {
        const DWORD error = ::GetLastError();
        if (readOnly && !SetAttributes(entry.Get(), attributes))
            return ZovYVerifyResult::Failed;
        return error == ERROR_DIR_NOT_EMPTY ? ZovYVerifyResult::NotEmpty : ZovYVerifyResult::Failed;
    }
    std::vector<LONGLONG> beforeClose;
    std::optional<LONGLONG> lastWrite;
    ReadChangeTimes(watched, beforeClose, &lastWrite);
    if (!KeptTheirTimes(watched, before, beforeClose, 0)) {
        disposition.DeleteFile = FALSE;
        if (::SetFileInformationByHandle(entry.Get(), FileDispositionInfo, &disposition, sizeof disposition)) {
            // Withdrawn: it stays as it was.
            const bool putBackHere = !readOnly || SetAttributes(entry.Get(), attributes);
            entry.Close();
            if (putBackHere || LookAfterDeletion(lyingIn, name, identity, putBack) == AfterDeletion::StillThere)
                return ZovYVerifyResult::Elsewhere;
            return ZovYVerifyResult::Failed;
        }
        // Still marked: it goes at the close, and is reported as what follows finds it (the folders
        // that changed are marked already).
    }
    entry.Close();
    if (heldEntry != nullptr)
        ZovYVerifiedFolderAccess::CloseOwnHandle(*heldEntry);  // the last handle on it: it goes now
    // A rename or exchange of a folder on the way between the server's check and its unlink moves the
    // change time of the folder it lies in; the deletion moves only the first one's.
    std::vector<LONGLONG> afterClose;
    ReadChangeTimes(watched, afterClose);
    if (!KeptTheirTimes(watched, beforeClose, afterClose, 1)) {
        if (LookAfterDeletion(lyingIn, name, identity, putBack) == AfterDeletion::Unknown)
            return ZovYVerifyResult::Failed;
        return ZovYVerifyResult::Elsewhere;  // gone or not, it may have gone elsewhere
    }
    // An entry gone from a held folder moves its last-write time; an exchange of it, or of a folder
    // above it, that sent the deletion elsewhere does not. Only when the time stayed is a file's name
    // looked up: under Wine a lookup of a name that is gone reads the whole folder. A folder taken by
    // its path is always looked for: such deletions are few.
    if (holder != nullptr && EntriesChangedSince(lyingIn, lastWrite))
        return ZovYVerifyResult::Ok;
    const AfterDeletion found = LookAfterDeletion(lyingIn, name, identity, putBack);
    if (found != AfterDeletion::Gone && holder != nullptr)
        ZovYVerifiedFolderAccess::MarkTampered(*holder);
    switch (found) {
    case AfterDeletion::Gone:
    case AfterDeletion::Replaced:  // ours went, and the name was taken again at once
        return ZovYVerifyResult::Ok;
    case AfterDeletion::StillThere:  // the close deleted by a name that led elsewhere, or nothing
        return ZovYVerifyResult::Elsewhere;
    default:
        return ZovYVerifyResult::Failed;
    }
}
}  // namespace

ZovYVerifyResult ZovYDeleteEntry(const ZovYVerifiedFolder& folder, const wchar_t* name, ZovYEntryKind kind) {
    const bool isFile = kind == ZovYEntryKind::File;
    const DWORD access = DELETE | FILE_READ_ATTRIBUTES | (isFile ? FILE_WRITE_ATTRIBUTES : 0);
    std::vector<Watched> watched;
    std::vector<LONGLONG> before;
    if (folder.IsOpen() && !WatchBefore(folder, false, watched, before))
        return ZovYVerifyResult::Failed;
    ZovYFileHandle entry;
    DWORD attributes = 0;
    Identity identity;
    const ZovYVerifyResult verified =
        OpenVerified(folder, name, kind, access, kShareNone, entry, attributes, nullptr, &identity);
    if (verified != ZovYVerifyResult::Ok)
        return verified;
    return DeleteThrough(entry, attributes, isFile, &folder, watched, before, name, identity);
}

ZovYVerifyResult ZovYDeleteVerifiedFolder(ZovYVerifiedFolder& folder) {
    const CStringW folderFinalPath = folder.FinalPath();
    int cut = folderFinalPath.GetLength() - 1;
    while (cut >= 0 && !IsSeparator(folderFinalPath.GetAt(cut)))
        --cut;
    if (cut < 0 || cut == folderFinalPath.GetLength() - 1)
        return ZovYVerifyResult::BadName;  // a root ("\\?\C:\") or no path at all
    const CStringW leaf = folderFinalPath.Mid(cut + 1);
    const CStringW parent = folderFinalPath.Left(cut);
    // "\\?\C:" (the drive itself) and "\\?\UNC\server\share" (a share) are roots, not entries.
    const bool shareRoot = parent.Left(8).CompareNoCase(L"\\\\?\\UNC\\") == 0 && parent.Find(L'\\', 8) < 0;
    if (!ZovYIsPlainEntryName(leaf) || parent.GetLength() <= 4 || shareRoot)
        return ZovYVerifyResult::BadName;
    if (!folder.IsOpen())
        return ZovYVerifyResult::Failed;
    // A folder where a check failed, or that lies in one, stays whole.
    if (ZovYVerifiedFolderAccess::Tampered(folder))
        return ZovYVerifyResult::Elsewhere;
    // The folders on its way, from the one it lies in up, must not change while it goes.
    const ZovYVerifiedFolder* holder = ZovYVerifiedFolderAccess::Parent(folder);
    std::vector<Watched> watched;
    std::vector<LONGLONG> before;
    if (!WatchBefore(folder, true, watched, before))
        return ZovYVerifyResult::Failed;
    // The folder's own entry, opened by its final path: the very folder held, and still lying there.
    // The held handle asks for no data access, so this open can share nothing.
    ZovYFileHandle entry(::CreateFileW(folderFinalPath, DELETE | FILE_READ_ATTRIBUTES, kShareNone, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                       nullptr));
    if (!entry.IsOpen())
        return OpenFailure();
    DWORD attributes = 0;
    Identity opened;
    if (!ReadAttributes(entry.Get(), attributes) || !ReadIdentity(entry.Get(), opened))
        return ZovYVerifyResult::Failed;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return ZovYVerifyResult::ReparsePoint;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return ZovYVerifyResult::WrongKind;
    const Identity held = ZovYVerifiedFolderAccess::IdentityOf(folder);
    if (opened.volume != held.volume || opened.index != held.index)
        return ZovYVerifyResult::Elsewhere;
    CStringW actual;
    if (!ZovYGetFinalPath(entry.Get(), actual))
        return ZovYVerifyResult::Failed;
    if (!ZovYSameFinalPath(actual, folderFinalPath))
        return ZovYVerifyResult::Elsewhere;
    const ZovYVerifyResult result = DeleteThrough(entry, attributes, false, holder, watched, before, leaf, held, &folder);
    if (!folder.IsOpen())
        folder.Close();  // the deletion reached its close: the folders above it are let go too
    return result;
}

ZovYVerifyResult ZovYDeletePath(const wchar_t* path, ZovYEntryKind kind) {
    CStringW full, parent, leaf;
    if (path == nullptr || path[0] == L'\0' || !FullPath(path, full) || !SplitLast(full, parent, leaf))
        return ZovYVerifyResult::BadName;
    if (!ZovYIsPlainEntryName(leaf))
        return ZovYVerifyResult::BadName;
    // A short (8.3) name is compared by the long name that the folder lists for it.
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW(full, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        ::FindClose(search);
        if (ZovYIsPlainEntryName(found.cFileName))
            leaf = found.cFileName;
    }
    ZovYVerifiedFolder parentFolder;
    const ZovYVerifyResult folder = ZovYOpenVerifiedFolder(parent, parentFolder);
    if (folder != ZovYVerifyResult::Ok)
        return folder == ZovYVerifyResult::WrongKind ? ZovYVerifyResult::Missing : folder;
    return ZovYDeleteEntry(parentFolder, leaf, kind);
}
