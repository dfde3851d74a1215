#include "ProductFolder.h"
#include <windows.h>
#include <utility>
#include "ZovYVerifiedDelete.h"
#include "ZovYWindowsPath.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "\\?\", "\\.\" and their forms with '/': paths that Windows passes on without the usual rules.
bool IsDevicePath(const CString& path) {
    return path.GetLength() >= 3 && IsSeparator(path.GetAt(0)) && IsSeparator(path.GetAt(1)) &&
           (path.GetAt(2) == L'?' || path.GetAt(2) == L'.') && (path.GetLength() == 3 || IsSeparator(path.GetAt(3)));
}

// Index just past a non-empty run of characters up to the next separator, -1 when the run is empty.
int SkipComponent(const CString& text, int at) {
    int end = at;
    while (end < text.GetLength() && !IsSeparator(text.GetAt(end)))
        ++end;
    return end > at ? end : -1;
}

// Length of the root of an absolute path ("X:\" or "\\server\share\"), 0 when it has none.
int AbsoluteRootLength(const CString& path) {
    const int n = path.GetLength();
    if (n >= 3 && path.GetAt(1) == L':' && IsSeparator(path.GetAt(2))) {
        const wchar_t d = path.GetAt(0);
        return ((d >= L'A' && d <= L'Z') || (d >= L'a' && d <= L'z')) ? 3 : 0;
    }
    if (n >= 2 && IsSeparator(path.GetAt(0)) && IsSeparator(path.GetAt(1))) {
        if (IsDevicePath(path))
            return 0;
        int at = SkipComponent(path, 2);  // server
        if (at < 0 || at >= n)
            return 0;
        at = SkipComponent(path, at + 1);  // share
        if (at < 0 || at >= n)
            return 0;
        return at + 1;
    }
    return 0;
}

// True when something other than separators follows the root.
bool NamesBelowRoot(const CString& path) {
    const int root = AbsoluteRootLength(path);
    if (root == 0)
        return false;
    for (int i = root; i < path.GetLength(); ++i) {
        if (!IsSeparator(path.GetAt(i)))
            return true;
    }
    return false;
}

}  // namespace

bool IsUsableProductFolder(const CString& folder) {
    if (!NamesBelowRoot(folder))
        return false;
    // "C:\x\.." is the root again: judge the folder that the path really names.
    CString full;
    return ZovYGetFullPathW(folder, full) && NamesBelowRoot(full);
}

ProductFolderState CheckProductFolder(const CString& folder, ZovYVerifiedFolder& verified) {
    verified.Close();
    if (!IsUsableProductFolder(folder))
        return ProductFolderState::Refused;
    ZovYVerifiedFolder taken;
    bool isLink = true;
    switch (ZovYOpenVerifiedFolder(folder, taken, &isLink)) {
    case ZovYVerifyResult::Ok:
        break;
    case ZovYVerifyResult::Missing:
        return ProductFolderState::Missing;
    default:
        return ProductFolderState::Refused;
    }
    // A folder that is itself a link would have its target cleaned; a root (its final path ends
    // with the root's separator) is never a product's folder.
    const CString& finalPath = taken.FinalPath();
    if (isLink || finalPath.IsEmpty() || IsSeparator(finalPath.GetAt(finalPath.GetLength() - 1)))
        return ProductFolderState::Refused;
    verified = std::move(taken);
    return ProductFolderState::Usable;
}
