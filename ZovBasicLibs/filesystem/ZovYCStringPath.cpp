#include "ZovYCStringPath.h"
#include <windows.h>
#include <shlwapi.h>
#include <vector>
#include "ZovZTypes.h"

ZOVZ_INIT_ORDER_FILESYSTEM ZovYCStringPath ZovYCStringPathBase(nullptr, true);

namespace {
const wchar_t* const kRootPart = L"\\";
const wchar_t* const kUpPart = L"..\\";
const wchar_t* const kHerePart = L".\\";

// Removes count parts from index on.
void RemoveParts(CStringArray& parts, int index, int count) {
    CStringArray kept;
    for (int i = 0; i < parts.GetSize(); ++i) {
        if (i < index || i >= index + count)
            kept.Add(parts[i]);
    }
    parts = kept;
}

std::vector<wchar_t> WritableCopy(const wchar_t* text) {
    std::vector<wchar_t> copy;
    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p)
        copy.push_back(*p);
    copy.push_back(0);
    return copy;
}
}  // namespace

ZovYCStringPath::ZovYCStringPath(const wchar_t* text, bool normalize) {
    if (text != nullptr)
        Parse(text, 1);
    if (normalize)
        Normalize();
}

ZovYCStringPath::ZovYCStringPath(const ZovYCStringPath& other) { *this = other; }

ZovYCStringPath::ZovYCStringPath(const ZovYCStringPath& base, const ZovYCStringPath& relative) {
    *this = base;
    Combine(relative);
}

ZovYCStringPath& ZovYCStringPath::operator=(const ZovYCStringPath& other) {
    if (this == &other)
        return *this;
    drive = other.drive;
    parts.RemoveAll();
    for (int i = 0; i < other.parts.GetSize(); ++i)
        parts.Add(other.parts[i]);
    name = other.name;
    return *this;
}

int ZovYCStringPath::Parse(const wchar_t* text, int driveIndex) {
    if (text == nullptr)
        return 0;
    int result = 1;
    CStringW buffer;
    bool uncServerPending = false;
    int added = 0;
    const int length = static_cast<int>(wcslen(text));
    for (int i = 0; i < length; ++i) {
        const wchar_t ch = text[i];
        buffer += ch;
        if (ch == L':') {
            if (i == driveIndex)
                drive = buffer;
            else
                result = 0;  // the component collected so far is dropped
            buffer.Empty();
        } else if (ch == L'\\' && i == 0 && length > 1 && text[1] == L'\\') {
            buffer += L'\\';
            parts.RemoveAll();
            uncServerPending = true;
            i = 1;
        } else if (ch == L'\\') {
            if (uncServerPending) {
                uncServerPending = false;
                drive = buffer.Left(buffer.GetLength() - 1);
                parts.Add(kRootPart);
                added = 1;
            } else if (buffer.GetLength() > 1 || parts.IsEmpty()) {
                parts.Add(buffer);
                ++added;
            } else if (added == 0) {
                // The text itself starts with "\": the path restarts at the root, keeping the drive.
                parts.RemoveAll();
                parts.Add(kRootPart);
            }
            // A doubled separator adds nothing.
            buffer.Empty();
        }
    }
    if (!buffer.IsEmpty()) {
        if (buffer == L".." || buffer == L".")
            parts.Add(buffer + L"\\");
        else
            name = buffer;
    }
    return result;
}

int ZovYCStringPath::Set(const wchar_t* text, bool normalize) {
    if (text != nullptr) {
        const ZovYCStringPath before(*this);
        if (Parse(text, -1) == 0) {
            *this = before;
            return 0;
        }
    }
    if (normalize)
        Normalize();
    return 1;
}

void ZovYCStringPath::Combine(const ZovYCStringPath& other) {
    ZovYCStringPath relative(other);
    relative.drive.Empty();
    relative.joined.Empty();
    for (int i = 0; i < relative.parts.GetSize(); ++i)
        relative.joined += relative.parts[i];
    relative.joined += relative.name;
    Set(relative.joined, true);
}

void ZovYCStringPath::Normalize() {
    for (int i = parts.GetSize() - 1; i >= 1; --i) {
        if (parts[i] == kHerePart)
            RemoveParts(parts, i, 1);
    }
    for (;;) {
        bool removedBelowRoot = false;
        while (parts.GetSize() >= 2 && parts[0] == kRootPart && parts[1] == kUpPart) {
            RemoveParts(parts, 1, 1);  // ".." directly below the root stays at the root
            removedBelowRoot = true;
        }
        int found = -1;
        for (int i = 1; i < parts.GetSize(); ++i) {
            if (parts[i] == kUpPart && parts[i - 1] != kRootPart) {
                found = i;
                break;
            }
        }
        if (found > 0 && parts[found - 1] != kUpPart) {
            RemoveParts(parts, found - 1, 2);
            continue;
        }
        if (removedBelowRoot)
            continue;
        if (this == &ZovYCStringPathBase)
            return;
        if (!parts.IsEmpty() && parts[0] == kRootPart) {
            if (drive.IsEmpty())
                drive = ZovYCStringPathBase.drive;
            return;
        }
        break;
    }
    const ZovYCStringPath& base = ZovYCStringPathBase;
    if (base.parts.GetSize() > 0 && base.parts[0] == kRootPart)
        *this = ZovYCStringPath(base, *this);
}

void ZovYNormalizeDir(CStringW& out, const wchar_t* path) {
    std::vector<wchar_t> text = WritableCopy(path);
    ::PathRemoveBackslashW(text.data());
    out = text.data();
    if (out.GetLength() == 3 && out.GetAt(1) == L':' && (out.GetAt(2) == L'\\' || out.GetAt(2) == L'/'))
        out = out.Left(2);
}

bool ZovYCreateDirectoryTree(const wchar_t* path) {
    if (path == nullptr || *path == 0)
        return false;
    CStringW dir;
    ZovYNormalizeDir(dir, path);
    if (::PathIsRootW(dir) || ::PathIsRootW(path))
        return true;
    if (::PathIsDirectoryW(dir))
        return true;
    std::vector<wchar_t> parent = WritableCopy(dir);
    if (!::PathRemoveFileSpecW(parent.data()))
        return false;
    if (!ZovYCreateDirectoryTree(parent.data()))
        return false;
    return ::CreateDirectoryW(dir, nullptr) != FALSE;
}

void ZovYFileNameOf(CStringW& out, CStringW path, bool cutExtension) {
    CStringW dir;
    ZovYNormalizeDir(dir, path);
    out = ::PathFindFileNameW(dir);
    if (cutExtension) {
        const int dot = out.ReverseFind(L'.');
        if (dot >= 0 && dot != out.GetLength() - 1)
            out = out.Left(dot);
    }
}
