// A relative folder in internal form: components separated by '/', ending with '/' unless empty
// (marked text keeps its own separators). Appended to an absolute folder by the absolute classes.
#pragma once
#include "CString.h"
#include "ZovYPathSpecFile.h"
#include "ZovYPathSpecString.h"

class ZovYPathSpecR;

class ZovYPathSpecDirR : public ZovYPathSpecString {
public:
    ZovYPathSpecDirR() {}
    ZovYPathSpecDirR(const ZovYPathSpecDirR& other) : ZovYPathSpecString(other) {}

    // SetPath(const char*).
    INT16S SetString(const char* text) override;
    // The wide text converted into the object's code page (65530: the escaped form), then stored
    // as by SetPath(const ZovZString&). A text that cannot be converted returns -1 (or the
    // converter's code) and leaves the folder as it was.
    virtual INT16S SetPath(CStringW path);
    // The string's text by the folder store rule; its tag is not looked at, nothing converted.
    virtual INT16S SetPath(const ZovZString& path);
    virtual INT16S SetPath(const char* path);
    // A relative path of this folder and file.
    virtual ZovYPathSpecR MakePath(const ZovYPathSpecFile& file) const;
    // A new folder (process default code page): this folder's text followed by other's.
    virtual ZovYPathSpecDirR Combine(const ZovYPathSpecDirR& other) const;
};
