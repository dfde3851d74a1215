#include "ZovYWindowsPath.h"
#include <windows.h>

namespace {
const DWORD kFirstFullPathRoom = MAX_PATH;
const DWORD kLongestPath = 32768;  // characters, the longest path that Windows handles
}  // namespace

bool ZovYGetFullPathW(const wchar_t* path, CStringW& full) {
    DWORD room = kFirstFullPathRoom;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD written = ::GetFullPathNameW(path, room, full.GetBuffer(static_cast<int>(room)), nullptr);
        if (written == 0 || written > kLongestPath) {
            full.ReleaseBuffer(0);
            return false;
        }
        if (written < room) {
            full.ReleaseBuffer(static_cast<int>(written));
            return true;
        }
        full.ReleaseBuffer(0);
        room = written;  // the room needed, terminator included
    }
    return false;
}

bool ZovYHasDotComponent(const CStringW& path) {
    const int n = path.GetLength();
    int start = 0;
    for (int i = 0; i <= n; ++i) {
        if (i == n || path.GetAt(i) == L'\\' || path.GetAt(i) == L'/') {
            bool dots = i > start;
            for (int j = start; j < i && dots; ++j)
                dots = path.GetAt(j) == L'.';
            if (dots)
                return true;
            start = i + 1;
        }
    }
    return false;
}
