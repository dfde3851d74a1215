#include "ZovYPathSpecString.h"
#include "ZovYPathText.h"
#include "ZovZStringW.h"

ZovYPathSpecString::ZovYPathSpecString() : pathString(nullptr, 0, codePage) {}

ZovYPathSpecString::ZovYPathSpecString(const ZovYPathSpecString& other) : ZovYPathSpecBase(other), pathString(other.pathString) {}

ZovYPathSpecString::~ZovYPathSpecString() {}

void ZovYPathSpecString::Assign(const ZovYPathSpecString& from) {
    CopyCodePage(from);
    pathString = from.pathString;
}

bool ZovYPathSpecString::IsEqual(const ZovYPathSpecString& other) const {
    const char* theirs = other.pathString.GetString();
    const char* ours = pathString.GetString();
    return ZovYComparePathText(ours, theirs, codePage) == 0;
}

bool ZovYPathSpecString::IsNotEqual(const ZovYPathSpecString& other) const { return !IsEqual(other); }

bool ZovYPathSpecString::IsSet() const { return !pathString.IsEmpty(); }

ZovZString ZovYPathSpecString::GetPath(int maxLen) const {
    ZovZString result(nullptr, 0, codePage);
    ZovYSetWindowsPath(result, pathString.GetString());
    if (maxLen >= 0 && maxLen < result.GetLength())
        result.GetBufferSetLength(maxLen);  // bytes, not characters
    return result;
}

INT16S ZovYPathSpecString::SetString(const char* text) { return SetPathString(text); }

INT16S ZovYPathSpecString::GetString(ZovZString& out) const {
    out = pathString;
    return 0;
}

INT16S ZovYPathSpecString::SetPathString(const char* text) {
    return ZovYSetInternalPath(pathString, text);
}

INT16S ZovYPathSpecString::SetPathStringRaw(const char* text) {
    pathString = text;  // NULL empties
    pathString.codePage = codePage;
    return 0;
}

ZovZString ZovYPathSpecString::GetPathString() const { return pathString; }

INT16S ZovYPathSpecString::SetDirString(const char* text) {
    const INT16S status = ZovZIsMarkedText(text) ? SetPathStringRaw(text) : SetPathString(text);
    const char* stored = pathString.GetString();
    if (stored[0] != '\0' && !ZovYEndsWithSeparator(stored, pathString.codePage))
        pathString += '/';
    return status;
}
