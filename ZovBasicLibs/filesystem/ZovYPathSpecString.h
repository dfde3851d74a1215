// A path object of one string: the path in internal form ('/' between components, a folder
// ending with '/'), tagged with the object's code page. The name, folder and directory classes
// derive from it; it renders the Windows form ('\', no trailing separator) only on output.
#pragma once
#include "ZovYPathSpecBase.h"
#include "ZovZString.h"

class ZovYPathSpecString : public ZovYPathSpecBase {
public:
    // Process default code page, empty path.
    ZovYPathSpecString();
    // The source's code page, its path text and tag.
    ZovYPathSpecString(const ZovYPathSpecString& other);
    ZovYPathSpecString& operator=(const ZovYPathSpecString&) = delete;
    ~ZovYPathSpecString() override;

    // from's code page (through CopyCodePage), then its path text and tag.
    virtual void Assign(const ZovYPathSpecString& from);
    // The path texts compared without ASCII case; the code pages are not compared.
    virtual bool IsEqual(const ZovYPathSpecString& other) const;
    virtual bool IsNotEqual(const ZovYPathSpecString& other) const;
    virtual bool IsSet() const;
    // The Windows form, tagged with the object's code page; cut to maxLen bytes when maxLen >= 0.
    virtual ZovZString GetPath(int maxLen) const;
    virtual INT16S SetString(const char* text);
    // out becomes a copy of the path string (internal form, with its tag). Returns 0.
    virtual INT16S GetString(ZovZString& out) const;

    // NULL empties; other text is stored with every '\' turned into '/'. The tag is unchanged.
    INT16S SetPathString(const char* text);
    // NULL empties; other text is stored unchanged and tagged with the object's code page.
    INT16S SetPathStringRaw(const char* text);
    ZovZString GetPathString() const;
    // The folder store rule: marked text is stored unchanged, other text as by SetPathString;
    // a text that is not empty then ends with a separator ('/' is added when its last character
    // is neither '/' nor '\'). Returns 0.
    INT16S SetDirString(const char* text);

    ZovZString pathString;
};
