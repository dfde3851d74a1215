#include "ZovYPathSpecDirR.h"
#include "ZovYCStringConvert.h"
#include "ZovYPathSpecR.h"

INT16S ZovYPathSpecDirR::SetString(const char* text) { return SetPath(text); }

INT16S ZovYPathSpecDirR::SetPath(CStringW path) {
    ZovZString text;
    INT16S status = 0;
    ZovYCStringWToString(text, path, codePage, &status);
    if (status != 0)
        return status;
    return SetPath(text);
}

INT16S ZovYPathSpecDirR::SetPath(const ZovZString& path) { return SetDirString(path.GetString()); }

INT16S ZovYPathSpecDirR::SetPath(const char* path) { return SetDirString(path); }

ZovYPathSpecR ZovYPathSpecDirR::MakePath(const ZovYPathSpecFile& file) const { return ZovYPathSpecR(*this, file); }

ZovYPathSpecDirR ZovYPathSpecDirR::Combine(const ZovYPathSpecDirR& other) const {
    ZovYPathSpecDirR result;
    ZovZString text = GetPathString();
    text += other.pathString;  // converted into this folder's code page when the tags differ
    result.SetDirString(text.GetString());
    return result;
}
