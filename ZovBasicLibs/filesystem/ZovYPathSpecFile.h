// The last component of a path: a file name split at its last dot into the name (the path string)
// and the extension (a ZovYPathSpecFileKind), put together again on output. A folder is the same
// object holding the last component of a folder whole, without splitting at a dot.
#pragma once
#include "ZovYPathSpecFileKind.h"
#include "ZovYPathSpecString.h"

class ZovYPathSpecFile : public ZovYPathSpecString {
public:
    ZovYPathSpecFile();
    ZovYPathSpecFile(const ZovYPathSpecFile& other);
    ~ZovYPathSpecFile() override;

    // Name and extension in Windows form; with maxLen >= 0 at most maxLen bytes, the extension
    // kept whole and the name shortened from its end (only the cut extension when it alone uses
    // up maxLen).
    ZovZString GetPath(int maxLen) const override;
    INT16S SetString(const char* text) override;
    INT16S GetString(ZovZString& out) const override;

    // Code page and name (Assign), then the extension with its tag and kind.
    virtual void AssignFile(const ZovYPathSpecFile& from);
    // Names, then extensions, without ASCII case.
    virtual bool IsEqualFile(const ZovYPathSpecFile& other) const;
    // Splits at the last dot: the dot and what follows become the extension (kind -1, process
    // default code page), what precedes it the name; without a dot the whole text is the name and
    // the extension is emptied. When the name cannot be converted into the object's code page,
    // returns that status and leaves name and extension as they were.
    virtual INT16S SetFileName(const ZovZString& fileName);
    // The text read in the object's code page.
    virtual INT16S SetFileName(const char* fileName);
    // The name converted from its tag into the object's code page, no separator conversion. A name
    // that cannot be converted returns -1 (or the converter's code) and changes nothing.
    virtual INT16S SetName(const ZovZString& name);
    // Stored unchanged; NULL empties.
    virtual INT16S SetName(const char* name);
    // Name and extension in internal form.
    virtual ZovZString GetFileName() const;
    virtual ZovZString GetName() const;
    virtual INT16S SetFileKind(const ZovYPathSpecFileKind& fileKind);
    virtual ZovYPathSpecFileKind GetFileKind() const;
    virtual INT16S SetKind(INT32U kind);
    virtual INT32U GetKind() const;
    virtual INT16S Clear();
    virtual INT16S ClearExt();
    virtual void MakeExtUpper();
    virtual void MakeExtLower();

    ZovYPathSpecFileKind extension;
};

class ZovYPathSpecFolder : public ZovYPathSpecFile {
public:
    ZovYPathSpecFolder() {}
    ZovYPathSpecFolder(const ZovYPathSpecFolder& other) : ZovYPathSpecFile(other) {}
    ~ZovYPathSpecFolder() override;

    // The whole text becomes the name with every '\' turned into '/' (NULL empties); no split at
    // a dot, the extension untouched. Returns 0.
    virtual INT16S SetFolderName(const char* name);
};
