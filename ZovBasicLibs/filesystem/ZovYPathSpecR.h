// A relative file path: a relative folder and a file name. The folder walker makes one for each
// name it finds; the absolute file path is built from an absolute folder and one of these.
#pragma once
#include "CString.h"
#include "ZovYPathSpecBase.h"
#include "ZovYPathSpecDirR.h"
#include "ZovYPathSpecFile.h"

class ZovYPathSpecR : public ZovYPathSpecBase {
public:
    // Process default code page, empty folder and file.
    ZovYPathSpecR();
    // Process default code page; copies of folder and file.
    ZovYPathSpecR(const ZovYPathSpecDirR& folder, const ZovYPathSpecFile& file);
    ZovYPathSpecR(const ZovYPathSpecR& other);
    ~ZovYPathSpecR() override;

    // Code pages, folder and file of from.
    virtual void Assign(const ZovYPathSpecR& from);
    // Folders, then files, without ASCII case.
    virtual bool IsEqual(const ZovYPathSpecR& other) const;
    // Whether the file name is set; the folder is not looked at.
    virtual bool IsSet() const;
    // Folder, '\' and file in Windows form (the file alone when there is no folder). With
    // maxLen >= 0 at most maxLen bytes: the file as cut by its own GetPath, preceded by the
    // folder cut to what is left when more than the separator is left.
    virtual ZovZString GetPath(int maxLen) const;
    virtual INT16S SetString(const char* text);
    // Folder and file in internal form. Returns 0.
    virtual INT16S GetString(ZovZString& out) const;
    // The wide text converted into the object's code page, then SetPath(const char*). A text
    // that cannot be converted returns -1 (or the converter's code) and changes nothing.
    virtual INT16S SetPath(CStringW path);
    // Splits at the last separator: what follows becomes the file, what precedes it (with its
    // separator) the folder. Without a separator only the file is replaced.
    virtual INT16S SetPath(const char* path);
    virtual ZovYPathSpecFile GetFile() const;
    virtual ZovYPathSpecDirR GetDirR() const;

    ZovYPathSpecDirR folder;
    ZovYPathSpecFile file;
};
